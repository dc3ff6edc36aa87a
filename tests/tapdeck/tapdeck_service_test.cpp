// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real vexa-tapdeck-service over loopback, as the configurator and users do.

#include "request_handler.h"
#include "core/device/key_filter_payload.h"
#include "service_process.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::test {
namespace {

using Json = nlohmann::json;

constexpr const char* EFFECT
    = "{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}";
constexpr const char* kKeys = "{\"profile_id\":1,\"mode\":1,\"keys\":[0,0],\"colors\":[65536,0]}";

std::vector<uint8_t> largestPayload()
{
    return keyFilterPayload(kKeyCount, kKeyInfoSteps);
}

/// Sets an environment variable that the services started meanwhile inherit.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : m_name(name)
    {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { unsetenv(m_name); }

private:
    const char* m_name;
};

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class TapdeckService : public ::testing::Test {
protected:
    void startService(std::vector<std::string> arguments = { "--connect-delay", "0" })
    {
        m_service = std::make_unique<ServiceProcess>(m_runtime.folder(), std::move(arguments));
        ASSERT_TRUE(m_service->waitUntilReady()) << "the service did not write its state file";
    }

    ServiceClient connect() { return ServiceClient(m_service->port()); }

    Json status()
    {
        const CommandResult result = runService(m_runtime.folder(), { "status" });
        EXPECT_EQ(result.exitCode, 0);
        Json parsed = Json::parse(result.output, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << result.output;
        return parsed;
    }

    /// The service still answers a fresh connection.
    void expectServiceAnswers()
    {
        ServiceClient other = connect();
        ASSERT_TRUE(other.isOpen());
        EXPECT_EQ(other.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    }

    TemporaryRuntime m_runtime;
    std::unique_ptr<ServiceProcess> m_service;
};

TEST_F(TapdeckService, StateFileIsPrivateAndNamesPortAndPid)
{
    startService();
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_runtime.stateFilePath()).parent_path();
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ifstream file(m_runtime.stateFilePath());
    const Json state = Json::parse(file, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["service_port"], m_service->port());
    EXPECT_EQ(state["pid"], m_service->pid());
}

// The configurator opens the event connection first, subscribes on it, then sends every request
// on the second connection and waits for an answer to each.
TEST_F(TapdeckService, TwoConnectionsAsTheConfiguratorMakesThem)
{
    startService();
    ServiceClient events = connect();
    ServiceClient commands = connect();
    ASSERT_TRUE(events.isOpen() && commands.isOpen());

    EXPECT_EQ(events.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
    EXPECT_EQ(commands.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    EXPECT_EQ(commands.request(kCmdLightEffect, EFFECT), "{\"status\":\"ok\"}");
    EXPECT_EQ(commands.request(kCmdLightKeys, kKeys), "{\"status\":\"ok\"}");
    const std::vector<MacroKeyRecord> keys { { 5, 0x35, { { KEYSTEP_KEY_DOWN, 0x41 }, { KEYSTEP_DELAY, 70000 } } } };
    EXPECT_EQ(
        commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys)), "{\"status\":\"ok\",\"macro_keys\":1}");
    EXPECT_EQ(commands.request(kCmdStat, "{\"command\": \"start\"}"), "{\"status\":\"ok\"}");
    EXPECT_EQ(commands.request(kCmdStat, "{\"command\": \"get_realtime_stat\"}"), "{\"apm\":0}");
    EXPECT_EQ(commands.request(kCmdStat, "{\"command\": \"stop\"}"), "{\"status\":\"ok\"}");
    EXPECT_NE(commands.request(kCmdStat, "{\"command\": \"get_history_stat\",\"require_strikes\": 1}")
                  .find("\"apm_history\":["),
        std::string::npos);

    const Json state = status();
    EXPECT_EQ(state["device"], "connected");
    EXPECT_EQ(state["attached"], true);
    EXPECT_EQ(state["effect"], Json::parse(EFFECT));
    EXPECT_EQ(state["keys"], Json::parse(kKeys));
    EXPECT_EQ(state["macro_keys"], Json::parse(R"([{"position":5,"virtual_key":53,"steps":[[1,65],[5,70000]]}])"));

    EXPECT_EQ(commands.request(kCmdDetach, std::string_view()), "{\"status\":\"ok\"}");
    EXPECT_EQ(status()["attached"], false);
    EXPECT_FALSE(events.receiveFrame(50)) << "requests on the other connection raise no events";
}

TEST_F(TapdeckService, SimulatedKeyboardAppearsShortlyAfterStart)
{
    startService({ "--connect-delay", "300" });
    ServiceClient events = connect();
    ASSERT_TRUE(events.sendFrame(kCmdSubscribe, std::string_view()));
    // The current state comes first: disconnected if the keyboard has not appeared yet.
    std::optional<FrameReassembler::Frame> event = events.receiveFrame();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->header.cmd, kCmdSubscribe);
    if (textOf(*event) == kDeviceDisconnectedEvent)
        event = events.receiveFrame();
    ASSERT_TRUE(event);
    EXPECT_EQ(textOf(*event), kDeviceConnectedEvent);
}

TEST_F(TapdeckService, HotPlugReachesEverySubscriber)
{
    startService();
    ServiceClient first = connect();
    ServiceClient second = connect();
    ServiceClient unsubscribed = connect();
    EXPECT_EQ(first.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
    EXPECT_EQ(second.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);

    ASSERT_EQ(runService(m_runtime.folder(), { "unplug" }).exitCode, 0);
    for (ServiceClient* client : { &first, &second }) {
        const auto event = client->receiveFrame();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->header.cmd, kCmdSubscribe);
        EXPECT_EQ(textOf(*event), kDeviceDisconnectedEvent);
    }
    EXPECT_EQ(status()["device"], "disconnected");
    EXPECT_NE(runService(m_runtime.folder(), { "strike", "65" }).exitCode, 0)
        << "an unplugged keyboard takes no strikes";

    ASSERT_EQ(runService(m_runtime.folder(), { "plug" }).exitCode, 0);
    const auto event = first.receiveFrame();
    ASSERT_TRUE(event);
    EXPECT_EQ(textOf(*event), kDeviceConnectedEvent);
    EXPECT_EQ(status()["device"], "connected");
    // A connection that never subscribed gets no events, only answers.
    EXPECT_EQ(unsubscribed.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
}

TEST_F(TapdeckService, StrikesFeedTheStatistics)
{
    startService();
    ServiceClient commands = connect();
    EXPECT_EQ(commands.request(kCmdStat, "{\"command\": \"start\"}"), "{\"status\":\"ok\"}");
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "65", "3" }).exitCode, 0);
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "0x42" }).exitCode, 0);
    // Within the first minute: the 4 strikes per the whole seconds measured so far, times 60.
    const int64_t apm
        = Json::parse(commands.request(kCmdStat, "{\"command\": \"get_realtime_stat\"}"))["apm"].get<int64_t>();
    bool perSeconds = false;
    for (int64_t seconds = 1; seconds <= 60; ++seconds)
        perSeconds = perSeconds || apm == 4 * 60 / seconds;
    EXPECT_TRUE(perSeconds) << apm;
    EXPECT_EQ(commands.request(kCmdStat, "{\"command\": \"stop\"}"), "{\"status\":\"ok\"}");
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "65" }).exitCode, 0); // after the stop: not counted

    const Json history
        = Json::parse(commands.request(kCmdStat, "{\"command\": \"get_history_stat\",\"require_strikes\": 1}"));
    EXPECT_EQ(history["strikes_of_keys"], Json::parse("[[65,3],[66,1]]"));
    int64_t strikes = 0;
    int64_t span = 0;
    for (const Json& group : history["apm_history"]) {
        strikes += group[2].get<int64_t>() * group[1].get<int64_t>() / 60;
        span = group[0].get<int64_t>() + group[1].get<int64_t>();
    }
    EXPECT_GT(span, 0) << "the configurator draws the history only when t + s is above 0";
    EXPECT_EQ(strikes, 4);
}

// The configurator detaches when its window closes; the user's macro keys keep playing.
TEST_F(TapdeckService, MacroKeysPlayAttachedOrNot)
{
    startService();
    ServiceClient commands = connect();
    const std::vector<MacroKeyRecord> keys { { 30, 0x41, { { KEYSTEP_KEY_DOWN, 0x42 } } } };
    commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys));
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "65", "2" }).exitCode, 0);
    EXPECT_EQ(status()["macro_plays"], 2);
    commands.request(kCmdAttach, std::string_view());
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "65" }).exitCode, 0);
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "66" }).exitCode, 0);
    EXPECT_EQ(status()["macro_plays"], 3);
    commands.request(kCmdDetach, std::string_view());
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "65" }).exitCode, 0);
    EXPECT_EQ(status()["macro_plays"], 4);
}

TEST_F(TapdeckService, MergedAndSplitFramesAreAnsweredInOrder)
{
    startService();
    ServiceClient client = connect();
    std::vector<uint8_t> merged;
    for (const auto& frame : { encodeFrame(kCmdAttach, std::string_view()), encodeFrame(kCmdLightEffect, EFFECT),
             encodeFrame(kCmdStat, std::string_view("{\"command\": \"get_realtime_stat\"}")) })
        merged.insert(merged.end(), frame.begin(), frame.end());
    ASSERT_TRUE(client.sendBytes(merged));
    for (uint16_t cmd : { kCmdAttach, kCmdLightEffect, kCmdStat }) {
        const auto answer = client.receiveFrame();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->header.cmd, cmd);
    }

    // One frame in single bytes, each its own segment; the answer comes once the last arrives.
    const std::vector<uint8_t> frame = encodeFrame(kCmdLightKeys, kKeys);
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        ASSERT_TRUE(client.sendBytes(std::span<const uint8_t>(frame).subspan(i, 1)));
    EXPECT_FALSE(client.receiveFrame(50));
    ASSERT_TRUE(client.sendBytes(std::span<const uint8_t>(frame).last(1)));
    const auto answer = client.receiveFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.cmd, kCmdLightKeys);
    EXPECT_EQ(textOf(*answer), "{\"status\":\"ok\"}");
}

TEST_F(TapdeckService, BrokenFramesCloseOnlyTheirConnection)
{
    startService();
    ServiceFrameHeader tooLong;
    tooLong.cmd = kKmIoConfigFilter;
    tooLong.len = kMaxKeyFilterPayload + 1;
    std::array<uint8_t, kFrameHeaderSize> tooLongImage {};
    encodeFrameHeader(tooLong, tooLongImage);
    std::vector<uint8_t> badMagic = encodeFrame(kCmdAttach, std::string_view("x"));
    badMagic[0] = 0x5E;
    const std::string http = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "wrong magic", badMagic },
        { "len above the largest payload", { tooLongImage.begin(), tooLongImage.end() } },
        { "text that is no frame", { http.begin(), http.end() } },
    };
    ServiceClient bystander = connect();
    EXPECT_EQ(bystander.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceClient client = connect();
        // A good frame first: the connection works until the broken one arrives.
        EXPECT_EQ(client.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
        ASSERT_TRUE(client.sendBytes(c.bytes));
        EXPECT_TRUE(client.waitForClose());
        EXPECT_EQ(bystander.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    }
}

TEST_F(TapdeckService, ClientVanishingMidFrameLeavesTheOthersServed)
{
    startService();
    const std::vector<uint8_t> frame = encodeFrame(kKmIoConfigFilter, largestPayload());
    ServiceClient bystander = connect();
    {
        ServiceClient leaving = connect();
        ASSERT_TRUE(leaving.sendBytes(std::span<const uint8_t>(frame).first(frame.size() / 2)));
    }
    EXPECT_EQ(bystander.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    EXPECT_EQ(status()["macro_keys"].size(), 0u) << "half a payload changes nothing";
}

TEST_F(TapdeckService, LargestPayloadIsTakenAndABrokenOneKeepsIt)
{
    startService();
    ServiceClient commands = connect();
    const std::vector<uint8_t> payload = largestPayload();
    ASSERT_EQ(payload.size(), kMaxKeyFilterPayload);
    EXPECT_EQ(commands.request(kKmIoConfigFilter, payload), "{\"status\":\"ok\",\"macro_keys\":104}");

    std::vector<uint8_t> broken = encodeKeyFilterPayload(std::vector<MacroKeyRecord> { { 1, 0x41, { { 7, 1 } } } });
    const Json answer = Json::parse(commands.request(kKmIoConfigFilter, broken));
    EXPECT_EQ(answer["status"], "error");
    const Json keys = status()["macro_keys"];
    ASSERT_EQ(keys.size(), 104u);
    EXPECT_EQ(keys[103]["steps"].size(), static_cast<size_t>(kKeyInfoSteps));
}

TEST_F(TapdeckService, RejectedLightingKeepsThePreviousRequest)
{
    startService();
    ServiceClient commands = connect();
    EXPECT_EQ(commands.request(kCmdLightEffect, EFFECT), "{\"status\":\"ok\"}");
    for (const char* text : { "", "{", "[1,2]", "{\"mode\":\"3\",\"direction\":3,\"speed\":3,\"color\":1}" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Json::parse(commands.request(kCmdLightEffect, text))["status"], "error");
    }
    EXPECT_EQ(Json::parse(commands.request(kCmdLightKeys, "{\"keys\":[1,2],\"colors\":[3]}"))["status"], "error");
    EXPECT_EQ(Json::parse(commands.request(0x99, "x"))["status"], "error") << "unknown commands are answered too";
    const Json state = status();
    EXPECT_EQ(state["effect"], Json::parse(EFFECT));
    EXPECT_TRUE(state["keys"].is_null());
}

// Under systemd the service has a state folder; what it was given comes back after a restart,
// so a background service plays the user's macro keys from its start.
TEST_F(TapdeckService, GivenKeysAndLightingComeBackAfterARestart)
{
    const std::string folder = m_runtime.folder() + "/state";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const ScopedVariable stateDirectory("STATE_DIRECTORY", folder);
    const std::vector<MacroKeyRecord> keys { { 30, 0x41, { { KEYSTEP_KEY_DOWN, 0x42 }, { KEYSTEP_DELAY, 9 } } } };
    startService();
    {
        ServiceClient commands = connect();
        EXPECT_EQ(commands.request(kCmdLightEffect, EFFECT), "{\"status\":\"ok\"}");
        EXPECT_EQ(commands.request(kCmdLightKeys, kKeys), "{\"status\":\"ok\"}");
        commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys));
        // Rejected requests replace nothing, here or in the kept files.
        EXPECT_EQ(Json::parse(commands.request(kCmdLightEffect, "{"))["status"], "error");
        EXPECT_EQ(Json::parse(commands.request(kKmIoConfigFilter, "x"))["status"], "error");
        commands.request(kCmdDetach, std::string_view());
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path());
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    const Json before = status();
    ASSERT_EQ(m_service->stop(SIGTERM), 0);

    startService();
    const Json after = status();
    EXPECT_EQ(after["effect"], Json::parse(EFFECT));
    EXPECT_EQ(after["keys"], Json::parse(kKeys));
    EXPECT_EQ(after["macro_keys"], before["macro_keys"]);
    ASSERT_EQ(after["macro_keys"].size(), 1u);
    ASSERT_EQ(runService(m_runtime.folder(), { "strike", "65" }).exitCode, 0);
    EXPECT_EQ(status()["macro_plays"], 1) << "the macro key plays with no configurator attached";
}

// systemd hands the service the journal's stream and names it in JOURNAL_STREAM; the journal
// adds name and pid itself and reads the level from the line's prefix.
TEST_F(TapdeckService, LogLinesSuitTheJournalOnlyWhenStandardErrorIsIt)
{
    const std::string logPath = m_runtime.folder() + "/service.log";
    enum class Stream { Unset, TheLog, Another };
    struct Case {
        Stream stream;
        std::string start; // of the first line
    };
    const Case cases[] = {
        { Stream::Unset, "vexa-tapdeck-service[" },
        { Stream::TheLog, "<6>listening on 127.0.0.1:" },
        { Stream::Another, "vexa-tapdeck-service[" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stream));
        std::filesystem::remove(logPath);
        std::ofstream(logPath).close();
        struct stat info { };
        ASSERT_EQ(stat(logPath.c_str(), &info), 0);
        const uintmax_t inode = info.st_ino + (c.stream == Stream::Another ? 1 : 0);
        std::optional<ScopedVariable> journal;
        if (c.stream != Stream::Unset)
            journal.emplace("JOURNAL_STREAM", std::to_string(info.st_dev) + ":" + std::to_string(inode));
        startService({ "--connect-delay", "0", "--verbose" });
        const pid_t pid = m_service->pid();
        ASSERT_EQ(m_service->stop(SIGTERM), 0);
        const std::string log = readFile(logPath);
        EXPECT_TRUE(log.starts_with(c.start)) << log;
        if (c.stream != Stream::TheLog)
            EXPECT_TRUE(log.starts_with("vexa-tapdeck-service[" + std::to_string(pid) + "]: info: listening")) << log;
        else
            EXPECT_EQ(log.find(std::to_string(pid)), std::string::npos) << log;
    }
}

TEST_F(TapdeckService, ReadyIsNotifiedOnceTheStateFileIsWritten)
{
    NotificationSocket notifications(m_runtime.folder());
    ASSERT_TRUE(notifications.isOpen());
    const ScopedVariable notifySocket("NOTIFY_SOCKET", notifications.path());
    m_service
        = std::make_unique<ServiceProcess>(m_runtime.folder(), std::vector<std::string> { "--connect-delay", "0" });

    const std::optional<std::string> message = notifications.receive();
    const bool stateFileThere = std::filesystem::exists(m_runtime.stateFilePath());
    ASSERT_TRUE(message) << "no notification came";
    EXPECT_NE(message->find("READY=1"), std::string::npos) << *message;
    EXPECT_TRUE(stateFileThere);
    ASSERT_TRUE(m_service->waitUntilReady());
    expectServiceAnswers();
}

// A client that sends requests but never reads its answers is dropped once its queue passes the
// bound; the others are answered all the while.
TEST_F(TapdeckService, StuckClientIsDroppedWithoutBlockingOthers)
{
    startService();
    ServiceClient commands = connect();
    commands.request(kKmIoConfigFilter, largestPayload()); // makes every status answer about 1 MB
    ServiceClient stuck(m_service->port(), 64 * 1024);
    const std::vector<uint8_t> statusFrame = encodeFrame(kCmdControl, std::string_view("{\"control\":\"status\"}"));
    bool dropped = false;
    const int64_t deadline = nowMs() + 6 * kWaitMs;
    while (!dropped && nowMs() < deadline) {
        // Never reads: once the service drops it, a send fails.
        dropped = !stuck.sendBytes(statusFrame);
        EXPECT_EQ(commands.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    }
    EXPECT_TRUE(dropped);
    expectServiceAnswers();
}

// A client may close its sending side right after its request (as a shell pipe does); the
// service still sends the whole answer before it closes the connection.
TEST_F(TapdeckService, HalfClosedClientGetsItsWholeAnswer)
{
    startService();
    ServiceClient commands = connect();
    commands.request(kKmIoConfigFilter, largestPayload()); // makes the status answer about 800 KB
    ServiceClient bystander = connect();
    struct Case {
        const char* name;
        uint16_t cmd;
        std::string request;
    };
    const Case cases[] = {
        { "status after the largest payload", kCmdControl, "{\"control\":\"status\"}" },
        { "a short answer", kCmdAttach, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A small receive buffer: most of the answer is still queued in the service at the close.
        ServiceClient client(m_service->port(), 4096);
        ASSERT_TRUE(client.sendFrame(c.cmd, c.request));
        client.finishSending();
        // The service's one loop sees the close at the latest in the round that answers a request
        // sent after it; a second request is answered in a later round. Only then does the
        // client start to read, so the service holds most of the answer when it takes the close.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(bystander.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
        const std::optional<std::vector<uint8_t>> received = client.receiveUntilClosed();
        ASSERT_TRUE(received) << "the service did not close the connection in order";
        FrameReassembler input(64 * 1024 * 1024);
        input.feed(*received);
        FrameReassembler::Frame answer;
        ASSERT_EQ(input.next(answer), FrameReassembler::Status::Frame) << received->size() << " bytes received";
        EXPECT_EQ(answer.header.cmd, c.cmd);
        EXPECT_FALSE(input.hasPartialFrame());
        const Json parsed = Json::parse(textOf(answer), nullptr, false);
        ASSERT_TRUE(parsed.is_object());
        if (c.cmd == kCmdControl) {
            EXPECT_EQ(parsed["macro_keys"].size(), 104u);
        }
    }
    expectServiceAnswers();
}

TEST_F(TapdeckService, SecondStartExitsQuietly)
{
    startService();
    const CommandResult second = runService(m_runtime.folder(), { "--foreground", "--connect-delay", "0" });
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.output, "");
    std::ifstream file(m_runtime.stateFilePath());
    EXPECT_EQ(Json::parse(file, nullptr, false)["pid"], m_service->pid()) << "the first service keeps its state file";
    expectServiceAnswers();
}

TEST_F(TapdeckService, StopSignalsCloseClientsAndRemoveTheStateFile)
{
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        startService();
        ServiceClient client = connect();
        EXPECT_EQ(client.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
        EXPECT_EQ(m_service->stop(signal), 0);
        EXPECT_TRUE(client.waitForClose());
        EXPECT_FALSE(std::filesystem::exists(m_runtime.stateFilePath()));
    }
}

TEST_F(TapdeckService, DetachedStartReturnsOnceTheServiceListens)
{
    ASSERT_EQ(runService(m_runtime.folder(), { "--connect-delay", "0" }).exitCode, 0);
    // No waiting: the state file is there when the starting command returns.
    std::ifstream file(m_runtime.stateFilePath());
    const Json state = Json::parse(file, nullptr, false);
    ASSERT_TRUE(state.is_object());
    ServiceClient client(state["service_port"].get<int>());
    EXPECT_EQ(client.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    const pid_t pid = state["pid"].get<pid_t>();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(client.waitForClose());
    const int64_t deadline = nowMs() + kWaitMs;
    while (std::filesystem::exists(m_runtime.stateFilePath()) && nowMs() < deadline)
        poll(nullptr, 0, 5); // the detached service is no child of ours: watch its file go
    EXPECT_FALSE(std::filesystem::exists(m_runtime.stateFilePath()));
}

TEST_F(TapdeckService, ControlCommandsFailWithoutAService)
{
    for (const char* command : { "status", "plug", "unplug" }) {
        SCOPED_TRACE(command);
        EXPECT_EQ(runService(m_runtime.folder(), { command }).exitCode, 1);
    }
    EXPECT_EQ(runService(m_runtime.folder(), { "strike", "300" }).exitCode, 2);
}

TEST_F(TapdeckService, VersionAndHelpPrintAndStartNothing)
{
    const CommandResult version = runService(m_runtime.folder(), { "--version" });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, std::string("vexa-tapdeck-service ") + VEXA_VERSION + "\n");
    const CommandResult help = runService(m_runtime.folder(), { "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
    EXPECT_FALSE(std::filesystem::exists(m_runtime.stateFilePath()));
}

// Needs root to make a connection as another user; skipped otherwise.
TEST_F(TapdeckService, ConnectionOfAnotherUserIsClosed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    startService();
    const int port = m_service->port();
    runUnprivileged({}, [port] {
        ServiceClient stranger(port);
        ASSERT_TRUE(stranger.isOpen());
        ASSERT_TRUE(stranger.sendFrame(kCmdAttach, std::string_view()));
        EXPECT_FALSE(stranger.receiveFrame(kWaitMs)) << "the stranger was answered";
        EXPECT_TRUE(stranger.waitForClose(1000));
    });
    if (IsSkipped())
        return;
    EXPECT_EQ(status()["attached"], false) << "the stranger's request changed nothing";
    expectServiceAnswers();
}

} // namespace
} // namespace vexa::test
