// The keyboard service under hostile local load: another user's storm of connections, and the
// same user's clients that never read their answers or never say anything. Meanwhile a new
// client is served, an earlier client's request is answered, events arrive and the keys of a
// grabbed keyboard pass, each within its bound at the 99th percentile.
#include "core/device/key_filter_payload.h"
#include "faults/fault_counts.h"
#include "tapdeck/service_in_process.h"
#include "tapdeck/service_load.h"
#include "tapdeck/service_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>

namespace vexa::test {
namespace {

// How long an answer or an event may take at the 99th percentile while the load runs. The
// sanitizers make the service several times slower (ThreadSanitizer by an order of magnitude),
// the load hardly; their bounds still catch a service that stalls for seconds.
constexpr double kAnswerBoundMs = kThreadSanitized ? 2000 : kAddressSanitized ? 1000 : 100;
// Key pass-through under load may take twice its time without load. A keyboard held up behind
// the clients would wait for a share of the loop's turns on most presses, so the median tells;
// the 99th percentile of a thread's wake-up on a machine shared with other builds is the
// scheduler's, so it only has to stay below the time a player would notice. (The benchmarks hold
// the 99th percentile to twice its idle value.)
constexpr double kPassThroughMedianFloorMs = kSanitized ? 2 : 0.5;
constexpr double kPassThroughP99FloorMs = kSanitized ? 200 : 50;
// The size of another user's storm.
constexpr int kStrangers = 5000;
constexpr int kNonReaders = 60;
constexpr int kIdleClients = 70;

const char* const kStatusRequest = "{\"control\":\"status\"}";

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double msSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

/// Times of the things a user waits for, sampled while a load runs.
struct Waits {
    std::vector<double> newClient; // connect, ask for the status, have it
    std::vector<double> earlierClient; // a request on a connection made before the load
    std::vector<double> event; // from the plug or unplug request to the event on the event connection

    void print(const char* load) const
    {
        std::printf("[ measured ] during %s, p99 (median): new client %.2f ms (%.2f), earlier client %.2f ms "
                    "(%.2f), event %.2f ms (%.2f)\n",
            load, percentile(newClient, 0.99), percentile(newClient, 0.5), percentile(earlierClient, 0.99),
            percentile(earlierClient, 0.5), percentile(event, 0.99), percentile(event, 0.5));
        std::fflush(stdout);
    }
};

class FaultServiceLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_service
            = std::make_unique<ServiceProcess>(m_runtime.folder(), std::vector<std::string> { "--connect-delay", "0" });
        ASSERT_TRUE(m_service->waitUntilReady());
        m_events = std::make_unique<ServiceClient>(m_service->port());
        m_earlier = std::make_unique<ServiceClient>(m_service->port());
        ASSERT_EQ(m_events->request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
        ASSERT_EQ(m_earlier->request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    }

    /// `rounds` samples of each wait, the load running.
    Waits sample(int rounds)
    {
        Waits waits;
        for (int round = 0; round < rounds && !HasFatalFailure(); ++round) {
            auto started = std::chrono::steady_clock::now();
            {
                ServiceClient fresh(m_service->port());
                EXPECT_TRUE(fresh.isOpen());
                EXPECT_TRUE(fresh.sendFrame(kCmdControl, kStatusRequest));
                const std::optional<FrameReassembler::Frame> status = fresh.receiveFrame();
                EXPECT_TRUE(status && textOf(*status).starts_with("{\"device\":")) << "no status for a new client";
            }
            waits.newClient.push_back(msSince(started));

            started = std::chrono::steady_clock::now();
            EXPECT_TRUE(m_earlier->sendFrame(kCmdStat, "{\"command\": \"get_realtime_stat\"}"));
            const std::optional<FrameReassembler::Frame> answer = m_earlier->receiveFrame();
            EXPECT_TRUE(answer && answer->header.cmd == kCmdStat) << "no answer on the earlier connection";
            waits.earlierClient.push_back(msSince(started));

            const bool plug = round % 2 == 1;
            started = std::chrono::steady_clock::now();
            EXPECT_TRUE(
                m_earlier->sendFrame(kCmdControl, plug ? "{\"control\":\"plug\"}" : "{\"control\":\"unplug\"}"));
            const std::optional<FrameReassembler::Frame> event = m_events->receiveFrame();
            waits.event.push_back(msSince(started));
            EXPECT_TRUE(event && textOf(*event) == (plug ? kDeviceConnectedEvent : kDeviceDisconnectedEvent))
                << "no event";
            EXPECT_TRUE(m_earlier->receiveFrame()) << "no answer to the plug request";
        }
        return waits;
    }

    void expectWithinBounds(const Waits& waits)
    {
        EXPECT_LE(percentile(waits.newClient, 0.99), kAnswerBoundMs) << "a new client waited";
        EXPECT_LE(percentile(waits.earlierClient, 0.99), kAnswerBoundMs) << "an earlier client waited";
        EXPECT_LE(percentile(waits.event, 0.99), kAnswerBoundMs) << "an event came late";
    }

    std::string log() const
    {
        std::ifstream file(m_runtime.logPath());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    TemporaryRuntime m_runtime;
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<ServiceClient> m_events; // subscribed before the load
    std::unique_ptr<ServiceClient> m_earlier; // made before the load
};

// Needs root to connect as another user; skipped otherwise.
TEST_F(FaultServiceLoad, AnotherUsersStormOfConnectionsHoldsUpNobody)
{
    const int rounds = faultCount("rounds of waits during another user's storm", 100, 1000);
    ServiceLoad storm(VEXA_TAPDECK_LOAD, ServiceLoad::strangers(m_service->port(), kStrangers));
    if (storm.outcome() == ServiceLoad::Outcome::CannotBecomeNobody)
        GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_EQ(storm.outcome(), ServiceLoad::Outcome::Running);
    const Waits waits = sample(rounds);
    const CommandResult status = runService(m_runtime.folder(), { "status" });
    storm.stop();
    waits.print("another user's storm");
    expectWithinBounds(waits);
    EXPECT_EQ(status.exitCode, 0) << "the status command failed during the storm";
    // The storm is summed up in the log rather than written line by line.
    const std::string text = log();
    EXPECT_NE(text.find("closed a connection of user 65534"), std::string::npos) << text;
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 20) << text;
}

TEST_F(FaultServiceLoad, NonReadersAndIdleClientsOfTheSameUserHoldUpNobody)
{
    const int rounds = faultCount("rounds of waits during the same user's non-readers and idle clients", 100, 1000);
    ServiceLoad load(VEXA_TAPDECK_LOAD, ServiceLoad::sameUser(m_service->port(), kNonReaders, kIdleClients));
    ASSERT_EQ(load.outcome(), ServiceLoad::Outcome::Running);
    const Waits waits = sample(rounds);
    const int64_t peakKb = m_service->peakResidentKb();
    load.stop();
    waits.print("the same user's non-readers and idle clients");
    expectWithinBounds(waits);
    std::printf("[ measured ] service peak memory %lld KiB\n", static_cast<long long>(peakKb));
    // 64 connections, each with a frame being read and its paused answers, stay far below this.
    if (!kSanitized) {
        EXPECT_LT(peakKb, 128 * 1024);
    }
}

/// The keys of a grabbed keyboard pass through the linux backend of a service in this process;
/// each press is timed from the keyboard to the virtual keyboard.
class FaultKeyboardUnderLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        std::unique_ptr<LinuxInputDevice> device = linuxBackendOnFake(m_keyboard, m_output, error);
        ASSERT_TRUE(device) << error;
        m_service = std::make_unique<ServiceInProcess>(std::move(device));
        ASSERT_EQ(m_service->error(), "");
        // A macro key makes the backend take the keyboard; every other key then passes through it.
        ServiceClient commands(m_service->port());
        const std::vector<MacroKeyRecord> keys { { 30, 'A', { { KEYSTEP_KEY_DOWN, 'B' } } } };
        ASSERT_EQ(commands.request(kKmIoConfigFilter, encodeKeyFilterPayload(keys)),
            "{\"status\":\"ok\",\"macro_keys\":1}");
        ASSERT_TRUE(m_keyboard.isGrabbed());
    }

    /// Milliseconds from each of `presses` presses on the keyboard to the press passed on.
    std::vector<double> passThrough(int presses)
    {
        std::vector<double> times;
        for (int i = 0; i < presses; ++i) {
            m_output->clear();
            const auto pressedAt = std::chrono::steady_clock::now().time_since_epoch();
            m_keyboard.tap(KEY_C);
            const std::vector<WatchedSink::Stamped> written
                = m_output->waitFor([](const std::vector<WatchedSink::Stamped>& events) {
                      return std::any_of(events.begin(), events.end(), [](const WatchedSink::Stamped& stamped) {
                          return stamped.event.code == KEY_C && stamped.event.value == 0;
                      });
                  });
            const auto press = std::find_if(written.begin(), written.end(), [](const WatchedSink::Stamped& stamped) {
                return stamped.event.type == EV_KEY && stamped.event.code == KEY_C && stamped.event.value == 1;
            });
            if (press == written.end()) {
                ADD_FAILURE() << "a press did not pass";
                break;
            }
            times.push_back(std::chrono::duration<double, std::milli>(press->at - pressedAt).count());
        }
        return times;
    }

    struct Spread {
        double median;
        double p99;
    };

    static Spread spreadOf(const std::vector<double>& times)
    {
        return { percentile(times, 0.5), percentile(times, 0.99) };
    }

    void expectNearIdle(const std::vector<double>& loaded, Spread idle, const char* load)
    {
        const Spread spread = spreadOf(loaded);
        std::printf("[ measured ] key pass-through during %s: median %.3f ms, p99 %.3f ms (idle: %.3f ms, %.3f ms)\n",
            load, spread.median, spread.p99, idle.median, idle.p99);
        std::fflush(stdout);
        EXPECT_LE(spread.median, std::max(2 * idle.median, kPassThroughMedianFloorMs))
            << "the keyboard waited during " << load;
        EXPECT_LE(spread.p99, std::max(2 * idle.p99, kPassThroughP99FloorMs)) << "the keyboard waited during " << load;
    }

    FakeKeyboard m_keyboard { "/fake/event0", "Fake full keyboard" };
    WatchedSink* m_output = nullptr;
    std::unique_ptr<ServiceInProcess> m_service;
};

TEST_F(FaultKeyboardUnderLoad, KeysPassAsFastDuringEitherLoad)
{
    const int presses = faultCount("key presses timed without and with each load", 200, 2000);
    const Spread idle = spreadOf(passThrough(presses));
    {
        ServiceLoad load(VEXA_TAPDECK_LOAD, ServiceLoad::sameUser(m_service->port(), kNonReaders, kIdleClients));
        ASSERT_EQ(load.outcome(), ServiceLoad::Outcome::Running);
        expectNearIdle(passThrough(presses), idle, "the same user's non-readers and idle clients");
    }
    ServiceLoad storm(VEXA_TAPDECK_LOAD, ServiceLoad::strangers(m_service->port(), kStrangers));
    if (storm.outcome() == ServiceLoad::Outcome::CannotBecomeNobody)
        GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_EQ(storm.outcome(), ServiceLoad::Outcome::Running);
    expectNearIdle(passThrough(presses), idle, "another user's storm");
}

} // namespace
} // namespace vexa::test
