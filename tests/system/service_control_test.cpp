#include "system/service_control.h"

#include "core/config/data_folders.h"
#include "support/temp_dir.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vexa {
namespace {

using Clock = std::chrono::steady_clock;

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/// Starts `program` (a copy of sleep under some name) as a child that lives until signalled.
pid_t startSleeper(const std::string& program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

/// True when the child ended by SIGTERM within the deadline.
bool endedBySigterm(pid_t pid)
{
    int status = 0;
    pid_t done = 0;
    waitUntil([&] { return (done = waitpid(pid, &status, WNOHANG)) == pid; });
    return done == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

class ServiceControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_RUNTIME_DIR", m_root.file("runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_root.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.file("data").c_str(), 1);
        std::filesystem::create_directories(m_root.file("runtime/VexaTapdeck"));
        std::filesystem::create_directories(m_root.file("program"));
        std::filesystem::create_directories(m_root.file("other"));
    }

    std::string copyOfSleep(const std::string& path)
    {
        std::filesystem::copy_file("/bin/sleep", path);
        return path;
    }

    void writeState(pid_t pid)
    {
        test::writeFile(serviceStateFilePath(), "{\"service_port\":1234,\"pid\":" + std::to_string(pid) + "}\n");
    }

    test::TempDir m_root;
};

TEST(ServiceControlText, PidInStateText)
{
    struct Case {
        const char* text;
        int pid;
    };
    const Case cases[] = {
        { "{\"service_port\":1234,\"pid\":4321}", 4321 },
        { "{\"pid\": 77,\"service_port\":1}", 77 },
        { "{\"service_port\":1234}", 0 },
        { "{\"pid\":-5}", 0 },
        { "{\"pid\":12x}", 0 },
        { "{\"pid\":99999999999}", 0 },
        { "{\"pid\":}", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceControl::pidInStateText(c.text), c.pid) << c.text;
}

TEST_F(ServiceControlTest, StopSignalsTheRecordedServiceOnly)
{
    const pid_t service = startSleeper(copyOfSleep(m_root.file("program/vexa-tapdeck-service")));
    const pid_t stranger = startSleeper(copyOfSleep(m_root.file("other/sleeper")));
    // The service of another copy of the program (a packaged background service, say).
    const pid_t otherCopy = startSleeper(copyOfSleep(m_root.file("other/vexa-tapdeck-service")));
    ServiceControl control(m_root.file("program"));
    ASSERT_TRUE(waitUntil([&] { return control.runsOurService(service); }));
    EXPECT_FALSE(control.runsOurService(getpid()));

    // A state file naming another program's process, or another copy's service, signals nothing.
    control.start(); // the stand-in, run without arguments, ends at once
    ASSERT_EQ(control.started(), ServiceControl::Started::Bundled);
    for (const pid_t notOurs : { stranger, otherCopy }) {
        writeState(notOurs);
        control.stop();
        EXPECT_EQ(waitpid(notOurs, nullptr, WNOHANG), 0); // still running
        kill(notOurs, SIGKILL);
        waitpid(notOurs, nullptr, 0);
    }

    writeState(service);
    control.stop();
    EXPECT_TRUE(endedBySigterm(service));
}

TEST_F(ServiceControlTest, StartRunsTheBundledServiceWithoutWaitingForIt)
{
    // A stand-in service that says it started, then waits until the test lets it end.
    const std::string gate = m_root.file("gate");
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    const std::string started = m_root.file("started");
    test::writeFile(m_root.file("program/vexa-tapdeck-service"),
        "#!/bin/sh\necho yes > '" + started + "'\nread line < '" + gate + "'\n");
    std::filesystem::permissions(m_root.file("program/vexa-tapdeck-service"), std::filesystem::perms::owner_all);

    ServiceControl(m_root.file("program") + "/").start(); // returns although the service still runs
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(started); }));
    const int fd = open(gate.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "go\n", 3), 3);
    close(fd);
}

// The unit systemd would load decides, and it is used only when it runs the service beside this
// program: a build folder or a second installation never starts the packaged service.
TEST_F(ServiceControlTest, TheUserUnitIsUsedOnlyWhenItRunsTheServiceBesideTheProgram)
{
    const std::string ours = m_root.file("program/vexa-tapdeck-service");
    const std::string theirs = m_root.file("other/vexa-tapdeck-service");
    for (const std::string& service : { ours, theirs }) {
        test::writeFile(service, "#!/bin/sh\n");
        std::filesystem::permissions(service, std::filesystem::perms::owner_all);
    }
    std::filesystem::create_directory_symlink(m_root.file("program"), m_root.file("linked-program"));
    const std::string configUnit = m_root.file("config/systemd/user/VexaTapdeckService.service");
    const std::string dataUnit = m_root.file("data/systemd/user/VexaTapdeckService.service");
    std::filesystem::create_directories(std::filesystem::path(configUnit).parent_path());
    std::filesystem::create_directories(std::filesystem::path(dataUnit).parent_path());
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", m_root.file("").c_str(), 1);

    struct Case {
        const char* what;
        std::string configText; // "" writes no unit there, "masked" a link to /dev/null
        std::string dataText;
        bool used;
    };
    const Case cases[] = {
        { "ours", "[Service]\nExecStart=" + ours + " --foreground\n", "", true },
        { "ours through a linked folder",
            "[Service]\nExecStart=" + m_root.file("linked-program/vexa-tapdeck-service") + "\n", "", true },
        { "another copy's", "[Service]\nExecStart=" + theirs + " --foreground\n", "", false },
        { "no ExecStart", "[Service]\nType=notify\n", "", false },
        { "prefixes and quotes", "[Service]\nExecStart=-@\"" + ours + "\" vexa --foreground\n", "", true },
        { "the last assignment counts", "[Service]\nExecStart=" + ours + "\nExecStart=\nExecStart=" + theirs + "\n", "",
            false },
        { "a continued line", "[Service]\nExecStart=\\\n  " + ours + " \\\n  --foreground\n", "", true },
        { "in another section", "[Unit]\nExecStart=" + ours + "\n", "", false },
        { "%h is the home folder", "[Service]\nExecStart=%h/program/vexa-tapdeck-service\n", "", true },
        { "another specifier", "[Service]\nExecStart=%S/program/vexa-tapdeck-service\n", "", false },
        { "the user's unit before the shared one", "[Service]\nExecStart=" + theirs + "\n",
            "[Service]\nExecStart=" + ours + "\n", false },
        { "the shared one alone", "", "[Service]\nExecStart=" + ours + "\n", true },
        { "masked by the user", "masked", "[Service]\nExecStart=" + ours + "\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(configUnit);
        std::filesystem::remove(dataUnit);
        if (c.configText == "masked")
            std::filesystem::create_symlink("/dev/null", configUnit);
        else if (!c.configText.empty())
            test::writeFile(configUnit, c.configText);
        if (!c.dataText.empty())
            test::writeFile(dataUnit, c.dataText);
        EXPECT_EQ(ServiceControl(m_root.file("program")).userUnitRunsOurService(), c.used);
    }
    setenv("HOME", home.c_str(), 1);
}

/// The warnings of the service-control category logged while it lives.
class ServiceWarnings {
public:
    ServiceWarnings()
    {
        s_text.clear();
        s_previous = qInstallMessageHandler(&ServiceWarnings::record);
    }
    ~ServiceWarnings() { qInstallMessageHandler(s_previous); }

    std::string text() const
    {
        std::lock_guard guard(s_lock);
        return s_text;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && context.category && std::string(context.category) == "vexa.service") {
            std::lock_guard guard(s_lock);
            s_text += message.toStdString() + "\n";
        }
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_lock;
    static inline std::string s_text;
};

/// The unit installed for the user, a stand-in systemctl first in PATH that writes down its
/// calls and answers "start" and "is-enabled" with the given exit codes, and the real service
/// beside the program.
class ServiceControlWithUnit : public ServiceControlTest {
protected:
    void SetUp() override
    {
        ServiceControlTest::SetUp();
        unsetenv("STATE_DIRECTORY");
        std::filesystem::create_directories(m_root.file("config/systemd/user"));
        test::writeFile(m_root.file("config/systemd/user/VexaTapdeckService.service"),
            "[Service]\nExecStart=" + m_root.file("program/vexa-tapdeck-service") + " --foreground\n");
        std::filesystem::create_directories(m_root.file("bin"));
        std::filesystem::create_symlink(VEXA_TAPDECK_SERVICE, m_root.file("program/vexa-tapdeck-service"));
        m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (m_root.file("bin") + ":" + m_path).c_str(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", m_path.c_str(), 1);
        std::ifstream in(serviceStateFilePath());
        const int pid = ServiceControl::pidInStateText(std::string(std::istreambuf_iterator<char>(in), {}));
        if (pid > 0 && ServiceControl(m_root.file("program")).runsOurService(pid))
            kill(pid, SIGKILL);
    }

    void fakeSystemctl(int startCode, int enabledCode)
    {
        const std::string path = m_root.file("bin/systemctl");
        test::writeFile(path,
            "#!/bin/sh\necho \"$*\" >> '" + calls() + "'\ncase \"$2\" in\n"
                + "start) echo 'Failed to connect to bus' >&2; exit " + std::to_string(startCode) + ";;\n"
                + "is-enabled) exit " + std::to_string(enabledCode) + ";;\nesac\nexit 0\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    std::string calls() const { return m_root.file("calls"); }
    std::string callText() const
    {
        std::ifstream in(calls());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    /// The pid of the service that wrote the state file, once it did; 0 when none did in time.
    int runningServicePid() const
    {
        int pid = 0;
        waitUntil([&] {
            std::ifstream in(serviceStateFilePath());
            pid = ServiceControl::pidInStateText(std::string(std::istreambuf_iterator<char>(in), {}));
            return pid > 0;
        });
        return pid;
    }

    std::string m_path;
};

TEST_F(ServiceControlWithUnit, FailedUnitStartFallsBackToTheBundledService)
{
    fakeSystemctl(1, 1);
    ServiceWarnings warnings;
    ServiceControl control(m_root.file("program"));
    control.start();
    EXPECT_EQ(control.started(), ServiceControl::Started::Bundled);
    EXPECT_EQ(callText(), "--user start VexaTapdeckService\n");
    EXPECT_NE(warnings.text().find("systemctl --user start VexaTapdeckService failed"), std::string::npos)
        << warnings.text();
    EXPECT_NE(warnings.text().find("Failed to connect to bus"), std::string::npos) << warnings.text();

    const int pid = runningServicePid();
    ASSERT_GT(pid, 0) << "the bundled service did not start";
    EXPECT_TRUE(control.runsOurService(pid));

    control.stop(); // the window's own service goes with it, without systemctl
    EXPECT_TRUE(waitUntil([] { return !std::filesystem::exists(serviceStateFilePath()); }));
    EXPECT_EQ(callText(), "--user start VexaTapdeckService\n");
}

TEST_F(ServiceControlWithUnit, OnlyAUnitStartedForTheWindowStopsWithIt)
{
    struct Case {
        int enabledCode;
        ServiceControl::Started started;
        const char* callsAfterStop;
    };
    const Case cases[] = {
        { 0, ServiceControl::Started::BackgroundService,
            "--user start VexaTapdeckService\n--user is-enabled VexaTapdeckService\n" },
        { 1, ServiceControl::Started::UserUnit,
            "--user start VexaTapdeckService\n--user is-enabled VexaTapdeckService\n"
            "--user stop VexaTapdeckService\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabledCode);
        std::filesystem::remove(calls());
        fakeSystemctl(0, c.enabledCode);
        ServiceWarnings warnings;
        {
            ServiceControl control(m_root.file("program"));
            control.start();
            EXPECT_EQ(control.started(), c.started);
            control.stop();
        } // waits for the stop's systemctl
        EXPECT_EQ(callText(), c.callsAfterStop);
        EXPECT_EQ(warnings.text(), "");
        EXPECT_FALSE(std::filesystem::exists(serviceStateFilePath())) << "no bundled service beside the unit";
    }
}

} // namespace
} // namespace vexa
