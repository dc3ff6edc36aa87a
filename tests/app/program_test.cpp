// SPDX-License-Identifier: GPL-3.0-or-later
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

/// The user's folders of one run: a private runtime folder and a configuration folder.
struct UserFolders {
    explicit UserFolders(const test::TempDir& temp)
        : runtime(temp.folder() + "run/")
        , config(temp.folder() + "config/")
    {
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }
    std::string stateFile() const { return runtime + "VexaTapdeck/service-state"; }

    std::string runtime;
    std::string config;
};

/// Starts `executable` without a display (offscreen) in these folders; `path` goes before PATH.
void startProgram(
    QProcess& program, const std::string& executable, const UserFolders& folders, const std::string& path = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folders.runtime));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folders.config));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!path.empty())
        environment.insert(QStringLiteral("PATH"), QString::fromStdString(path) + ":" + environment.value("PATH"));
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(executable), {});
}

/// The pid the service wrote into its state file, once it did (0 when none did in time).
int servicePid(const UserFolders& folders)
{
    int pid = 0;
    const bool written = QTest::qWaitFor(
        [&] {
            std::smatch match;
            const std::string state = test::readFile(folders.stateFile());
            static const std::regex number("\"pid\":([0-9]+)");
            if (std::regex_search(state, match, number))
                pid = std::stoi(match[1].str());
            return pid > 0;
        },
        60000);
    return written ? pid : 0;
}

std::string executableOf(int pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

/// Ends the program as the session's end does and waits for it and for the service it stopped.
void endProgram(QProcess& program, int service)
{
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processRuns(service); }, 30000)) << "the service still runs";
}

TEST(ProgramTest, StartsIntoAFreshFolderStartsTheServiceAndStopsItOnATerminationSignal)
{
    test::TempDir temp;
    const UserFolders folders(temp);
    QProcess program;
    startProgram(program, VEXA_CONFIG_EXECUTABLE, folders);
    ASSERT_TRUE(program.waitForStarted(30000));

    const std::string installed = folders.config + "Orvane Vexa/config.ini";
    const int pid = servicePid(folders);
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(installed); }, 60000));
    EXPECT_TRUE(std::filesystem::is_directory(folders.config + "Orvane Vexa/Macros"));
    EXPECT_EQ(test::readFile(installed), test::readFile(VEXA_PROGRAM_DIR "config.ini"));
    endProgram(program, pid);
}

// An installation's user unit serves that installation only: a copy in a build folder starts its
// own service while another copy's unit is installed, and the installed copy uses its unit.
TEST(ProgramTest, AnInstalledUnitServesOnlyTheCopyItWasInstalledWith)
{
    test::TempDir temp;
    const std::string prefix = temp.folder() + "prefix";
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"),
        { QStringLiteral("--install"), QStringLiteral(VEXA_BUILD_DIR), QStringLiteral("--prefix"),
            QString::fromStdString(prefix) });
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const std::string installedService = prefix + "/lib/vexa-config/vexa-tapdeck-service";
    const std::string unit = prefix + "/lib/systemd/user/VexaTapdeckService.service";
    ASSERT_NE(test::readFile(unit).find("\nExecStart=" + installedService + " --foreground\n"), std::string::npos)
        << test::readFile(unit);

    // The unit made known to the user's manager as `systemctl --user link` does, and a stand-in
    // systemctl that writes down its calls and does what the manager would with this unit.
    const UserFolders folders(temp);
    std::filesystem::create_directories(folders.config + "systemd/user");
    std::filesystem::create_symlink(unit, folders.config + "systemd/user/VexaTapdeckService.service");
    const std::string bin = temp.folder() + "bin";
    const std::string calls = temp.folder() + "calls";
    std::filesystem::create_directories(bin);
    test::writeFile(bin + "/systemctl",
        "#!/bin/sh\necho \"$*\" >> '" + calls + "'\ncase \"$2\" in\nstart) exec '" + installedService + "';;\n"
            + "is-enabled) exit 1;;\nstop) kill \"$(sed -n 's/.*\"pid\":\\([0-9]*\\).*/\\1/p' '" + folders.stateFile()
            + "')\";;\nesac\nexit 0\n");
    std::filesystem::permissions(bin + "/systemctl", std::filesystem::perms::owner_all);

    struct Case {
        const char* copy;
        std::string executable;
        std::string service;
        const char* calls;
    };
    const Case cases[] = {
        { "the build folder's", VEXA_CONFIG_EXECUTABLE,
            std::filesystem::canonical(VEXA_PROGRAM_DIR "vexa-tapdeck-service"), "" },
        { "the installed", prefix + "/bin/vexa-config", installedService,
            "--user start VexaTapdeckService\n--user is-enabled VexaTapdeckService\n"
            "--user stop VexaTapdeckService\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        std::filesystem::remove(calls);
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        startProgram(program, c.executable, folders, bin);
        ASSERT_TRUE(program.waitForStarted(30000));
        const int pid = servicePid(folders);
        ASSERT_GT(pid, 0) << "no service started: " << program.readAll().toStdString();
        EXPECT_EQ(executableOf(pid), c.service);
        endProgram(program, pid);
        EXPECT_EQ(test::readFile(calls), c.calls);
    }
}

// The task bar and the window switcher show the icon the window itself carries.
TEST(ProgramTest, TheWindowCarriesTheProgramIcon)
{
    if (!test::canTypeOnVirtualDisplay() || std::system("command -v xprop >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xprop is not installed";
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    test::TempDir temp;
    const UserFolders folders(temp);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folders.runtime));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folders.config));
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
