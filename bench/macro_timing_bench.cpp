// How late the keyboard service plays the steps of a macro: a macro of 1000 steps with delays
// of 1 to 50 ms, played by the linux backend (its own thread, a timer on the steady clock's
// absolute time) into a sink that stamps each event, with the service's loop in this process.
// Each step's lateness is its stamp against its due time (the macro's start plus the delays
// before it); the median and the 99th percentile are held against 1 ms, without load,
// during another user's storm of connections (as root only) and during the same user's
// clients that never read or never speak.

#include "core/device/key_filter_payload.h"
#include "support/loopback_client.h"
#include "support/ratio_report.h"
#include "tapdeck/service_in_process.h"
#include "tapdeck/service_load.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

using vexa::test::ServiceLoad;
using vexa::test::WatchedSink;
using vexa::test::WrittenEvent;

constexpr int kSteps = 1000;
constexpr int kStrangers = 5000;
constexpr int kNonReaders = 60;
constexpr int kIdleClients = 70;

/// Key down, a delay, key up, over and over (the next key goes down with the release): 1000
/// steps, 333 delays from 1 to 50 ms spread over the range.
std::vector<vexa::KeyInfoStep> timedSteps()
{
    std::vector<vexa::KeyInfoStep> steps;
    for (int i = 0; steps.size() < kSteps; ++i) {
        const uint32_t key = 'B' + static_cast<uint32_t>(i % 20);
        steps.push_back({ vexa::KEYSTEP_KEY_DOWN, key });
        if (steps.size() < kSteps)
            steps.push_back({ vexa::KEYSTEP_DELAY, 1 + static_cast<uint32_t>(i * 37 % 50) });
        if (steps.size() < kSteps)
            steps.push_back({ vexa::KEYSTEP_KEY_UP, key });
    }
    return steps;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values.empty() ? 0 : values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

/// A lateness as a benchmark's time: a step on time shows as 1 ns, never as nothing.
double asSeconds(double milliseconds)
{
    return std::max(milliseconds, 1e-6) / 1000;
}

struct Lateness {
    double medianMs = 0;
    double p99Ms = 0;
};

/// The service with the linux backend on a pipe keyboard, the macro on 'A'.
class PlayingService {
public:
    PlayingService()
    {
        std::string error;
        std::unique_ptr<vexa::LinuxInputDevice> device = vexa::test::linuxBackendOnFake(m_keyboard, m_sink, error);
        if (!device)
            return;
        m_service = std::make_unique<vexa::test::ServiceInProcess>(std::move(device));
        const int commands = vexa::bench::connectTo(m_service->port());
        const std::vector<vexa::MacroKeyRecord> keys { { 30, 'A', timedSteps() } };
        vexa::FrameReassembler input;
        vexa::FrameReassembler::Frame answer;
        m_ready = vexa::bench::sendAll(
                      commands, vexa::encodeFrame(vexa::kKmIoConfigFilter, vexa::encodeKeyFilterPayload(keys)))
            && vexa::bench::receiveFrame(commands, input, answer) && m_keyboard.isGrabbed();
        close(commands);
    }
    bool isReady() const { return m_ready; }
    int port() const { return m_service->port(); }

    /// Plays the macro once; the lateness of its steps, or nothing when not all were written.
    std::optional<Lateness> play()
    {
        m_sink->clear();
        m_keyboard.tap(KEY_A);
        const std::vector<vexa::KeyInfoStep> steps = timedSteps();
        const size_t keySteps = static_cast<size_t>(std::count_if(steps.begin(), steps.end(),
            [](const vexa::KeyInfoStep& step) { return step.type != vexa::KEYSTEP_DELAY; }));
        // The steps' events, without the reports of the macro key's own press that pass through.
        std::vector<WatchedSink::Stamped> written;
        for (const WatchedSink::Stamped& stamped : m_sink->waitForCount(WrittenEvent::Keyboard, keySteps, 60000)) {
            if (stamped.event.device == WrittenEvent::Keyboard)
                written.push_back(stamped);
        }
        if (written.size() < keySteps)
            return std::nullopt;
        // Each step's time less the delays before it is when the macro started, were the step
        // on time; the earliest of these stands for the start (no step comes early), so a step
        // that came late does not make the others look early.
        std::vector<std::chrono::nanoseconds> impliedStarts;
        std::chrono::nanoseconds delays {};
        size_t event = 0;
        for (const vexa::KeyInfoStep& step : steps) {
            if (step.type == vexa::KEYSTEP_DELAY)
                delays += std::chrono::milliseconds(step.value);
            else
                impliedStarts.push_back(written[event++].at - delays);
        }
        const std::chrono::nanoseconds start = *std::min_element(impliedStarts.begin(), impliedStarts.end());
        std::vector<double> late;
        for (const std::chrono::nanoseconds implied : impliedStarts)
            late.push_back(std::chrono::duration<double, std::milli>(implied - start).count());
        return Lateness { percentile(late, 0.5), percentile(late, 0.99) };
    }

private:
    vexa::test::FakeKeyboard m_keyboard { "/fake/event0", "Fake full keyboard" };
    WatchedSink* m_sink = nullptr;
    std::unique_ptr<vexa::test::ServiceInProcess> m_service;
    bool m_ready = false;
};

PlayingService& service()
{
    static PlayingService playing;
    return playing;
}

enum class Load { None, Strangers, SameUser };

/// The lateness under each load, measured once by its first benchmark.
std::map<Load, Lateness>& measured()
{
    static std::map<Load, Lateness> figures;
    return figures;
}

void BM_MacroStepLatenessP99(benchmark::State& state, Load load)
{
    if (!service().isReady()) {
        state.SkipWithError("the service with the linux backend on a pipe keyboard did not start");
        return;
    }
    std::unique_ptr<ServiceLoad> running;
    if (load == Load::Strangers)
        running
            = std::make_unique<ServiceLoad>(VEXA_TAPDECK_LOAD, ServiceLoad::strangers(service().port(), kStrangers));
    if (load == Load::SameUser)
        running = std::make_unique<ServiceLoad>(
            VEXA_TAPDECK_LOAD, ServiceLoad::sameUser(service().port(), kNonReaders, kIdleClients));
    if (running && running->outcome() != ServiceLoad::Outcome::Running) {
        state.SkipWithError("the load did not start");
        return;
    }
    for (auto _ : state) {
        const std::optional<Lateness> lateness = service().play();
        if (!lateness) {
            state.SkipWithError("the macro did not play whole");
            return;
        }
        measured()[load] = *lateness;
        state.SetIterationTime(asSeconds(lateness->p99Ms));
    }
}

void BM_MacroStepLatenessMedian(benchmark::State& state, Load load)
{
    for (auto _ : state)
        state.SetIterationTime(asSeconds(measured()[load].medianMs));
}

/// The time a step may come late: 1 ms.
void BM_LatenessBudget(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(0.001);
}

void registerFor(const char* name, Load load)
{
    benchmark::RegisterBenchmark(
        (std::string("BM_MacroStepLatenessP99/") + name).c_str(), BM_MacroStepLatenessP99, load)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        (std::string("BM_MacroStepLatenessMedian/") + name).c_str(), BM_MacroStepLatenessMedian, load)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("BM_LatenessBudget", BM_LatenessBudget)->UseManualTime()->Iterations(1);
    const bool asAnother = ServiceLoad::canActAsAnotherUser(); // for another user's storm
    registerFor("idle", Load::None);
    if (asAnother)
        registerFor("strangers", Load::Strangers);
    registerFor("same_user", Load::SameUser);
    const std::string budget = "BM_LatenessBudget/iterations:1/manual_time";
    std::vector<vexa::bench::Ratio> ratios;
    auto rows = [&](const char* name, const std::string& what) {
        const std::string suffix = std::string("/") + name + "/iterations:1/manual_time";
        ratios.push_back(
            { "macro step lateness p99, " + what + " / 1 ms", "BM_MacroStepLatenessP99" + suffix, budget, 1.0 });
        ratios.push_back(
            { "macro step lateness median, " + what + " / 1 ms", "BM_MacroStepLatenessMedian" + suffix, budget, 0 });
    };
    rows("idle", "idle");
    if (asAnother)
        rows("strangers", "other user's storm");
    rows("same_user", "same user's non-readers");
    return vexa::bench::runAndPrintRatios(argc, argv, ratios);
}
