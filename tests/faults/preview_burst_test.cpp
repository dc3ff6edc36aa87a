// SPDX-License-Identifier: GPL-3.0-or-later
// A burst of lighting previews from the window: one sending thread whatever the number, bounded
// memory, and the last preview the keyboard gets is the last one asked for.
#include "ui/main_window.h"
#include "core/config/config_model.h"
#include "faults/fault_support.h"
#include "ui/lighting_page.h"
#include "ui/main_skin.h"
#include "system/device_session.h"
#include "support/fake_service.h"
#include "core/device/lighting_requests.h"
#include "core/device/service_frame.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {
namespace {

constexpr int kPreviews = 10000;
constexpr size_t kCommands = 1;

TEST(FaultPreviewBurst, TenThousandPreviewsKeepThreadsAndMemoryBoundedAndTheLastOneWins)
{
    test::TempDir temp;
    const std::string dataFolder = temp.folder() + "Orvane Vexa/";
    std::filesystem::create_directories(dataFolder);
    test::FakeService service;
    service.answerEverything();
    const std::string statePath = temp.file("service-state");
    service.writeStateFile(statePath);

    MainWindow::Options options;
    options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
    options.dataFolder = dataFolder;
    options.startService = false;
    MainWindow window(std::move(options));
    window.initialize();
    window.show();
    ServiceConnection::StartOptions link;
    link.startPause = std::chrono::milliseconds(0);
    link.stateFilePath = statePath;
    ASSERT_TRUE(window.session().start(link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session().link().commandConnectionOpen(); }, 30000));
    // The other pages' pictures are decoded once the window shows; their memory is not the previews'.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.skin().pagePicturesFinished(); }, 60000));

    const int threadsBefore = test::threadCount();
    const int64_t residentBefore = test::residentKb();
    int mostThreads = threadsBefore;
    int64_t mostResident = residentBefore;
    ProfileData& profile = currentProfile(window.session().workingConfig());
    for (int i = 0; i < kPreviews; ++i) {
        // What a drag over the brightness slider and the preset buttons does, fast.
        profile.LedIntensity = i % 256;
        profile.ColorIndex = i % 7;
        profile.LedSpeed = 1 + i % 5;
        window.lightingPage().postPreview();
        if (i % 500 == 0) {
            QCoreApplication::processEvents();
            mostThreads = std::max(mostThreads, test::threadCount());
            mostResident = std::max(mostResident, test::residentKb());
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the requests still queued
    const std::string lastEffect = lightingEffectRequest(lightingSettingsOf(profile), Commit::No);
    const std::string lastKeys = lightingKeysRequest(lightingSettingsOf(profile));
    ASSERT_TRUE(window.session().previewWorker().waitIdle(std::chrono::seconds(60)));

    EXPECT_EQ(window.session().previewWorker().threadsStarted(), 1);
    // One sending thread; the rest of the slack is for threads of Qt and the sanitizers that may
    // come and go meanwhile. A thread per preview would show hundreds here.
    EXPECT_LE(mostThreads, threadsBefore + 4);
    if (!test::kAddressSanitized) {
        EXPECT_LT(mostResident - residentBefore, 32 * 1024);
    }
    const std::vector<std::string> effects = service.texts(kCommands, kCmdLightEffect);
    const std::vector<std::string> keys = service.texts(kCommands, kCmdLightKeys);
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back(), lastEffect);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), lastKeys);
    // Waiting previews give way to newer ones; the keyboard is not sent ten thousand of them.
    EXPECT_LT(effects.size(), static_cast<size_t>(kPreviews / 10));
}

} // namespace
} // namespace vexa
