// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard service under the restrictions of the systemd user unit the package installs:
// started by the user manager (systemd-run --user with the unit's settings) where one runs,
// otherwise by vexa-unit-sandbox, which applies the same sandbox itself. The configurator's
// scenario then runs against it, and the settings it is given are kept in the XDG state folder.

#include "core/device/key_filter_payload.h"
#include "request_handler.h"
#include "service_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* EFFECT
    = "{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}";
constexpr const char* kKeys = "{\"profile_id\":1,\"mode\":1,\"keys\":[0,0],\"colors\":[65536,0]}";

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// The words of `words` quoted for the shell.
std::string shellCommand(const std::vector<std::string>& words)
{
    std::string command;
    for (const std::string& word : words) {
        command += " '";
        for (char c : word)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += '\'';
    }
    return command;
}

/// The [Service] settings of the unit, each "Key=Value", in order.
std::vector<std::string> unitServiceSettings()
{
    std::istringstream unit(readFile(VEXA_SERVICE_UNIT));
    std::vector<std::string> settings;
    std::string section;
    std::string line;
    while (std::getline(unit, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[')
            section = line;
        else if (section == "[Service]")
            settings.push_back(line);
    }
    return settings;
}

/// Whether this machine lets an unprivileged process make a user namespace, as the unit's
/// PrivateUsers=yes needs.
bool userNamespacesAllowed()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool userManagerRuns()
{
    return std::system("systemctl --user show-environment >/dev/null 2>&1") == 0;
}

/// One line of /proc/PID/status, such as "NoNewPrivs", without its name.
std::string statusField(pid_t pid, const std::string& name)
{
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name + ":")) {
            const size_t value = line.find_first_not_of(" \t", name.size() + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
    }
    return "";
}

std::string namespaceOf(const std::string& process, const char* kind)
{
    return fs::read_symlink("/proc/" + process + "/ns/" + kind).string();
}

/// The service started in its unit's sandbox, the one way or the other, with its folders in
/// the test's temporary runtime folder.
class SandboxedService {
public:
    SandboxedService(const TemporaryRuntime& runtime, const std::string& stateHome, std::vector<std::string> arguments)
        : m_runtime(runtime.folder())
    {
        if (s_byUserManager) {
            m_unit = "vexa-sandbox-test-" + std::to_string(getpid()) + "-" + std::to_string(++s_started);
            std::vector<std::string> command { "systemd-run", "--user", "--quiet", "--collect", "--unit=" + m_unit,
                "--setenv=XDG_RUNTIME_DIR=" + m_runtime, "--setenv=XDG_CONFIG_HOME=" + m_runtime,
                "--setenv=XDG_STATE_HOME=" + stateHome };
            std::vector<std::string> execStart;
            for (const std::string& setting : unitServiceSettings()) {
                if (setting.starts_with("ExecStart="))
                    execStart.push_back(setting.substr(10));
                else if (!setting.starts_with("Restart"))
                    command.push_back("--property=" + setting);
            }
            command.push_back("--");
            std::istringstream words(execStart.empty() ? "" : execStart.back());
            for (std::string word; words >> word;)
                command.push_back(word);
            command.insert(command.end(), arguments.begin(), arguments.end());
            // Type=notify: systemd-run returns once the service said it is ready.
            m_started = std::system((shellCommand(command) + " 2>" + m_runtime + "/systemd-run.log").c_str()) == 0;
            return;
        }
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        std::vector<std::string> command { VEXA_UNIT_SANDBOX, VEXA_SERVICE_UNIT };
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_process.emplace(m_runtime, ServiceProcess::Command { command });
        m_started = true;
    }

    ~SandboxedService()
    {
        if (!m_unit.empty()) {
            const int stopped = std::system(("systemctl --user stop " + m_unit + " >/dev/null 2>&1").c_str());
            static_cast<void>(stopped); // a unit that already ended needs no stop
        }
    }

    static const char* way() { return s_byUserManager ? "systemd-run --user" : "vexa-unit-sandbox"; }

    /// Waits for the state file; false when the service did not start.
    bool waitUntilReady()
    {
        if (!m_started)
            return false;
        if (m_process)
            return m_process->waitUntilReady() && readState();
        return readState();
    }

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }

    /// Ends it with SIGTERM; true when it ended cleanly (exit code 0 where the test sees it, and
    /// its state file removed).
    bool stop()
    {
        if (m_process)
            return m_process->stop(SIGTERM) == 0 && !fs::exists(m_runtime + "/VexaTapdeck/service-state");
        kill(m_pid, SIGTERM);
        const int64_t deadline = nowMs() + kWaitMs;
        while (fs::exists(m_runtime + "/VexaTapdeck/service-state") && nowMs() < deadline)
            poll(nullptr, 0, 5); // a stopping service of another manager has no event of ours to wait on
        return !fs::exists(m_runtime + "/VexaTapdeck/service-state");
    }

private:
    bool readState()
    {
        const Json state = Json::parse(readFile(m_runtime + "/VexaTapdeck/service-state"), nullptr, false);
        if (!state.is_object() || !state["service_port"].is_number() || !state["pid"].is_number())
            return false;
        m_port = state["service_port"].get<int>();
        m_pid = state["pid"].get<pid_t>();
        return true;
    }

    static inline const bool s_byUserManager = userManagerRuns();
    static inline int s_started = 0;
    std::string m_runtime;
    std::string m_unit;
    std::optional<ServiceProcess> m_process;
    bool m_started = false;
    int m_port = 0;
    pid_t m_pid = 0;
};

class ServiceInItsUnitSandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The leak check of a sanitizer build stops the service's threads with ptrace at exit,
        // which the sandbox refuses; the service itself needs no ptrace.
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_asanOptions = asan ? asan : "";
        setenv("ASAN_OPTIONS", (m_asanOptions + ":detect_leaks=0").c_str(), 1);
        if (!userNamespacesAllowed())
            GTEST_SKIP() << "this machine forbids user namespaces, so the unit (PrivateUsers=yes) cannot start here";
        std::cout << "the service runs under its unit's sandbox through " << SandboxedService::way() << std::endl;
    }
    void TearDown() override { setenv("ASAN_OPTIONS", m_asanOptions.c_str(), 1); }

    void start(std::vector<std::string> arguments = { "--connect-delay", "0" })
    {
        m_service = std::make_unique<SandboxedService>(m_runtime, stateHome(), std::move(arguments));
        ASSERT_TRUE(m_service->waitUntilReady())
            << "the service did not start in its sandbox: " << readFile(m_runtime.folder() + "/service.log")
            << readFile(m_runtime.folder() + "/systemd-run.log");
    }

    Json status()
    {
        const CommandResult result = runService(m_runtime.folder(), { "status" });
        EXPECT_EQ(result.exitCode, 0);
        return Json::parse(result.output, nullptr, false);
    }

    std::string stateHome() const { return m_runtime.folder() + "/state-home"; }
    std::string keptFolder() const { return stateHome() + "/VexaTapdeck"; }

    TemporaryRuntime m_runtime;
    std::unique_ptr<SandboxedService> m_service;
    std::string m_asanOptions;
};

TEST_F(ServiceInItsUnitSandbox, RunsTheConfiguratorsScenarioAndKeepsItsSettingsInTheStateFolder)
{
    // Readiness reaches the manager over the notification socket (systemd-run waits for it).
    NotificationSocket notifications(m_runtime.folder());
    ASSERT_TRUE(notifications.isOpen());
    setenv("NOTIFY_SOCKET", notifications.path().c_str(), 1);
    start();
    unsetenv("NOTIFY_SOCKET");
    if (std::string(SandboxedService::way()) == "vexa-unit-sandbox") {
        const std::optional<std::string> message = notifications.receive();
        ASSERT_TRUE(message) << "no notification came";
        EXPECT_NE(message->find("READY=1"), std::string::npos) << *message;
    }

    // The restrictions hold for the running service.
    const pid_t pid = m_service->pid();
    EXPECT_EQ(statusField(pid, "NoNewPrivs"), "1");
    EXPECT_EQ(statusField(pid, "Seccomp"), "2");
    EXPECT_EQ(statusField(pid, "CapBnd"), "0000000000000000");
    EXPECT_EQ(statusField(pid, "CapEff"), "0000000000000000");
    EXPECT_EQ(statusField(pid, "Umask"), "0077");
    EXPECT_NE(namespaceOf(std::to_string(pid), "user"), namespaceOf("self", "user")) << "no user namespace of its own";

    // The configurator's connections and requests.
    ServiceClient events(m_service->port());
    ServiceClient commands(m_service->port());
    ASSERT_TRUE(events.isOpen() && commands.isOpen());
    EXPECT_EQ(events.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
    EXPECT_EQ(commands.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    EXPECT_EQ(commands.request(kCmdLightEffect, EFFECT), "{\"status\":\"ok\"}");
    EXPECT_EQ(commands.request(kCmdLightKeys, kKeys), "{\"status\":\"ok\"}");
    const std::vector<MacroKeyRecord> keys { { 30, 0x41, { { KEYSTEP_KEY_DOWN, 0x42 }, { KEYSTEP_DELAY, 9 } } } };
    EXPECT_EQ(
        commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys)), "{\"status\":\"ok\",\"macro_keys\":1}");
    EXPECT_EQ(commands.request(kCmdStat, "{\"command\": \"start\"}"), "{\"status\":\"ok\"}");
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "65" }).exitCode, 0);
    EXPECT_EQ(Json::parse(commands.request(kCmdStat, "{\"command\": \"get_realtime_stat\"}"))["apm"].is_number(), true);
    const Json before = status();
    EXPECT_EQ(before["macro_plays"], 1);

    // What it was given is kept in the XDG state folder, private, made with its parents.
    EXPECT_EQ(fs::status(keptFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(stateHome()).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const char* name : { "light-effect.json", "light-keys.json", "macro-keys" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(keptFolder() + "/" + name));
        EXPECT_EQ(fs::status(keptFolder() + "/" + name).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_FALSE(fs::exists(m_runtime.folder() + "/VexaTapdeck/light-effect.json")) << "kept in the runtime folder";

    events.close();
    commands.close();
    ASSERT_TRUE(m_service->stop()) << "the service did not end cleanly on SIGTERM";

    // The next start in the sandbox takes them again.
    start();
    const Json after = status();
    EXPECT_EQ(after["effect"], Json::parse(EFFECT));
    EXPECT_EQ(after["keys"], Json::parse(kKeys));
    EXPECT_EQ(after["macro_keys"], before["macro_keys"]);
    EXPECT_TRUE(m_service->stop());
}

// The sandbox takes nothing from the keyboard backend: the linux backend gets as far in it as
// outside it (on this machine: the devices it may use, or the simulated keyboard and the same
// warning when it may not).
TEST_F(ServiceInItsUnitSandbox, TheLinuxBackendFaresAsWellAsOutsideIt)
{
    const std::vector<std::string> arguments { "--connect-delay", "0", "--backend", "linux" };
    std::string backendOutside;
    {
        ServiceProcess outside(m_runtime.folder(), arguments);
        ASSERT_TRUE(outside.waitUntilReady());
        backendOutside = status()["backend"].get<std::string>();
        ASSERT_EQ(outside.stop(SIGTERM), 0);
    }
    const std::string logOutside = readFile(m_runtime.folder() + "/service.log");
    fs::remove(m_runtime.folder() + "/service.log");

    start(arguments);
    EXPECT_EQ(status()["backend"], backendOutside);
    const std::string logInside = readFile(m_runtime.folder() + "/service.log");
    if (backendOutside == "simulated" && std::string(SandboxedService::way()) == "vexa-unit-sandbox") {
        const size_t cause = logOutside.find("cannot start: ");
        ASSERT_NE(cause, std::string::npos) << logOutside;
        const std::string reason = logOutside.substr(cause, logOutside.find('\n', cause) - cause);
        EXPECT_NE(logInside.find(reason), std::string::npos) << "outside: " << logOutside << "inside: " << logInside;
    }
    EXPECT_TRUE(m_service->stop());
}

} // namespace
} // namespace vexa::test
