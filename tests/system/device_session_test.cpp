#include "system/device_session.h"

#include "core/config/config_store.h"
#include "core/config/ini_file.h"
#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "support/fake_service.h"
#include "core/macros/macro_file.h"
#include "system/service_control.h"
#include "support/qt_test_support.h"
#include "core/device/service_frame.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <regex>

namespace vexa {
namespace {

using test::Bytes;
using test::FakeService;
using test::waitFor;

constexpr size_t kEvents = 0;
constexpr size_t kCommands = 1;

const Bytes kAttachFrame = { 0x5D, 0x93, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
const Bytes kDetachFrame = { 0x5D, 0x93, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
const Bytes kEmptyFilterFrame = { 0x5D, 0x93, 0, 0, 0x03, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 };

const char* const EFFECT_PREVIEW
    = "{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}";
const char* const kKeysRequest = "{\"profile_id\":1,\"mode\":1,\"keys\":[499,500],\"colors\":[0,0]}";

class RecordingControl : public ServiceControl {
public:
    RecordingControl()
        : ServiceControl("/nonexistent")
    {
    }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

// Written out byte by byte, independently of the link's own frame codec.
Bytes frameOf(uint16_t cmd, const std::string& text)
{
    Bytes bytes(16 + text.size(), 0);
    bytes[0] = 0x5D;
    bytes[1] = 0x93;
    bytes[4] = static_cast<uint8_t>(cmd);
    bytes[8] = static_cast<uint8_t>(text.size());
    bytes[9] = static_cast<uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), bytes.begin() + 16);
    return bytes;
}

class DeviceSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.file("Macros"));
        // The service answers every request at once, except kCmdAttach: its answer starts the
        // first push, which each test sends itself.
        m_service.setScript([](uint16_t cmd, std::string_view) -> std::optional<std::string> {
            if (cmd == kCmdSubscribe || cmd == kCmdAttach)
                return std::nullopt;
            return std::string("{\"status\":\"ok\"}");
        });
        m_session = std::make_unique<DeviceSession>(m_folder.folder(), &m_control);
        ProfileData& profile = currentProfile(m_session->workingConfig());
        profile.LedStyle = 0;
        profile.LedDirect = 3;
        profile.LedSpeed = 3;
        profile.LedIntensity = 255;
        profile.ColorIndex = 0;
        profile.KeyColor.fill(-1);
        QObject::connect(m_session.get(), &DeviceSession::presenceChanged,
            [this](bool connected) { m_presence.push_back(connected); });
        QObject::connect(m_session.get(), &DeviceSession::statisticsChanged, [this] { ++m_statisticsChanges; });
        QObject::connect(m_session.get(), &DeviceSession::keyButtonsRefresh, [this] { ++m_keyRefreshes; });
    }

    void start()
    {
        const std::string statePath = m_folder.file("service-state");
        m_service.writeStateFile(statePath);
        ServiceConnection::StartOptions options;
        options.startPause = std::chrono::milliseconds(0);
        options.stateFilePath = statePath;
        ASSERT_TRUE(m_session->start(options));
        EXPECT_EQ(m_control.starts, 1);
        ASSERT_TRUE(
            waitFor([&] { return m_service.connectionCount() >= 2 && m_session->link().commandConnectionOpen(); }));
    }

    std::vector<Bytes> commands() const { return m_service.frames(kCommands); }

    /// Sends a frame on `connection`, then a statistics marker behind it on the same connection,
    /// and waits until the marker is handled: everything the frame caused has happened then.
    void sendAndSettle(size_t connection, uint16_t cmd, const std::string& text)
    {
        ASSERT_TRUE(m_service.sendFrame(connection, cmd, text));
        const std::string marker = std::to_string(++m_marker);
        ASSERT_TRUE(m_service.sendFrame(connection, kCmdStat, "{\"apm\":" + marker + "}"));
        ASSERT_TRUE(waitFor([&] { return m_session->currentApmLabel() == marker; }));
    }

    void assignMacro(int position, const std::string& name)
    {
        KeyAssignment& key = currentProfile(m_session->workingConfig()).keys[static_cast<size_t>(position)];
        key.ButtonFunc = kButtonFuncMacro;
        copyToField(name, key.MacroName);
    }

    test::TempDir m_folder;
    FakeService m_service;
    RecordingControl m_control;
    std::unique_ptr<DeviceSession> m_session;
    std::vector<bool> m_presence;
    int m_statisticsChanges = 0;
    int m_keyRefreshes = 0;
    int m_marker = 1000;
};

TEST_F(DeviceSessionTest, ConnectedEventAndAttachAnswerPushLightingAndKeysOnce)
{
    start();
    sendAndSettle(kEvents, kCmdSubscribe, "::KMHID:DEVICE CONNECTED");
    sendAndSettle(kEvents, kCmdSubscribe, "::KMHID:DEVICE CONNECTED"); // a second one sends nothing
    EXPECT_EQ(commands(), std::vector<Bytes> { kAttachFrame });
    EXPECT_TRUE(m_session->deviceConnected());
    EXPECT_FALSE(m_session->settingsPushed());
    EXPECT_EQ(m_presence, std::vector<bool> { true });

    sendAndSettle(kCommands, kCmdAttach, "{\"status\":\"ok\"}");
    const std::vector<Bytes> pushed = { kAttachFrame, frameOf(kCmdLightEffect, EFFECT_PREVIEW),
        frameOf(kCmdLightKeys, kKeysRequest), kEmptyFilterFrame };
    EXPECT_EQ(commands(), pushed);
    EXPECT_TRUE(m_session->settingsPushed());
    EXPECT_TRUE(std::filesystem::exists(configFileOf(m_folder.folder())));

    sendAndSettle(kCommands, kCmdAttach, "{\"status\":\"ok\"}"); // pushes nothing again
    EXPECT_EQ(commands(), pushed);
}

TEST_F(DeviceSessionTest, DisconnectionLeadsToASecondPush)
{
    start();
    sendAndSettle(kEvents, kCmdSubscribe, "::KMHID:DEVICE CONNECTED");
    sendAndSettle(kCommands, kCmdAttach, "ok");
    ASSERT_EQ(commands().size(), 4u);
    sendAndSettle(kEvents, kCmdSubscribe, "xx::KMHID:DEVICE DISCONNECTED");
    EXPECT_FALSE(m_session->deviceConnected());
    EXPECT_FALSE(m_session->settingsPushed());
    EXPECT_EQ(commands().size(), 4u);
    sendAndSettle(kEvents, kCmdSubscribe, "::KMHID:DEVICE CONNECTED");
    ASSERT_EQ(commands().size(), 5u);
    EXPECT_EQ(commands()[4], kAttachFrame);
    sendAndSettle(kCommands, kCmdAttach, "ok");
    ASSERT_EQ(commands().size(), 8u);
    EXPECT_EQ(commands()[7], kEmptyFilterFrame);
    EXPECT_EQ(m_presence, (std::vector<bool> { true, false, true }));
}

// A service started anew holds none of the settings and sends no DISCONNECTED event first: its
// CONNECTED event on the new event connection leads to a whole push again.
TEST_F(DeviceSessionTest, AServiceStartedAnewGetsEverythingAgainAfterItsConnectedEvent)
{
    start();
    sendAndSettle(kEvents, kCmdSubscribe, "::KMHID:DEVICE CONNECTED");
    sendAndSettle(kCommands, kCmdAttach, "ok");
    ASSERT_TRUE(m_session->settingsPushed());
    m_service.dropClients();
    constexpr size_t kNewEvents = 2;
    constexpr size_t kNewCommands = 3;
    ASSERT_TRUE(waitFor([&] {
        return m_service.connectionCount() >= 4 && m_session->link().commandConnectionOpen()
            && !m_service.frames(kNewEvents).empty();
    }));
    sendAndSettle(kNewEvents, kCmdSubscribe, "::KMHID:DEVICE CONNECTED");
    ASSERT_EQ(m_service.frames(kNewCommands), std::vector<Bytes> { kAttachFrame });
    sendAndSettle(kNewCommands, kCmdAttach, "ok");
    ASSERT_EQ(m_service.frames(kNewCommands).size(), 4u);
    EXPECT_EQ(m_service.frames(kNewCommands)[3], kEmptyFilterFrame);
    EXPECT_EQ(m_presence, (std::vector<bool> { true, false, true }));
}

TEST_F(DeviceSessionTest, ShortEventTextsAlwaysAttachAndOtherTextsAreIgnored)
{
    start();
    sendAndSettle(kEvents, kCmdSubscribe, "x");
    sendAndSettle(kEvents, kCmdSubscribe, "ok");
    sendAndSettle(kEvents, kCmdSubscribe, "\xC3\xA9\xC3\xA9"); // two characters in four bytes
    EXPECT_EQ(commands(), (std::vector<Bytes> { kAttachFrame, kAttachFrame, kAttachFrame }));
    sendAndSettle(kEvents, kCmdSubscribe, "abc");
    sendAndSettle(kEvents, 0x33, "::KMHID:DEVICE CONNECTED"); // not an event frame
    EXPECT_EQ(commands().size(), 3u);
    EXPECT_FALSE(m_session->deviceConnected());

    // An attach answer without a connection event still pushes; short texts attach even then.
    sendAndSettle(kCommands, kCmdAttach, "ok");
    EXPECT_TRUE(m_session->settingsPushed());
    EXPECT_FALSE(m_session->deviceConnected());
    EXPECT_EQ(commands().size(), 6u);
    sendAndSettle(kEvents, kCmdSubscribe, "1");
    EXPECT_EQ(commands().back(), kAttachFrame);
}

TEST_F(DeviceSessionTest, KeyUploadAttachesFirstUntilTheSettingsArePushed)
{
    CurrentMacro macro;
    macro.name = "m";
    macro.events[0] = { 1, codeOfVirtualKey(0x41) };
    macro.count = 1;
    ASSERT_TRUE(writeMacroFile(m_folder.file("Macros/m.ini"), macro));
    assignMacro(5, "m");
    start();
    m_session->pushKeys();
    const Bytes filter = { 0x5D, 0x93, 0, 0, 3, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, //
        5, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0x41, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, //
        0x74, 0, 0, 2, 1, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 };
    ASSERT_TRUE(waitFor([&] { return commands().size() == 2; }));
    EXPECT_EQ(commands(), (std::vector<Bytes> { kAttachFrame, filter }));

    // config.ini holds what was sent.
    auto saved = std::make_unique<ConfigData>();
    loadConfig(configFileOf(m_folder.folder()), *saved);
    EXPECT_EQ(currentProfile(*saved).keys[5].ButtonFunc, kButtonFuncMacro);
    EXPECT_EQ(currentProfile(*saved).keys[5].KeyNumber, 1);
    EXPECT_EQ(fieldText(currentProfile(*saved).keys[5].MacroName), "m");
}

TEST_F(DeviceSessionTest, ApplyProfileWithCommitSendsTheCommitColourAndStoresTheLighting)
{
    start();
    sendAndSettle(kCommands, kCmdAttach, "ok"); // settings pushed: no attach below
    const size_t before = commands().size();
    currentProfile(m_session->workingConfig()).LedStyle = 9;
    currentProfile(m_session->workingConfig()).KeyColor[0] = 0x0000FF;
    m_session->applyProfile(Commit::Yes);
    const std::vector<Bytes> sent = commands();
    ASSERT_EQ(sent.size(), before + 3);
    EXPECT_EQ(sent[before],
        frameOf(kCmdLightEffect,
            "{\"mode\":10,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":16777471,\"custom_keys\":[]}"));
    const std::string keys(sent[before + 1].begin() + 16, sent[before + 1].end());
    EXPECT_EQ(keys.rfind("{\"profile_id\":1,\"mode\":1,\"keys\":[27,112,", 0), 0u) << keys;
    EXPECT_NE(keys.find("\"colors\":[16711680,0,"), std::string::npos) << keys;
    EXPECT_EQ(sent[before + 2], kEmptyFilterFrame);
    EXPECT_EQ(currentProfile(m_session->appliedConfig()).LedStyle, 9);
    auto saved = std::make_unique<ConfigData>();
    loadConfig(configFileOf(m_folder.folder()), *saved);
    EXPECT_EQ(currentProfile(*saved).LedStyle, 9);
    EXPECT_EQ(currentProfile(*saved).KeyColor[0], 0x0000FF);
}

TEST_F(DeviceSessionTest, ASwitchedProfileGoesOutLightingThenKeysWithConfigIniAlreadyHoldingIt)
{
    // What config.ini says at the moment the key frame reaches the service (read on its thread).
    auto profileInFile = std::make_shared<std::atomic<int>>(-1);
    m_service.setScript([profileInFile, path = configFileOf(m_folder.folder())](
                            uint16_t cmd, std::string_view) -> std::optional<std::string> {
        if (cmd == kCmdSubscribe || cmd == kCmdAttach)
            return std::nullopt;
        if (cmd == kKmIoConfigFilter)
            profileInFile->store(IniFile(path).readInt("Setting", "Profile", -1));
        return std::string("{\"status\":\"ok\"}");
    });
    start();
    sendAndSettle(kCommands, kCmdAttach, "ok"); // settings pushed: no attach below
    const size_t before = commands().size();
    // Profile 3 becomes current: the fixture's lighting with LedStyle 4 (device mode 9), an edit
    // kept in memory and not committed.
    m_session->workingConfig().profiles[2] = m_session->workingConfig().profiles[0];
    m_session->workingConfig().profiles[2].LedStyle = 4;
    m_session->workingConfig().Profile = 2;
    m_session->appliedConfig().Profile = 2;
    m_session->pushSwitchedProfile();
    const std::vector<Bytes> sent = commands();
    ASSERT_EQ(sent.size(), before + 3);
    EXPECT_EQ(sent[before],
        frameOf(kCmdLightEffect,
            "{\"mode\":9,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}"));
    EXPECT_EQ(std::string(sent[before + 1].begin() + 16, sent[before + 1].end()).rfind("{\"profile_id\":1,", 0), 0u);
    EXPECT_EQ(sent[before + 2], kEmptyFilterFrame);
    EXPECT_EQ(currentProfile(m_session->appliedConfig()).LedStyle, 0) << "a switch commits no lighting";
    EXPECT_EQ(profileInFile->load(), 2);
}

TEST_F(DeviceSessionTest, AConfigFileThatCannotBeSavedIsOneStoreWarning)
{
    // A folder where config.ini belongs: the file can never be written there.
    const std::string configPath = configFileOf(m_folder.folder());
    std::filesystem::create_directories(configPath);
    start();
    testing::LogCapture log;
    m_session->pushKeys(); // one save of config.ini
    const std::vector<QString> warnings = log.inCategory("vexa.store");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(configPath))) << warnings[0].toStdString();
    EXPECT_TRUE(log.inCategory("vexa.store", QtDebugMsg).empty());
}

TEST_F(DeviceSessionTest, LightingPreviewIsNotStored)
{
    start();
    currentProfile(m_session->workingConfig()).LedStyle = 4;
    m_session->pushLighting(Commit::No);
    EXPECT_EQ(currentProfile(m_session->appliedConfig()).LedStyle, 0);
    EXPECT_FALSE(std::filesystem::exists(configFileOf(m_folder.folder())));
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[0],
        frameOf(kCmdLightEffect,
            "{\"mode\":9,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}"));
}

TEST_F(DeviceSessionTest, PreviewsGoOutInOrderFromCopiesOnOneThread)
{
    start();
    ProfileData& profile = currentProfile(m_session->workingConfig());
    for (int i = 1; i <= 30; ++i) {
        // Each preview's intensity and speed belong together; the user keeps changing both.
        profile.LedIntensity = i;
        profile.LedSpeed = i % 5 + 1;
        m_session->previewLighting();
        QCoreApplication::processEvents();
    }
    profile.LedIntensity = 200; // changed after the last preview: must not reach the keyboard
    ASSERT_TRUE(m_session->previewWorker().waitIdle(std::chrono::seconds(60)));
    EXPECT_EQ(m_session->previewWorker().threadsStarted(), 1);

    const std::regex effect(
        "\\{\"mode\":3,\"direction\":3,\"speed\":(\\d),\"duration\":0,\"color\":(\\d+),\"custom_keys\":\\[\\]\\}");
    std::vector<int> intensities;
    for (const std::string& text : m_service.texts(kCommands, kCmdLightEffect)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, effect)) << text;
        const int intensity = std::stoi(match[2]);
        EXPECT_EQ(std::stoi(match[1]), intensity % 5 + 1) << text;
        intensities.push_back(intensity);
    }
    ASSERT_FALSE(intensities.empty());
    EXPECT_TRUE(std::is_sorted(intensities.begin(), intensities.end()));
    EXPECT_EQ(std::adjacent_find(intensities.begin(), intensities.end()), intensities.end());
    EXPECT_EQ(intensities.back(), 30); // the newest preview always goes out
    EXPECT_EQ(m_service.texts(kCommands, kCmdLightKeys).size(), intensities.size());
}

TEST_F(DeviceSessionTest, StatisticsRequestsAndAnswers)
{
    start();
    m_session->startStatistics();
    EXPECT_TRUE(m_session->statisticsRunning());
    EXPECT_EQ(m_session->highestApmLabel(), "0");
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0], frameOf(kCmdStat, "{\"command\": \"start\"}"));

    // The timer asks for the realtime value every 3 seconds: the second request comes no
    // sooner than a period after the first (the margin is for seeing the first one late).
    ASSERT_TRUE(waitFor([&] { return commands().size() >= 2; }));
    const auto firstPoll = std::chrono::steady_clock::now();
    EXPECT_EQ(commands()[1], frameOf(kCmdStat, "{\"command\": \"get_realtime_stat\"}"));
    ASSERT_TRUE(waitFor([&] { return commands().size() >= 3; }));
    EXPECT_GE(std::chrono::steady_clock::now() - firstPoll, std::chrono::milliseconds(2500));
    EXPECT_EQ(commands()[2], frameOf(kCmdStat, "{\"command\": \"get_realtime_stat\"}"));

    const int changes = m_statisticsChanges;
    ASSERT_TRUE(m_service.sendFrame(kCommands, kCmdStat, "{\"apm\":57}"));
    ASSERT_TRUE(waitFor([&] { return m_session->currentApmLabel() == "57"; }));
    ASSERT_TRUE(m_service.sendFrame(kCommands, kCmdStat, "{\"apm\":40}"));
    ASSERT_TRUE(waitFor([&] { return m_session->currentApmLabel() == "40"; }));
    EXPECT_EQ(m_session->highestApmLabel(), "57");
    EXPECT_EQ(m_statisticsChanges, changes + 2);

    const size_t before = commands().size();
    m_session->stopStatistics();
    EXPECT_FALSE(m_session->statisticsRunning());
    EXPECT_EQ(m_session->currentApmLabel(), "0");
    ASSERT_GE(commands().size(), before + 2);
    EXPECT_EQ(commands()[before], frameOf(kCmdStat, "{\"command\": \"stop\"}"));
    EXPECT_EQ(commands()[before + 1], frameOf(kCmdStat, "{\"command\": \"get_history_stat\",\"require_strikes\": 1}"));

    ASSERT_TRUE(m_service.sendFrame(
        kCommands, kCmdStat, "{\"apm_history\":[[0,3,10],[3,3,20]],\"strikes_of_keys\":[[65,1200],[66,3]]}"));
    ASSERT_TRUE(waitFor([&] { return m_session->statistics().historySpan == 6; }));
    EXPECT_EQ(m_session->statistics().apmHistory[1], 20);
    EXPECT_EQ(m_session->statistics().maxStrikes, 1200);

    // A new measurement starts from nothing.
    m_session->startStatistics();
    EXPECT_EQ(m_session->statistics().historySpan, 0);
    EXPECT_EQ(m_session->statistics().apmMax, 0);
    EXPECT_EQ(m_session->highestApmLabel(), "0");
}

TEST_F(DeviceSessionTest, RefreshMacroKeysReportsKeysThatLostTheirMacro)
{
    test::writeFile(m_folder.file("Macros/bad.ini"), "[Setting]\r\nCount=-1\r\n");
    assignMacro(3, "bad");
    m_session->refreshMacroKeys();
    EXPECT_EQ(currentProfile(m_session->workingConfig()).keys[3].ButtonFunc, kButtonFuncNone);
    EXPECT_EQ(m_keyRefreshes, 1);
    m_session->refreshMacroKeys();
    EXPECT_EQ(m_keyRefreshes, 1);
}

TEST_F(DeviceSessionTest, ShutdownDetachesStopsTheServiceAndTheLink)
{
    start();
    m_session->shutdown();
    EXPECT_EQ(m_control.stops, 1);
    EXPECT_FALSE(m_session->link().isRunning());
    ASSERT_TRUE(waitFor([&] { return !commands().empty(); }));
    EXPECT_EQ(commands(), std::vector<Bytes> { kDetachFrame });
    m_session->shutdown(); // once only
    EXPECT_EQ(m_control.stops, 1);
}

TEST_F(DeviceSessionTest, ShutdownWhileAFrameWaitsForTheWindowDoesNotHang)
{
    start();
    ASSERT_TRUE(m_service.sendFrame(kEvents, kCmdSubscribe, "::KMHID:DEVICE CONNECTED"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_session->link().isDelivering() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(m_session->link().isDelivering());
    const auto start = std::chrono::steady_clock::now();
    m_session->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2100 + 500));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_session->deviceConnected()); // the abandoned frame is never handled
}

} // namespace
} // namespace vexa
