// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with the real keyboard service on loopback: the window starts the bundled
// service itself, and the service's own status shows what reached the keyboard.
#include "ui/main_window.h"
#include "core/config/config_model.h"
#include "core/config/data_folders.h"
#include "ui/window_driver.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vexa {
namespace {

QString serviceStatus()
{
    QProcess status;
    status.start(QStringLiteral(VEXA_PROGRAM_DIR "vexa-tapdeck-service"), { QStringLiteral("status") });
    if (!status.waitForFinished(30000))
        return {};
    return QString::fromUtf8(status.readAllStandardOutput());
}

/// The window shown on a data folder in `temp` that holds three empty macros.
std::unique_ptr<MainWindow> showWindowWithThreeMacros(const test::TempDir& temp)
{
    const std::string dataFolder = temp.folder() + "Orvane Vexa/";
    std::filesystem::create_directories(dataFolder + "Macros");
    for (const char* name : { "alpha", "bravo", "charlie" })
        test::writeFile(dataFolder + "Macros/" + name + ".ini", "[Macro]\nCount=0\n");

    MainWindow::Options options;
    options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
    options.dataFolder = dataFolder;
    auto window = std::make_unique<MainWindow>(std::move(options));
    window->initialize();
    window->show();
    return window;
}

/// Waits until the service holds a macro key; `status` is what it said last.
bool serviceHoldsAMacroKey(QString& status)
{
    return QTest::qWaitFor(
        [&] {
            status = serviceStatus();
            return status.contains(QStringLiteral("\"macro_keys\":[{"));
        },
        30000);
}

TEST(ServiceWindowTest, TheWindowStartsTheServiceAndADropReachesTheKeyboard)
{
    test::TempDir temp;
    auto window = showWindowWithThreeMacros(temp);
    // The window does not wait for the service: it is usable before the link runs.
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->session().settingsPushed(); }, 60000));

    testing::dropOn(window->skin().keys.keyButtons[16], 202);
    QString status;
    ASSERT_TRUE(serviceHoldsAMacroKey(status)) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\"attached\":true"))) << status.toStdString();

    // A preset colour is previewed at once: effect 0 (mode 3) with brightness 255 and preset 4.
    window->runCommand(window->skin().lighting.presets[4]);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            status = serviceStatus();
            return status.contains(QStringLiteral("\"color\":1279"));
        },
        30000))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\"mode\":3"))) << status.toStdString();

    window.reset(); // detaches and stops the service
    EXPECT_TRUE(QTest::qWaitFor([] { return serviceStatus().isEmpty(); }, 30000));
}

/// The service's user unit installed and enabled, with a stand-in systemctl first in PATH that
/// starts the real service for "start", stops it for "stop", answers "is-enabled" with yes, and
/// writes down its calls.
class EnabledUserUnit {
public:
    explicit EnabledUserUnit(const test::TempDir& temp)
        : m_unit(std::string(std::getenv("XDG_CONFIG_HOME")) + "/systemd/user/VexaTapdeckService.service")
        , m_calls(temp.folder() + "calls")
        , m_path(std::getenv("PATH"))
    {
        std::filesystem::create_directories(std::filesystem::path(m_unit).parent_path());
        test::writeFile(m_unit, "[Service]\nExecStart=" VEXA_PROGRAM_DIR "vexa-tapdeck-service --foreground\n");
        const std::string bin = temp.folder() + "bin";
        std::filesystem::create_directories(bin);
        test::writeFile(bin + "/systemctl",
            "#!/bin/sh\necho \"$*\" >> '" + m_calls
                + "'\ncase \"$2\" in\nstart) exec '" VEXA_PROGRAM_DIR "vexa-tapdeck-service' --connect-delay 0;;\n"
                + "stop) kill \"$(sed -n 's/.*\"pid\":\\([0-9]*\\).*/\\1/p' '" + serviceStateFilePath() + "')\";;\n"
                + "esac\nexit 0\n");
        std::filesystem::permissions(bin + "/systemctl", std::filesystem::perms::owner_all);
        setenv("PATH", (bin + ":" + m_path).c_str(), 1);
    }
    ~EnabledUserUnit()
    {
        setenv("PATH", m_path.c_str(), 1);
        std::filesystem::remove(m_unit);
        if (const int pid = servicePid(); pid > 0) {
            kill(pid, SIGTERM);
            EXPECT_TRUE(QTest::qWaitFor([] { return serviceStatus().isEmpty(); }, 30000));
        }
    }

    /// The background service's pid from its state file; 0 when it does not run.
    static int servicePid()
    {
        std::ifstream state(serviceStateFilePath());
        const QString text = QString::fromStdString(std::string(std::istreambuf_iterator<char>(state), {}));
        const QRegularExpressionMatch pid = QRegularExpression(QStringLiteral("\"pid\":(\\d+)")).match(text);
        return pid.hasMatch() ? pid.captured(1).toInt() : 0;
    }

    std::string calls() const
    {
        std::ifstream in(m_calls);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_unit;
    std::string m_calls;
    std::string m_path;
};

// The user's background service outlives the window: after the window closes it still holds the
// macro key it was given, and the key plays.
TEST(ServiceWindowTest, ClosingTheWindowLeavesTheBackgroundServiceRunning)
{
    test::TempDir temp;
    const EnabledUserUnit unit(temp);
    auto window = showWindowWithThreeMacros(temp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->session().settingsPushed(); }, 60000));
    testing::dropOn(window->skin().keys.keyButtons[16], 202);
    QString status;
    ASSERT_TRUE(serviceHoldsAMacroKey(status)) << status.toStdString();

    window.reset();
    EXPECT_EQ(unit.calls(), "--user start VexaTapdeckService\n--user is-enabled VexaTapdeckService\n");
    status = serviceStatus();
    EXPECT_TRUE(status.contains(QStringLiteral("\"attached\":false"))) << status.toStdString();
    const QRegularExpressionMatch key = QRegularExpression(QStringLiteral("\"virtual_key\":(\\d+)")).match(status);
    ASSERT_TRUE(key.hasMatch()) << status.toStdString();
    QProcess strike;
    strike.start(
        QStringLiteral(VEXA_PROGRAM_DIR "vexa-tapdeck-service"), { QStringLiteral("strike"), key.captured(1) });
    ASSERT_TRUE(strike.waitForFinished(30000));
    EXPECT_EQ(strike.exitCode(), 0);
    EXPECT_TRUE(serviceStatus().contains(QStringLiteral("\"macro_plays\":1"))) << serviceStatus().toStdString();

    ASSERT_GT(EnabledUserUnit::servicePid(), 0);
}

} // namespace
} // namespace vexa
