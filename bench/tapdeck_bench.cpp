// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips to the keyboard service over loopback: a lighting preview (the effect request and
// the full per-key request, each answered) and the largest key-filter payload, each against a
// bare TCP server process that reads the same frames and answers with the same number
// of bytes (the floor). Then a small request's round trip on a connection made beforehand,
// during another user's storm of connections (as root only) and during the same user's
// clients that never read or never speak, against the same round trip without load.

#include "core/device/frame_reassembler.h"
#include "core/device/key_filter_payload.h"
#include "core/device/service_frame.h"
#include "support/loopback_client.h"
#include "support/ratio_report.h"
#include "tapdeck/service_load.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vexa::FrameReassembler;
using vexa::bench::connectTo;
using vexa::bench::receiveFrame;
using vexa::bench::sendAll;

const std::string kEffect = "{\"mode\":10,\"direction\":0,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}";

std::string perKeyRequest()
{
    std::string keys;
    std::string colors;
    for (int i = 0; i < vexa::kLedCount; ++i) {
        keys += (i ? "," : "") + std::to_string(i < vexa::kKeyCount ? 0x41 + i % 26 : 0);
        colors += (i ? "," : "") + std::to_string(0xFF0000 + i * 257);
    }
    return "{\"profile_id\":1,\"mode\":1,\"keys\":[" + keys + "],\"colors\":[" + colors + "]}";
}

std::vector<uint8_t> largestPayload()
{
    std::vector<vexa::MacroKeyRecord> keys;
    for (int position = 0; position < vexa::kKeyCount; ++position) {
        vexa::MacroKeyRecord key { position, static_cast<uint16_t>(0x41 + position % 26), {} };
        for (int step = 0; step < vexa::kKeyInfoSteps; ++step)
            key.steps.push_back({ static_cast<uint32_t>(1 + step % 5), static_cast<uint32_t>(step) });
        keys.push_back(std::move(key));
    }
    return vexa::encodeKeyFilterPayload(keys);
}

/// The floor's own process: listens on a free loopback port, writes the port to standard
/// output, then answers each frame of its one client with a frame of the same `cmd` carrying as
/// many bytes as the service's answer to it.
int runFloorServer(int argc, char** argv)
{
    std::map<uint16_t, size_t> answerSizes;
    for (int i = 2; i + 1 < argc; i += 2)
        answerSizes[static_cast<uint16_t>(std::atoi(argv[i]))] = static_cast<size_t>(std::atol(argv[i + 1]));
    const int listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd, 8) != 0
        || getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 1;
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    const int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0)
        return 1;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    FrameReassembler input;
    FrameReassembler::Frame frame;
    while (receiveFrame(fd, input, frame)) {
        const auto found = answerSizes.find(frame.header.cmd);
        const std::string answer(found == answerSizes.end() ? 1 : found->second, 'x');
        if (!sendAll(fd, vexa::encodeFrame(frame.header.cmd, answer)))
            break;
    }
    close(fd);
    return 0;
}

/// The floor server run as a process of its own (this program in its floor mode), like the
/// service.
class FloorServer {
public:
    explicit FloorServer(const std::map<uint16_t, size_t>& answerSizes)
    {
        std::vector<std::string> arguments { "/proc/self/exe", "--vexa-floor-server" };
        for (const auto& [cmd, size] : answerSizes) {
            arguments.push_back(std::to_string(cmd));
            arguments.push_back(std::to_string(size));
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int output[2];
        if (pipe(output) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(output[1]);
        char line[16] = {};
        size_t got = 0;
        while (got < sizeof line - 1) {
            const ssize_t n = read(output[0], line + got, 1);
            if (n <= 0 || line[got] == '\n')
                break;
            got += static_cast<size_t>(n);
        }
        close(output[0]);
        m_port = std::atoi(line);
    }
    ~FloorServer()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

/// The real service in the foreground with a private runtime folder.
class Service {
public:
    Service()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tapdeck-bench-XXXXXX").string();
        m_runtime = mkdtemp(pattern.data());
        m_pid = fork();
        if (m_pid == 0) {
            setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
            execl(VEXA_TAPDECK_SERVICE, VEXA_TAPDECK_SERVICE, "--foreground", "--connect-delay", "0", nullptr);
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_port == 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream file(m_runtime + "/VexaTapdeck/service-state");
            std::stringstream text;
            text << file.rdbuf();
            const std::string content = text.str();
            const size_t at = content.find("\"service_port\":");
            if (at != std::string::npos)
                m_port = std::atoi(content.c_str() + at + 15);
            else
                poll(nullptr, 0, 5); // the file appears once; nothing else to wait on
        }
    }
    ~Service()
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(m_runtime, ignored);
    }
    int port() const { return m_port; }

private:
    std::string m_runtime;
    pid_t m_pid = -1;
    int m_port = 0;
};

struct Request {
    uint16_t cmd;
    std::vector<uint8_t> frame;
};

/// One round trip per request of the list, in order, each waiting for its answer.
void runRoundTrips(benchmark::State& state, int port, const std::vector<Request>& requests)
{
    const int fd = connectTo(port);
    if (fd < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    FrameReassembler input;
    FrameReassembler::Frame answer;
    for (auto _ : state) {
        for (const Request& request : requests) {
            if (!sendAll(fd, request.frame) || !receiveFrame(fd, input, answer) || answer.header.cmd != request.cmd) {
                state.SkipWithError("round trip failed");
                close(fd);
                return;
            }
        }
    }
    state.counters["round_trips_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    close(fd);
}

std::vector<Request> previewRequests()
{
    return { { vexa::kCmdLightEffect, vexa::encodeFrame(vexa::kCmdLightEffect, kEffect) },
        { vexa::kCmdLightKeys, vexa::encodeFrame(vexa::kCmdLightKeys, perKeyRequest()) } };
}

std::vector<Request> payloadRequests()
{
    return { { vexa::kKmIoConfigFilter, vexa::encodeFrame(vexa::kKmIoConfigFilter, largestPayload()) } };
}

/// The service's answer size to each request, so the floor answers with as many bytes.
std::map<uint16_t, size_t> serviceAnswerSizes(int port)
{
    std::map<uint16_t, size_t> sizes;
    const int fd = connectTo(port);
    FrameReassembler input;
    FrameReassembler::Frame answer;
    for (const auto& list : { previewRequests(), payloadRequests() }) {
        for (const Request& request : list) {
            if (sendAll(fd, request.frame) && receiveFrame(fd, input, answer))
                sizes[request.cmd] = answer.data.size();
        }
    }
    close(fd);
    return sizes;
}

void BM_ServiceLightingPreview(benchmark::State& state)
{
    Service service;
    runRoundTrips(state, service.port(), previewRequests());
}
BENCHMARK(BM_ServiceLightingPreview)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FloorLightingPreview(benchmark::State& state)
{
    const std::map<uint16_t, size_t> sizes = [] {
        Service service;
        return serviceAnswerSizes(service.port());
    }();
    FloorServer floor(sizes);
    runRoundTrips(state, floor.port(), previewRequests());
}
BENCHMARK(BM_FloorLightingPreview)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ServiceLargestKeyFilter(benchmark::State& state)
{
    Service service;
    runRoundTrips(state, service.port(), payloadRequests());
}
BENCHMARK(BM_ServiceLargestKeyFilter)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FloorLargestKeyFilter(benchmark::State& state)
{
    const std::map<uint16_t, size_t> sizes = [] {
        Service service;
        return serviceAnswerSizes(service.port());
    }();
    FloorServer floor(sizes);
    runRoundTrips(state, floor.port(), payloadRequests());
}
BENCHMARK(BM_FloorLargestKeyFilter)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

enum class Load { None, Strangers, SameUser };

/// One service for the round trips under load, and the load now running against it; a load
/// stays from one run of its benchmark to the next.
int portUnder(Load wanted)
{
    static Service service;
    static std::unique_ptr<vexa::test::ServiceLoad> running;
    static Load current = Load::None;
    if (wanted != current) {
        running.reset();
        current = wanted;
        using vexa::test::ServiceLoad;
        if (wanted == Load::Strangers)
            running = std::make_unique<ServiceLoad>(VEXA_TAPDECK_LOAD, ServiceLoad::strangers(service.port(), 5000));
        if (wanted == Load::SameUser)
            running = std::make_unique<ServiceLoad>(VEXA_TAPDECK_LOAD, ServiceLoad::sameUser(service.port(), 60, 70));
        if (running && running->outcome() != ServiceLoad::Outcome::Running)
            return -1;
    }
    return service.port();
}

std::vector<Request> smallRequest()
{
    return { { vexa::kCmdStat,
        vexa::encodeFrame(vexa::kCmdStat, std::string_view("{\"command\": \"get_realtime_stat\"}")) } };
}

void BM_RoundTrip(benchmark::State& state, Load load)
{
    const int port = portUnder(load);
    if (port < 0) {
        state.SkipWithError("the load did not start");
        return;
    }
    runRoundTrips(state, port, smallRequest());
}

void registerRoundTrip(const char* name, Load load)
{
    benchmark::RegisterBenchmark((std::string("BM_RoundTrip/") + name).c_str(), BM_RoundTrip, load)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--vexa-floor-server") == 0)
        return runFloorServer(argc, argv);
    std::vector<vexa::bench::Ratio> ratios {
        { "service / floor: lighting preview round trip", "BM_ServiceLightingPreview/repeats:5/real_time_median",
            "BM_FloorLightingPreview/repeats:5/real_time_median", 2.0 },
        { "service / floor: largest key-filter payload", "BM_ServiceLargestKeyFilter/repeats:5/real_time_median",
            "BM_FloorLargestKeyFilter/repeats:5/real_time_median", 2.0 },
    };
    const std::string idle = "BM_RoundTrip/idle/repeats:5/real_time_median";
    registerRoundTrip("idle", Load::None);
    // Another user's storm needs root, which becomes nobody for it.
    if (vexa::test::ServiceLoad::canActAsAnotherUser()) {
        registerRoundTrip("strangers", Load::Strangers);
        ratios.push_back({ "round trip: other user's storm / idle", "BM_RoundTrip/strangers/repeats:5/real_time_median",
            idle, 2.0 });
    }
    registerRoundTrip("same_user", Load::SameUser);
    ratios.push_back({ "round trip: same user's non-readers / idle",
        "BM_RoundTrip/same_user/repeats:5/real_time_median", idle, 2.0 });
    return vexa::bench::runAndPrintRatios(argc, argv, ratios);
}
