// The main window with the real keyboard service on loopback: the window starts the bundled
// service itself, and the service's own status shows what reached the keyboard.
#include "app/cdt_cfg_dlg.h"
#include "app/config_model.h"
#include "platform/window_messages.h"
#include "service/device_session.h"
#include "skin/main_skin.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {
namespace {

QString serviceStatus()
{
    QProcess status;
    status.start(QStringLiteral(VEXA_PROGRAM_DIR "vexa-tapdeck-service"), { QStringLiteral("status") });
    if (!status.waitForFinished(30000))
        return {};
    return QString::fromUtf8(status.readAllStandardOutput());
}

TEST(ServiceWindowTest, TheWindowStartsTheServiceAndADropReachesTheKeyboard)
{
    test::TempDir temp;
    const std::string dataFolder = temp.folder() + "Orvane Vexa/";
    std::filesystem::create_directories(dataFolder + "Macros");
    for (const char* name : { "alpha", "bravo", "charlie" })
        test::writeFile(dataFolder + "Macros/" + name + ".ini", "[Macro]\nCount=0\n");

    CDTCfgDlg::Options options;
    options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
    options.dataFolder = dataFolder;
    auto window = std::make_unique<CDTCfgDlg>(std::move(options));
    window->OnInitDialog();
    window->show();
    // The window does not wait for the service: it is usable before the link runs.
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->session().settingsPushed(); }, 60000));

    window->handleMessage({ WM_DROP_VALUE, 202, 16 });
    QString status;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            status = serviceStatus();
            return status.contains(QStringLiteral("\"macro_keys\":[{"));
        },
        30000))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\"attached\":true"))) << status.toStdString();

    // A preset colour is previewed at once: effect 0 (mode 3) with brightness 255 and preset 4.
    window->OnCommand(window->skin().control(SkinFile::Color, 5 + 4));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            status = serviceStatus();
            return status.contains(QStringLiteral("\"color\":1279"));
        },
        30000))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\"mode\":3"))) << status.toStdString();

    window.reset(); // detaches and stops the service
    EXPECT_TRUE(QTest::qWaitFor([] { return serviceStatus().isEmpty(); }, 30000));
}

} // namespace
} // namespace vexa
