#include "system/device_session.h"

#include "core/config/config_store.h"
#include "core/config/data_folders.h"
#include "core/config/ini_file.h"
#include "system/log_categories.h"
#include "system/service_control.h"
#include "core/device/key_upload.h"
#include "core/device/service_frame.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace vexa {

namespace {

void pauseMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

/// Characters of UTF-8 text (continuation bytes do not count).
size_t characterCount(std::string_view text)
{
    size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace

DeviceSession::DeviceSession(std::string dataFolder, ServiceControl* control, QObject* parent)
    : QObject(parent)
    , m_dataFolder(std::move(dataFolder))
    , m_control(control)
    , m_working(std::make_unique<ConfigData>())
    , m_applied(std::make_unique<ConfigData>())
    , m_currentApmLabel("0")
    , m_highestApmLabel("0")
{
    if (!m_dataFolder.empty() && m_dataFolder.back() != '/')
        m_dataFolder += '/';
    m_statisticsPoll.setInterval(kStatisticsPeriod);
    connect(&m_statisticsPoll, &QTimer::timeout, this, &DeviceSession::requestRealtime);
    // The link hands each frame over while its receive thread waits: handled right there.
    connect(&m_link, &ServiceConnection::frameReceived, this, &DeviceSession::onServiceData, Qt::DirectConnection);
}

DeviceSession::~DeviceSession()
{
    shutdown();
}

std::string DeviceSession::macroFolder() const
{
    return macroFolderOf(m_dataFolder);
}

std::string DeviceSession::configPath() const
{
    return configFileOf(m_dataFolder);
}

void DeviceSession::saveApplied()
{
    saveConfigFile(*m_applied);
}

void DeviceSession::saveConfigFile(const ConfigData& config, const ConfigSave& how)
{
    if (m_heldBack.failed() && !how.replaceUnread)
        return;
    const std::string path = configPath();
    FileError why;
    if (saveConfig(path, config, how, &why)) {
        if (how.replaceUnread)
            m_heldBack = {};
        return;
    }
    reportFailedSave(path, why);
}

void DeviceSession::reportFailedSave(const std::string& path, const FileError& why)
{
    qCWarning(lcStore, "Cannot save %s: the settings stay as they were in the file", path.c_str());
    if (!m_closing) {
        Q_EMIT configFileNotSaved(path, why);
        return;
    }
    if (!m_closeFailure.failed())
        m_closeFailure = why;
}

void DeviceSession::saveApplicationBinding(int profile)
{
    if (m_heldBack.failed() || profile < 0 || profile >= kProfileCount)
        return;
    FileError why;
    if (!saveProfileApp(configPath(), profile, m_working->profiles[static_cast<size_t>(profile)], &why))
        reportFailedSave(configPath(), why);
}

void DeviceSession::saveTraySetting()
{
    if (m_heldBack.failed())
        return;
    IniFile ini(configPath());
    if (!ini.writeInt("Setting", "TrayEnabled", m_working->TrayEnabled))
        reportFailedSave(configPath(), ini.error());
}

void DeviceSession::holdBackConfigFile(const FileError& why)
{
    m_heldBack = why;
}

std::array<bool, kProfileCount> DeviceSession::profilesWithKeptEdits() const
{
    std::array<bool, kProfileCount> kept {};
    for (int p = 0; p < kProfileCount; ++p)
        kept[static_cast<size_t>(p)] = p != m_working->Profile
            && hasKeptEdits(m_working->profiles[static_cast<size_t>(p)], m_applied->profiles[static_cast<size_t>(p)]);
    return kept;
}

FileError DeviceSession::applyForClose(const ConfigSave& how)
{
    m_closing = true;
    m_closeFailure = {};
    saveConfigFile(*m_working, how);
    copyProfileForApply(*m_working, *m_applied);
    pushLighting(Commit::Yes);
    pushKeys();
    m_closing = false;
    return std::exchange(m_closeFailure, {});
}

bool DeviceSession::start(ServiceConnection::StartOptions options)
{
    if (!options.startService && m_control)
        options.startService = [control = m_control] { control->start(); };
    return m_link.start(options);
}

void DeviceSession::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_statisticsPoll.stop();
    m_previews.stop();
    detach();
    m_link.requestStop();
    if (m_control)
        m_control->stop();
    pauseMs(500);
    m_link.stop();
}

void DeviceSession::onServiceData(const ServiceFrame& frame)
{
    const std::string_view text = frame.text();
    if (const uint32_t connection = m_link.eventConnectionCount(); connection != m_eventConnection) {
        // The first frame of a new event connection: the service may have started anew with a
        // keyboard that holds none of our settings, so its next CONNECTED event pushes them again.
        m_eventConnection = connection;
        const bool wasConnected = m_deviceConnected;
        m_deviceConnected = false;
        m_settingsPushed = false;
        if (wasConnected)
            Q_EMIT presenceChanged(false);
    }
    switch (frame.cmd) {
    case kCmdSubscribe:
        if (characterCount(text) <= 2) {
            attach();
            return;
        }
        if (text.find("::KMHID:DEVICE CONNECTED") != std::string_view::npos) {
            if (m_deviceConnected)
                return;
            m_deviceConnected = true;
            Q_EMIT presenceChanged(true);
            if (!m_settingsPushed)
                attach();
            return;
        }
        if (text.find("::KMHID:DEVICE DISCONNECTED") != std::string_view::npos) {
            const bool wasConnected = m_deviceConnected;
            m_deviceConnected = false;
            m_settingsPushed = false;
            if (wasConnected)
                Q_EMIT presenceChanged(false);
        }
        return;
    case kCmdAttach:
        if (m_settingsPushed)
            return;
        m_settingsPushed = true;
        pushLighting(Commit::No);
        pauseMs(100);
        pushKeys();
        return;
    case kCmdStat:
        onStatistics(text);
        return;
    default:
        return;
    }
}

void DeviceSession::attach()
{
    m_link.send(kCmdAttach);
}

void DeviceSession::detach()
{
    m_link.send(kCmdDetach);
}

void DeviceSession::pushKeys()
{
    const std::vector<uint8_t> payload = buildKeyUpload(macroFolder(), *m_working, *m_applied);
    saveApplied();
    if (!m_settingsPushed) {
        attach();
        pauseMs(100);
    }
    m_link.send(kKmIoConfigFilter, payload.data(), payload.size());
}

void DeviceSession::refreshMacroKeys()
{
    bool changed = false;
    const auto& keys = currentProfile(*m_working).keys;
    std::array<uint8_t, kKeyCount> before {};
    for (size_t p = 0; p < keys.size(); ++p)
        before[p] = keys[p].ButtonFunc;
    vexa::refreshMacroKeys(macroFolder(), *m_working, *m_applied);
    for (size_t p = 0; p < keys.size(); ++p)
        changed = changed || before[p] != keys[p].ButtonFunc;
    if (changed)
        Q_EMIT keyButtonsRefresh();
}

void DeviceSession::applyProfile(Commit commit)
{
    if (commit == Commit::Yes)
        saveConfigFile(*m_working);
    copyProfileForApply(*m_working, *m_applied);
    pushLighting(commit);
    pushKeys();
}

void DeviceSession::pushLighting(Commit commit)
{
    sendLightingRequests(m_link, lightingSettingsOf(currentProfile(*m_working)), commit);
    if (commit == Commit::No)
        return;
    copyLighting(currentProfile(*m_working), currentProfile(*m_applied));
    saveApplied();
}

void DeviceSession::pushSwitchedProfile()
{
    // The keys need not wait for the lighting: send() waits for the service's answer to each
    // request, and the service handles the frames of one connection in the order they came.
    sendLightingFrames(m_link, lightingSettingsOf(currentProfile(*m_working)), Commit::No);
    pushKeys();
}

void DeviceSession::previewLighting()
{
    // The copy is taken here, on the thread that edits WorkingConfig.
    m_previews.request(lightingSettingsOf(currentProfile(*m_working)));
}

void DeviceSession::startStatistics()
{
    m_highestApmLabel = std::string(1, '0');
    m_statistics.reset();
    m_statisticsPoll.start();
    Q_EMIT statisticsChanged();
    m_link.send(kCmdStat, kStatStartRequest);
}

void DeviceSession::stopStatistics()
{
    m_statisticsPoll.stop();
    m_currentApmLabel = std::string(1, '0');
    Q_EMIT statisticsChanged();
    m_link.send(kCmdStat, kStatStopRequest);
    pauseMs(1000);
    m_link.send(kCmdStat, kStatHistoryRequest);
}

void DeviceSession::requestRealtime()
{
    m_link.send(kCmdStat, kStatRealtimeRequest);
}

bool DeviceSession::statisticsRunning() const
{
    return m_statisticsPoll.isActive();
}

void DeviceSession::onStatistics(std::string_view text)
{
    const StatisticsAnswer answer = parseStatisticsAnswer(text, m_statistics);
    if (answer.kind == StatisticsAnswer::Kind::Ignored)
        return;
    if (answer.kind == StatisticsAnswer::Kind::Realtime) {
        m_currentApmLabel = answer.currentApmText;
        m_highestApmLabel = std::to_string(m_statistics.apmMax);
    }
    Q_EMIT statisticsChanged();
}

} // namespace vexa
