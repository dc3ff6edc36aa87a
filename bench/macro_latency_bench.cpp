// SPDX-License-Identifier: GPL-3.0-or-later
// From a key event read to the first event of its macro written, in the keyboard service's
// linux backend (key routing and macro player), with the keyboard and the virtual keyboard
// replaced by pipes. The floor reads one event and writes it on unchanged, as the backend does
// for a plain key while it holds the keyboard.
#include "key_event_router.h"
#include "macro_player.h"
#include "support/ratio_report.h"

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

namespace {

/// A pipe whose both ends the benchmark holds.
struct Pipe {
    Pipe()
    {
        if (pipe2(fds, O_CLOEXEC) != 0)
            fds[0] = fds[1] = -1;
    }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    void write(const input_event& event) const { [[maybe_unused]] ssize_t n = ::write(fds[1], &event, sizeof event); }
    /// Reads whatever else is waiting, without waiting for more.
    void drain() const
    {
        pollfd waiting { fds[0], POLLIN, 0 };
        while (::poll(&waiting, 1, 0) > 0)
            read();
    }
    input_event read() const
    {
        input_event event {};
        [[maybe_unused]] ssize_t n = ::read(fds[0], &event, sizeof event);
        return event;
    }

    int fds[2];
};

/// The virtual devices as a pipe: every event written to them goes into it.
class PipeSink : public vexa::InputSink {
public:
    explicit PipeSink(const Pipe& pipe)
        : m_pipe(pipe)
    {
    }
    void writeKey(uint16_t code, int value) override { m_pipe.write(event(EV_KEY, code, value)); }
    void writeButton(uint16_t code, int value) override { m_pipe.write(event(EV_KEY, code, value)); }
    void writeOther(uint16_t type, uint16_t code, int value) override { m_pipe.write(event(type, code, value)); }

    static input_event event(uint16_t type, uint16_t code, int value)
    {
        input_event event {};
        event.type = type;
        event.code = code;
        event.value = value;
        return event;
    }

private:
    const Pipe& m_pipe;
};

void BM_FloorPassThrough(benchmark::State& state)
{
    Pipe keyboard;
    Pipe output;
    PipeSink sink(output);
    for (auto _ : state) {
        keyboard.write(PipeSink::event(EV_KEY, KEY_C, 1));
        const input_event event = keyboard.read();
        sink.writeOther(event.type, event.code, event.value);
        benchmark::DoNotOptimize(output.read());
    }
}
BENCHMARK(BM_FloorPassThrough)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MacroKeyToFirstStep(benchmark::State& state)
{
    Pipe keyboard;
    Pipe output;
    PipeSink sink(output);
    vexa::MacroPlayer player(sink);
    vexa::KeyEventRouter router(sink, player);
    // 'A' plays B down; the macro ends with that step (the player then lets B go), so every press
    // plays it again.
    player.setMacroKeys({ { 0, 'A', { { 1, 'B' } } } });
    router.setHolding(true);
    vexa::MacroPlayer::Time now {};
    for (auto _ : state) {
        keyboard.write(PipeSink::event(EV_KEY, KEY_A, 1));
        const input_event event = keyboard.read();
        now += std::chrono::milliseconds(1);
        router.route(event.type, event.code, event.value, now);
        benchmark::DoNotOptimize(output.read());
        output.drain(); // the release that ends the macro
    }
    if (router.macroPlays() != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a press did not play its macro");
}
BENCHMARK(BM_MacroKeyToFirstStep)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return vexa::bench::runAndPrintRatios(argc, argv,
        { { "macro key to first step / pass-through", "BM_MacroKeyToFirstStep/repeats:5_median",
            "BM_FloorPassThrough/repeats:5_median", 2.0 } });
}
