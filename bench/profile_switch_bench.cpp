// SPDX-License-Identifier: GPL-3.0-or-later
// The switch of the keyboard's profile when another application comes to the front: from the
// moment the desktop reports the new active window to the last frame sent to the running
// keyboard service (the profile made current in both copies, its lighting sent, its keys
// compiled, config.ini saved and the key frame sent), against the push of the same profile
// alone. A second line holds the switch against its budget of 100 ms. The same is measured with
// a real Wayland compositor (headless sway) telling the window in front through its window list:
// from the focus command to the last frame sent.
#include "core/config/config_store.h"
#include "core/config/ini_file.h"
#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_file.h"
#include "platform/wlroots_focus_source.h"
#include "support/headless_compositor.h"
#include "support/ratio_report.h"
#include "support/running_service.h"
#include "system/device_session.h"
#include "ui/profile_follower.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace vexa;
namespace test = vexa::test;
using bench::RunningService;
using bench::waitFor;

constexpr int kMacroKeys = 20;
constexpr int kMacroSteps = 60;

/// A data folder whose profile 2 is bound to "game" and plays a macro on 20 keys; profile 1 has
/// another effect and no macro keys.
struct Fixture {
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
        folder = std::string(mkdtemp(pattern.data())) + "/";
        dataFolder = folder + "data/";
        std::filesystem::create_directories(dataFolder + "Macros");
        std::filesystem::create_directories(folder + "runtime");
        IniFile ini(ConfigFilePath(dataFolder));
        IniWriteBatch batch(ini);
        ini.writeInt("Setting", "Profile", 0);
        ini.writeInt("GROUP0", "LedStyle", 4);
        ini.writeInt("GROUP1", "LedStyle", 6);
        ini.WriteString("GROUP1", "App", "game");
        for (int k = 0; k < kMacroKeys; ++k) {
            CurrentMacro macro;
            macro.name = "macro" + std::to_string(k);
            for (int s = 0; s < kMacroSteps; ++s)
                macro.events[static_cast<size_t>(s)] = s % 3 == 2
                    ? MacroEvent { 10 + s, MACRO_DELAY_CODE }
                    : MacroEvent { s % 3 == 0 ? 1 : 0, codeOfVirtualKey(0x41 + static_cast<uint32_t>(s / 3 % 26)) };
            macro.count = kMacroSteps;
            WriteMacroFile(dataFolder + "Macros/" + macro.name + ".ini", macro);
            ini.writeInt("GROUP1", "ButtonFunc" + std::to_string(k + 1), BUTTONFUNC_MACRO);
            ini.WriteString("GROUP1", "MacroName" + std::to_string(k + 1), macro.name);
        }
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string dataFolder;
};

/// A session loaded as the program loads it at start-up, connected to the service.
bool startSession(DeviceSession& session, const Fixture& fixture, const RunningService& service)
{
    ConfigData& applied = session.appliedConfig();
    setInitialValues(applied);
    LoadConfig(ConfigFilePath(fixture.dataFolder), applied);
    session.workingConfig() = applied;
    validateConfig(session.workingConfig());
    applied = session.workingConfig();
    return session.start(service.connectionOptions()) && waitFor([&] { return session.settingsPushed(); });
}

ActiveWindow windowOf(const char* application)
{
    ActiveWindow window;
    window.present = true;
    window.identities = { application };
    return window;
}

void BM_SwitchOnFocusChange(benchmark::State& state)
{
    Fixture fixture;
    RunningService service(fixture.folder + "runtime");
    DeviceSession session(fixture.dataFolder, nullptr);
    if (!startSession(session, fixture, service)) {
        state.SkipWithError("the keyboard service did not take the first push");
        return;
    }
    ProfileFollower follower(session, fixture.dataFolder, [] { return SwitchBlocker::None; });
    follower.start();
    const ActiveWindow game = windowOf("Game");
    const ActiveWindow editor = windowOf("editor");
    bool toGame = true;
    for (auto _ : state) {
        follower.onActiveWindow(toGame ? game : editor);
        toGame = !toGame;
        state.PauseTiming();
        QCoreApplication::processEvents(); // the answers are handled between switches
        state.ResumeTiming();
    }
    if (session.workingConfig().Profile != (toGame ? 0 : 1))
        state.SkipWithError("the profile did not follow the window");
    session.shutdown();
}
BENCHMARK(BM_SwitchOnFocusChange)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_PushProfileAlone(benchmark::State& state)
{
    Fixture fixture;
    RunningService service(fixture.folder + "runtime");
    DeviceSession session(fixture.dataFolder, nullptr);
    if (!startSession(session, fixture, service)) {
        state.SkipWithError("the keyboard service did not take the first push");
        return;
    }
    // Both profiles in memory already, as after their first switch.
    ProfileFollower follower(session, fixture.dataFolder, [] { return SwitchBlocker::None; });
    follower.start();
    follower.onActiveWindow(windowOf("game"));
    follower.onActiveWindow(windowOf("editor"));
    int profile = 1;
    for (auto _ : state) {
        session.workingConfig().Profile = profile;
        session.appliedConfig().Profile = profile;
        session.pushSwitchedProfile();
        profile = 1 - profile;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    session.shutdown();
}
BENCHMARK(BM_PushProfileAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

/// The same switch with sway telling the window in front: from `swaymsg focus` (its process start
/// included) to the last frame of the new profile sent.
void BM_SwitchOnSwayFocusChange(benchmark::State& state)
{
    test::HeadlessCompositor sway(test::HeadlessCompositor::Kind::Sway);
    if (!sway.start()) {
        state.SkipWithError(("sway cannot run here: " + sway.why()).c_str());
        return;
    }
    for (const char* appId : { "game", "editor" })
        sway.startClient(QStringLiteral(VEXA_NAMED_WINDOW), { QString::fromLatin1(appId), QString::fromLatin1(appId) });
    if (!waitFor([&] {
            const std::string tree = sway.swaymsg("-t get_tree");
            return tree.find("\"game\"") != std::string::npos && tree.find("\"editor\"") != std::string::npos;
        })) {
        state.SkipWithError("the two windows did not show on sway");
        return;
    }
    Fixture fixture;
    RunningService service(fixture.folder + "runtime");
    DeviceSession session(fixture.dataFolder, nullptr);
    if (!startSession(session, fixture, service)) {
        state.SkipWithError("the keyboard service did not take the first push");
        return;
    }
    for (const auto& [name, value] : sway.clientEnvironment())
        qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
    std::unique_ptr<WlrootsFocusSource> focus = WlrootsFocusSource::connect();
    if (!focus) {
        state.SkipWithError("sway offers no window list");
        return;
    }
    ProfileFollower follower(session, fixture.dataFolder, [] { return SwitchBlocker::None; });
    follower.start();
    QObject::connect(focus.get(), &FocusSource::activeWindowChanged, &follower, &ProfileFollower::onActiveWindow);
    int switches = 0;
    QObject::connect(&follower, &ProfileFollower::profileChanged, [&] { ++switches; });
    // The editor in front first (profile 1 current), so that each focus command changes the front.
    sway.swaymsg("'[app_id=editor] focus'");
    if (!waitFor([&] {
            const ActiveWindow& front = focus->activeWindow();
            return !front.identities.empty() && front.identities.front() == "editor";
        })) {
        state.SkipWithError("sway did not bring the editor to the front");
        return;
    }
    bool toGame = true;
    for (auto _ : state) {
        const int before = switches;
        sway.swaymsg(std::string("'[app_id=") + (toGame ? "game" : "editor") + "] focus'");
        if (!waitFor([&] { return switches > before; }, 5000)) {
            state.SkipWithError(("the profile did not follow sway's focus after " + std::to_string(switches)
                + " switches; profile " + std::to_string(session.workingConfig().Profile))
                                    .c_str());
            break;
        }
        toGame = !toGame;
    }
    session.shutdown();
}
BENCHMARK(BM_SwitchOnSwayFocusChange)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

/// The budget a switch has: 100 ms from the focus change.
void BM_SwitchBudget(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(0.100);
}
BENCHMARK(BM_SwitchBudget)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return vexa::bench::runAndPrintRatios(argc, argv,
        { { "profile switch on focus change, vs push", "BM_SwitchOnFocusChange/min_time:1.000/real_time",
              "BM_PushProfileAlone/min_time:1.000/real_time", 1.5 },
            { "profile switch on focus change, vs 100 ms", "BM_SwitchOnFocusChange/min_time:1.000/real_time",
                "BM_SwitchBudget/iterations:1/manual_time", 1.0 },
            { "profile switch on sway's focus change, vs push", "BM_SwitchOnSwayFocusChange/min_time:1.000/real_time",
                "BM_PushProfileAlone/min_time:1.000/real_time", 8.0 },
            { "profile switch on sway's focus change, vs 100 ms", "BM_SwitchOnSwayFocusChange/min_time:1.000/real_time",
                "BM_SwitchBudget/iterations:1/manual_time", 1.0 } });
}
