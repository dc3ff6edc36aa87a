// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard service killed and started again many times while the user keeps changing the
// lighting and the keys in the window: the window never hangs, both connections come back within
// about a second and a half of the new service listening, and the new service's keyboard gets the
// whole state again after its CONNECTED event.
#include "ui/main_window.h"
#include "ui/window_driver.h"
#include "faults/fault_support.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "support/temp_dir.h"
#include "tapdeck/service_process.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>

namespace vexa {
namespace {

using Clock = std::chrono::steady_clock;

/// The reconnection bound; sanitizer builds get more room for their slower start of each pass.
constexpr int64_t kReconnectBoundMs = test::kSanitized ? 3000 : 1500;

/// A user action must return long before this; anything near it is a hang.
constexpr int64_t kHangMs = 5000;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(FaultServiceRestart, TheWindowSurvivesTheServiceKilledAndStartedAgainWhileTheUserWorks)
{
    test::TemporaryRuntime runtime;
    // The window's own service control and the state file path both follow this folder.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.folder()));
    test::TempDir temp;
    const std::string dataFolder = temp.folder() + "Orvane Vexa/";
    std::filesystem::create_directories(dataFolder + "Macros");
    for (const char* name : { "alpha", "bravo", "charlie" })
        test::writeFile(dataFolder + "Macros/" + name + ".ini", "[Macro]\nCount=0\n");

    auto service = std::make_unique<test::ServiceProcess>(runtime.folder());
    ASSERT_TRUE(service->waitUntilReady());

    MainWindow::Options options;
    options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
    options.dataFolder = dataFolder;
    options.startService = false; // this test starts and kills the service itself
    MainWindow window(std::move(options));
    window.initialize();
    window.show();
    ServiceConnection::StartOptions link;
    link.startPause = std::chrono::milliseconds(0);
    link.stateFilePath = runtime.stateFilePath();
    ASSERT_TRUE(window.session().start(link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session().settingsPushed(); }, 60000));

    std::set<int> macroKeys;
    std::string status;
    // True when the service's status holds every part within the deadline.
    auto serviceShows = [&](const std::vector<std::string>& parts, size_t macroKeyCount) {
        return QTest::qWaitFor(
            [&] {
                status = test::runService(runtime.folder(), { "status" }).output;
                for (const std::string& part : parts) {
                    if (status.find(part) == std::string::npos)
                        return false;
                }
                return occurrences(status, "{\"position\":") == macroKeyCount;
            },
            30000);
    };

    const int restarts = test::faultCount("kills and restarts of the service", 5, 50);
    for (int round = 1; round <= restarts; ++round) {
        SCOPED_TRACE("restart " + std::to_string(round));
        const uint32_t connectionsBefore = window.session().link().eventConnectionCount();
        ASSERT_EQ(service->stop(SIGKILL), 128 + SIGKILL);
        std::filesystem::remove(runtime.stateFilePath());

        // The user goes on while the service is away: a preset colour and a macro dropped on a key.
        const int preset = round % 7;
        const int key = 16 + (round * 7) % 60;
        Clock::time_point started = Clock::now();
        window.runCommand(window.skin().lighting.presets[static_cast<size_t>(preset)]);
        testing::dropOn(window.skin().keys.keyButtons[key], 200 + round % 3);
        macroKeys.insert(key);
        EXPECT_LT(test::elapsedMs(started), kHangMs);

        service = std::make_unique<test::ServiceProcess>(runtime.folder());
        ASSERT_TRUE(service->waitUntilReady());
        started = Clock::now();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                ServiceConnection& l = window.session().link();
                return l.eventConnectionCount() > connectionsBefore && l.eventConnectionOpen()
                    && l.commandConnectionOpen();
            },
            30000));
        EXPECT_LE(test::elapsedMs(started), kReconnectBoundMs);

        // The new keyboard gets everything: attached, the previewed colour (effect 0 at
        // brightness 255 with the preset's number) and every macro key assigned so far.
        const std::string color = "\"color\":" + std::to_string(255 + 256 * preset);
        EXPECT_TRUE(serviceShows({ "\"attached\":true", color }, macroKeys.size())) << status;
        EXPECT_TRUE(window.session().deviceConnected());

        // And the user works on with the service back.
        started = Clock::now();
        window.runCommand(window.skin().lighting.presets[static_cast<size_t>((preset + 1) % 7)]);
        EXPECT_LT(test::elapsedMs(started), kHangMs);
        window.runCommand(window.skin().lighting.presets[static_cast<size_t>(preset)]);
    }
}

} // namespace
} // namespace vexa
