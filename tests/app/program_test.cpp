// The program file itself: a start into a fresh user folder, and its end on a termination signal.
#include "support/temp_dir.h"
#include "support/virtual_display.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>

namespace vexa {
namespace {

bool processRuns(int pid)
{
    return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid));
}

TEST(ProgramTest, StartsIntoAFreshFolderStartsTheServiceAndStopsItOnATerminationSignal)
{
    test::TempDir temp;
    const std::string runtime = temp.folder() + "run/";
    const std::string config = temp.folder() + "config/";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEXA_CONFIG_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(30000));

    const std::string installed = config + "Orvane Vexa/config.ini";
    const std::string stateFile = runtime + "VexaTapdeck/service-state";
    int servicePid = 0;
    const bool serviceRuns = QTest::qWaitFor(
        [&] {
            std::smatch match;
            const std::string state = test::readFile(stateFile);
            static const std::regex pid("\"pid\":([0-9]+)");
            if (std::regex_search(state, match, pid))
                servicePid = std::stoi(match[1].str());
            return servicePid > 0 && std::filesystem::exists(installed);
        },
        60000);
    EXPECT_TRUE(serviceRuns);
    EXPECT_TRUE(std::filesystem::is_directory(config + "Orvane Vexa/Macros"));
    EXPECT_EQ(test::readFile(installed), test::readFile(VEXA_PROGRAM_DIR "config.ini"));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processRuns(servicePid); }, 30000));
}

// The task bar and the window switcher show the icon the window itself carries.
TEST(ProgramTest, TheWindowCarriesTheProgramIcon)
{
    if (!test::canTypeOnVirtualDisplay() || std::system("command -v xprop >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xprop is not installed";
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    test::TempDir temp;
    const std::string runtime = temp.folder() + "run/";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(temp.folder() + "config/"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEXA_CONFIG_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(30000));

    std::string window;
    const bool shown = QTest::qWaitFor(
        [&] {
            const std::string ids
                = test::outputOnDisplay(display.name(), "xdotool search --onlyvisible --name '^Vexa_Driver_Config$'");
            window = ids.substr(0, ids.find('\n'));
            return !window.empty();
        },
        60000);
    std::string icon;
    if (shown)
        icon = test::outputOnDisplay(display.name(), "xprop -id " + window + " _NET_WM_ICON");
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(60000));
    ASSERT_TRUE(shown) << "the window never showed";

    // Each picture: width, height, then its pixels; the smallest is drawn for the task bar.
    static const std::regex sizes(R"(_NET_WM_ICON\(CARDINAL\) = \s*Icon \((\d+) x (\d+)\))");
    std::smatch first;
    ASSERT_TRUE(std::regex_search(icon, first, sizes)) << icon.substr(0, 300);
    EXPECT_GE(std::stoi(first[1].str()), 16);
    EXPECT_EQ(first[1].str(), first[2].str());
}

} // namespace
} // namespace vexa
