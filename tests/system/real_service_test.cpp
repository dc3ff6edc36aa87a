// SPDX-License-Identifier: GPL-3.0-or-later
// The device session against the real keyboard service, run as a child of the test with its own
// runtime folder.
#include "system/device_session.h"

#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "support/fake_service.h"
#include "core/macros/macro_file.h"
#include "system/service_control.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vexa {
namespace {

using test::waitFor;

class NoServiceControl : public ServiceControl {
public:
    NoServiceControl()
        : ServiceControl("/nonexistent")
    {
    }
    void start() override { }
    void stop() override { }
};

/// vexa-tapdeck-service in the foreground, with the test's runtime folder.
class RealService {
public:
    explicit RealService(const std::string& runtime)
        : m_runtime(runtime)
    {
    }
    ~RealService() { stop(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_runtime));
        return env;
    }

    std::string statePath() const { return m_runtime + "VexaTapdeck/service-state"; }

    /// Starts the service and waits until its state file names a port.
    bool start()
    {
        std::filesystem::remove(statePath());
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(environment());
        m_process->setProgram(VEXA_TAPDECK_SERVICE);
        m_process->setArguments({ "--foreground" });
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QString::fromStdString(m_runtime + "service.log"), QIODevice::Append);
        m_process->start();
        if (!m_process->waitForStarted(20000))
            return false;
        return waitFor([&] { return stateText().find("\"service_port\":") != std::string::npos; });
    }

    void stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->terminate();
        m_process->waitForFinished(20000);
    }

    /// Runs a control command (plug, unplug, status, strike ...) and returns its output.
    std::string control(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(VEXA_TAPDECK_SERVICE, arguments);
        process.waitForFinished(20000);
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString();
        return process.readAllStandardOutput().toStdString();
    }

    std::string stateText() const
    {
        std::ifstream in(statePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

private:
    std::string m_runtime;
    std::unique_ptr<QProcess> m_process;
};

class RealServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_data.file("Macros"));
        m_session = std::make_unique<DeviceSession>(m_data.folder(), &m_control);
        ProfileData& profile = currentProfile(m_session->workingConfig());
        profile.LedStyle = 0;
        profile.LedDirect = 3;
        profile.LedSpeed = 3;
        profile.LedIntensity = 255;
        profile.KeyColor.fill(-1);
        QObject::connect(m_session.get(), &DeviceSession::statisticsChanged, [this] { ++m_statisticsChanges; });
    }

    void startSession()
    {
        ServiceConnection::StartOptions options;
        options.startPause = std::chrono::milliseconds(0);
        options.stateFilePath = m_service.statePath();
        ASSERT_TRUE(m_session->start(options));
    }

    bool pushed()
    {
        return waitFor([&] { return m_session->deviceConnected() && m_session->settingsPushed(); });
    }

    /// A request on the command connection whose answer is handled: everything received before it
    /// on either connection has been handled by then.
    void roundTrip()
    {
        // Asked again now and then: a request made while a connection is being re-opened is lost.
        const int before = m_statisticsChanges;
        bool answered = false;
        for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
            m_session->requestRealtime();
            answered = waitFor([&] { return m_statisticsChanges > before; }, 3000);
        }
        ASSERT_TRUE(answered);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    test::TempDir m_runtime;
    test::TempDir m_data;
    RealService m_service { m_runtime.folder() };
    NoServiceControl m_control;
    std::unique_ptr<DeviceSession> m_session;
    int m_statisticsChanges = 0;
};

TEST_F(RealServiceTest, PresenceFollowsTheKeyboardAndEveryConnectionPushesTheSettings)
{
    ASSERT_TRUE(m_service.start());
    startSession();
    ASSERT_TRUE(pushed());
    std::string status = m_service.control({ "status" });
    EXPECT_NE(status.find("\"attached\":true"), std::string::npos) << status;
    EXPECT_NE(status.find("\"macro_keys\":[]"), std::string::npos) << status;
    EXPECT_NE(status.find("\"effect\":{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,"),
        std::string::npos)
        << status;

    m_service.control({ "unplug" });
    ASSERT_TRUE(waitFor([&] { return !m_session->deviceConnected() && !m_session->settingsPushed(); }));
    // A key upload while no keyboard is there attaches first.
    CurrentMacro macro;
    macro.name = "m";
    macro.events[0] = { 1, codeOfVirtualKey(0x41) };
    macro.events[1] = { 0, codeOfVirtualKey(0x41) };
    macro.count = 2;
    ASSERT_TRUE(writeMacroFile(m_data.file("Macros/m.ini"), macro));
    KeyAssignment& key = currentProfile(m_session->workingConfig()).keys[5];
    key.ButtonFunc = kButtonFuncMacro;
    copyToField("m", key.MacroName);

    m_service.control({ "plug" });
    ASSERT_TRUE(pushed());
    status = m_service.control({ "status" });
    EXPECT_NE(status.find("\"position\":5"), std::string::npos) << status;
    EXPECT_NE(status.find("\"steps\":[[1,65],[2,65]]"), std::string::npos) << status;
}

TEST_F(RealServiceTest, StatisticsOfStrikesComeBackPerKey)
{
    ASSERT_TRUE(m_service.start());
    startSession();
    ASSERT_TRUE(pushed());
    m_session->startStatistics();
    m_service.control({ "strike", "65", "30" });
    m_service.control({ "strike", "66", "4" });
    m_session->stopStatistics();
    ASSERT_TRUE(waitFor([&] { return m_session->statistics().maxStrikes == 30; }));
    EXPECT_EQ(m_session->statistics().strikes[59], 30); // the key of virtual key 65
    EXPECT_EQ(m_session->statistics().strikes[79], 4); // the key of virtual key 66
}

TEST_F(RealServiceTest, AfterARestartBothConnectionsComeBackAndTheNewServiceGetsTheSettings)
{
    ASSERT_TRUE(m_service.start());
    startSession();
    ASSERT_TRUE(pushed());

    m_service.stop();
    ASSERT_TRUE(m_service.start());
    // The link finds the new service (perhaps on another port) and opens both connections again.
    ASSERT_TRUE(waitFor([&] {
        return m_session->link().eventConnectionOpen() && m_session->link().commandConnectionOpen()
            && m_service.stateText().find("\"service_port\":" + std::to_string(m_session->link().port()))
            != std::string::npos;
    }));
    // The new event connection is subscribed: the new keyboard's CONNECTED event brings the
    // settings to it, and its leaving is reported.
    std::string status;
    ASSERT_TRUE(waitFor([&] {
        status = m_service.control({ "status" });
        return status.find("\"attached\":true") != std::string::npos
            && status.find("\"effect\":{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,")
            != std::string::npos;
    })) << status;
    EXPECT_TRUE(m_session->deviceConnected());
    m_service.control({ "unplug" });
    EXPECT_TRUE(waitFor([&] { return !m_session->deviceConnected(); }));
}

} // namespace
} // namespace vexa
