// SPDX-License-Identifier: GPL-3.0-or-later
// The advanced page: the statistics button, the APM labels, the graph and the heat map, the OSD
// switch and the setting that shows the page's tab; with answers handed to the session directly,
// with the real keyboard service's answers after injected strikes, and on a virtual display.
#include "core/config/config_model.h"
#include "core/config/ini_file.h"
#include "core/config/key_codes.h"
#include "core/device/statistics_drawing.h"
#include "platform/colors.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "ui/main_window.h"
#include "ui/statistics_page.h"
#include "ui/window_driver.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_push_button.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace vexa {
namespace {

const QString kProgramFolder = QStringLiteral(VEXA_PROGRAM_DIR);
constexpr QRgb kGrey = 0xFF404040;

int positionOfVirtualKey(uint32_t virtualKey)
{
    return positionOfCode(codeOfVirtualKey(virtualKey));
}

/// A history answer with `count` groups of one second each, group i holding value(i), and the
/// given strike groups.
template <typename Value> std::string historyAnswer(int count, Value value, const std::string& strikes)
{
    std::string groups;
    for (int i = 0; i < count; ++i)
        groups += (i ? "," : "") + ("[" + std::to_string(i) + ",1," + std::to_string(value(i)) + "]");
    return "{\"apm_history\":[" + groups + "],\"strikes_of_keys\":[" + strikes + "]}";
}

class StatisticsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataFolder = temp.folder() + "Orvane Vexa/";
        QDir().mkpath(QString::fromStdString(dataFolder + "Macros"));
    }

    MainWindow& open(bool startService = false)
    {
        MainWindow::Options options;
        options.programFolder = kProgramFolder;
        options.dataFolder = dataFolder;
        options.startService = startService;
        window = std::make_unique<MainWindow>(std::move(options));
        window->initialize();
        return *window;
    }
    /// config.ini installed as on a first start, with [Setting] ShowStatistics set to `value`.
    void installConfigWith(const char* value)
    {
        std::filesystem::copy_file(kProgramFolder.toStdString() + "config.ini", dataFolder + "config.ini");
        IniFile(dataFolder + "config.ini").writeString("Setting", "ShowStatistics", value);
    }
    MainSkin& skin() { return window->skin(); }
    void press(QWidget* control) { testing::press(*window, control); }
    QString currentRate() { return skin().statistics.current->caption(); }
    QString highestRate() { return skin().statistics.highest->caption(); }
    DeviceSession& session() { return window->session(); }
    /// The page's drawing alone, on a grey frame of the window's size.
    QImage drawing()
    {
        QImage frame(window->size(), QImage::Format_RGB32);
        frame.fill(kGrey);
        window->statisticsPage().paint(frame);
        return frame;
    }
    /// A point of the key shape of position p (shapes may be rings: the first part's centre).
    QPoint insideKey(int p)
    {
        const QRegion& shape = window->skin().keys.keyRegions[static_cast<size_t>(p)];
        EXPECT_FALSE(shape.isEmpty()) << p;
        return shape.isEmpty() ? QPoint() : shape.begin()->center();
    }
    /// Whether the graph's red line crosses column x within a pixel of row y.
    static bool graphNear(const QImage& image, int x, int y)
    {
        for (int row = y - 2; row <= y + 1; ++row) {
            if (image.rect().contains(x, row) && image.pixel(x, row) == fromColorRef(0x0000FF).rgb())
                return true;
        }
        return false;
    }

    test::TempDir temp;
    std::string dataFolder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(StatisticsPageTest, TheTabStaysHiddenUnlessTheSettingAsksForIt)
{
    struct Case {
        const char* value; // nullptr: the key is absent
        bool shown;
    };
    const Case cases[] = { { nullptr, false }, { "0", false }, { "1", true } };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dataFolder + "config.ini");
        if (c.value)
            installConfigWith(c.value);
        open();
        EXPECT_EQ(!window->skin().titleBar.statisticsTab->isHidden(), c.shown) << (c.value ? c.value : "absent");
        if (c.shown) {
            press(skin().titleBar.statisticsTab);
            EXPECT_EQ(window->currentPage(), Page::Statistics);
            EXPECT_FALSE(window->skin().statistics.startStop->isHidden());
        }
        window.reset();
    }
}

TEST_F(StatisticsPageTest, TheButtonSwapsItsPicturesAndRunsTheRealtimePoll)
{
    open();
    ShapedButton* button = window->skin().statistics.startStop;
    ASSERT_NE(button, nullptr);
    session().onStatistics("{\"apm\":12}");
    ASSERT_EQ(highestRate(), QStringLiteral("12"));

    press(skin().statistics.startStop);
    EXPECT_TRUE(window->statisticsPage().isRunning());
    EXPECT_TRUE(button->pictureFile(ShapedButton::Normal).endsWith(QStringLiteral("skins/APMStop1.bmp")));
    EXPECT_TRUE(button->pictureFile(ShapedButton::Hover).endsWith(QStringLiteral("skins/APMStop2.bmp")));
    EXPECT_TRUE(button->pictureFile(ShapedButton::Pressed).endsWith(QStringLiteral("skins/APMStop2.bmp")));
    EXPECT_TRUE(button->pictureFile(ShapedButton::Disabled).endsWith(QStringLiteral("skins/APMStop1.bmp")));
    EXPECT_TRUE(session().statisticsRunning()); // the statistics poll
    EXPECT_EQ(highestRate(), QStringLiteral("0")); // a new measurement starts from 0

    press(skin().statistics.startStop);
    EXPECT_FALSE(window->statisticsPage().isRunning());
    EXPECT_TRUE(button->pictureFile(ShapedButton::Normal).endsWith(QStringLiteral("skins/APMStart1.bmp")));
    EXPECT_TRUE(button->pictureFile(ShapedButton::Hover).endsWith(QStringLiteral("skins/APMStart2.bmp")));
    EXPECT_FALSE(session().statisticsRunning());
    EXPECT_EQ(currentRate(), QStringLiteral("0"));
}

TEST_F(StatisticsPageTest, LabelsShowTheCutTextAndKeepTheHighest)
{
    open();
    session().onStatistics("{\"apm\":57}");
    EXPECT_EQ(currentRate(), QStringLiteral("57"));
    EXPECT_EQ(highestRate(), QStringLiteral("57"));
    session().onStatistics("{\"apm\":40,\"x\":1}");
    EXPECT_EQ(currentRate(), QStringLiteral("40"));
    EXPECT_EQ(highestRate(), QStringLiteral("57"));
    session().onStatistics("{\"apm\": 61}");
    EXPECT_EQ(currentRate(), QStringLiteral(" 61")); // the cut text itself, blank included
    EXPECT_EQ(highestRate(), QStringLiteral("61"));
}

TEST_F(StatisticsPageTest, GraphAndHeatMapOfAMeasurement)
{
    open();
    const int a = positionOfVirtualKey(65);
    const int b = positionOfVirtualKey(66);
    const int c = positionOfVirtualKey(67);
    const int d = positionOfVirtualKey(68);
    const int untouched = positionOfVirtualKey(90);
    ASSERT_GE(a, 0);
    ASSERT_GE(untouched, 0);

    // Nothing is drawn before a history arrives.
    EXPECT_EQ(drawing(), [&] {
        QImage grey(window->size(), QImage::Format_RGB32);
        grey.fill(kGrey);
        return grey;
    }());

    session().onStatistics(historyAnswer(
        40, [](int) { return 150; }, "[65,95],[66,5],[67,100],[68,85]"));
    ASSERT_GT(session().statistics().historySpan, 0);
    const QRect chart = window->skin().statistics.chart;
    ASSERT_FALSE(chart.isEmpty());
    const int lineY = chart.top() + chart.height() - chart.height() * 150 / 300;

    // OSD off: the graph only.
    session().workingConfig().OSDEnabled = 0;
    QImage image = drawing();
    EXPECT_TRUE(graphNear(image, chart.left() + 20, lineY));
    EXPECT_EQ(image.pixel(insideKey(a)), kGrey);

    // OSD on: every key in the colour of its count, with L = 10.
    session().workingConfig().OSDEnabled = 1;
    image = drawing();
    EXPECT_TRUE(graphNear(image, chart.left() + 20, lineY));
    EXPECT_EQ(image.pixel(insideKey(a)), fromColorRef(0x0000FF).rgb()); // 95: 9 L or more
    EXPECT_EQ(image.pixel(insideKey(b)), fromColorRef(0xFF0000).rgb()); // 5: below L
    EXPECT_EQ(image.pixel(insideKey(c)), fromColorRef(0x0000FF).rgb()); // 100
    EXPECT_EQ(image.pixel(insideKey(d)), fromColorRef(0x3300FF).rgb()); // 85: below 9 L
    EXPECT_EQ(image.pixel(insideKey(untouched)), fromColorRef(0xFF0000).rgb());
    // The outline lies on the key rectangle shrunk by 2.
    const QRect key = window->skin().positionRect(d).adjusted(2, 2, -2, -2);
    EXPECT_EQ(image.pixel(key.left(), key.center().y()), fromColorRef(0x3300FF).rgb());

    // L = 0 (at most 9 strikes): every key is red.
    session().startStatistics();
    session().onStatistics(historyAnswer(
        3, [](int) { return 10; }, "[65,9],[66,1]"));
    image = drawing();
    for (int p : { a, b, untouched })
        EXPECT_EQ(image.pixel(insideKey(p)), fromColorRef(0x0000FF).rgb()) << p;

    // The OSD switch flips the setting and its pressed state.
    SkinnedPushButton* osd = window->skin().statistics.osdSwitch;
    press(skin().statistics.osdSwitch);
    EXPECT_EQ(session().workingConfig().OSDEnabled, 0);
    EXPECT_FALSE(osd->isChecked());
    EXPECT_EQ(drawing().pixel(insideKey(a)), kGrey);
    press(skin().statistics.osdSwitch);
    EXPECT_EQ(session().workingConfig().OSDEnabled, 1);
    EXPECT_TRUE(osd->isChecked());

    // A history whose span is 0 draws nothing at all.
    session().startStatistics();
    session().onStatistics("{\"apm_history\":[[0,0,150],[0,0,150]],\"strikes_of_keys\":[[65,50]]}");
    EXPECT_EQ(session().statistics().historySpan, 0);
    EXPECT_EQ(drawing().pixel(insideKey(a)), kGrey);
    session().stopStatistics();
}

TEST_F(StatisticsPageTest, TheGraphShowsTheNewest627Values)
{
    open();
    session().workingConfig().OSDEnabled = 0;
    // 700 groups: the first 73 are 0, the newest 627 reach the top.
    session().onStatistics(historyAnswer(
        700, [](int i) { return i < 73 ? 0 : 300; }, "[65,1]"));
    const ApmStatistics& s = session().statistics();
    EXPECT_EQ(s.apmHistory.front(), 300);
    EXPECT_EQ(s.apmHistory.back(), 300);
    const QRect chart = window->skin().statistics.chart;
    const QImage image = drawing();
    EXPECT_TRUE(graphNear(image, chart.left() + 1, chart.top()));
    EXPECT_FALSE(graphNear(image, chart.left() + 1, chart.top() + chart.height()));
    // Points lie 2 pixels apart and stop before the chart's right edge.
    const size_t points
        = apmGraphPoints({ chart.left(), chart.top(), chart.left() + chart.width(), chart.top() + chart.height() }, s)
              .size();
    EXPECT_EQ(points, static_cast<size_t>(std::min(kApmHistorySize, (chart.width() + 1) / 2)));
}

TEST_F(StatisticsPageTest, AGraphAboveTheChartsTopStaysInsideTheChart)
{
    open();
    session().workingConfig().OSDEnabled = 0;
    // Fast typing: every other second far above the 300 the chart is high.
    session().onStatistics(historyAnswer(
        40, [](int i) { return i % 2 ? 0 : 3000; }, "[65,1]"));
    const QRect chart = window->skin().statistics.chart;
    const QImage image = drawing();
    EXPECT_TRUE(graphNear(image, chart.left() + 2, chart.top()));
    EXPECT_TRUE(graphNear(image, chart.left() + 2, chart.top() + chart.height()));
    for (int y = 0; y < chart.top() - 1; ++y) {
        for (int x = chart.left(); x < chart.left() + 80; ++x)
            ASSERT_EQ(image.pixel(x, y), kGrey) << "the graph is drawn at " << x << "," << y;
    }
}

QString serviceExecutable()
{
    return kProgramFolder + QStringLiteral("vexa-tapdeck-service");
}

TEST_F(StatisticsPageTest, AMeasurementOfStrikesFromTheRealService)
{
    open(true);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().settingsPushed(); }, 60000));
    session().workingConfig().OSDEnabled = 1;
    press(skin().titleBar.statisticsTab);

    const auto started = std::chrono::steady_clock::now();
    press(skin().statistics.startStop);
    ASSERT_TRUE(session().statisticsRunning());
    // The service answers one connection's requests in order: once a realtime answer is back, the
    // measurement has started and counts the strikes injected from here on.
    QSignalSpy answers(&session(), &DeviceSession::statisticsChanged);
    session().requestRealtime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.count() > 0; }, 30000));
    ASSERT_EQ(QProcess::execute(
                  serviceExecutable(), { QStringLiteral("strike"), QStringLiteral("65"), QStringLiteral("30") }),
        0);
    ASSERT_EQ(
        QProcess::execute(serviceExecutable(), { QStringLiteral("strike"), QStringLiteral("66"), QStringLiteral("2") }),
        0);
    // The statistics poll asks every 3 seconds; the labels follow the service's answer, which within the
    // first minute is the 32 strikes per minute of the whole seconds measured so far.
    const auto showsTheRateOf32Strikes = [&] {
        const int shown = currentRate().toInt();
        const auto measured = std::chrono::steady_clock::now() - started;
        const int64_t longest = std::chrono::duration_cast<std::chrono::seconds>(measured).count() + 2;
        for (int64_t seconds = 1; seconds <= longest; ++seconds) {
            if (shown == 32 * 60 / seconds)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(showsTheRateOf32Strikes, 30000)) << currentRate().toStdString();
    const QString highest = highestRate();
    EXPECT_GE(highest.toInt(), currentRate().toInt());

    press(skin().statistics.startStop);
    EXPECT_EQ(currentRate(), QStringLiteral("0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().statistics().historySpan > 0; }, 30000));
    const ApmStatistics& s = session().statistics();
    const int a = positionOfVirtualKey(65);
    const int b = positionOfVirtualKey(66);
    EXPECT_EQ(s.strikes[static_cast<size_t>(a)], 30);
    EXPECT_EQ(s.strikes[static_cast<size_t>(b)], 2);
    EXPECT_EQ(s.maxStrikes, 30);
    // Every strike lies in some group of the history (each group's strikes per minute).
    int64_t historySum = 0;
    for (int32_t value : s.apmHistory)
        historySum += value;
    EXPECT_GE(historySum, 32);
    EXPECT_EQ(highestRate(), highest);

    // The window itself draws the measurement on the advanced page.
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixel(insideKey(a)), fromColorRef(0x0000FF).rgb()); // 30 of 30, L = 3
    EXPECT_EQ(shot.pixel(insideKey(b)), fromColorRef(0xFF0000).rgb()); // 2: below L

    window.reset(); // detaches and stops the service
}

// The screenshot: this test binary runs itself on a virtual display with the real window system,
// where the child shows the advanced page with a measurement and photographs it from the server.

constexpr const char* kShotEnvironment = "VEXA_STATISTICS_SHOT";

TEST_F(StatisticsPageTest, ScreenshotChild)
{
    const QByteArray out = qgetenv(kShotEnvironment);
    if (out.isEmpty())
        GTEST_SKIP() << "run by ScreenshotOnAVirtualDisplay";
    installConfigWith("1");
    open();
    session().workingConfig().OSDEnabled = 1;
    press(skin().titleBar.statisticsTab);
    session().onStatistics(historyAnswer(
        300, [](int) { return 150; }, "[65,100],[66,5]"));
    window->move(0, 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
    window->repaint();
    QImage shot;
    // The server shows the window once its first paint has gone through; poll for it.
    const int a = positionOfVirtualKey(65);
    const QPoint probe = insideKey(a);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = window->screen()->grabWindow(window->winId()).toImage();
            return !shot.isNull() && shot.rect().contains(probe) && shot.pixel(probe) == fromColorRef(0x0000FF).rgb();
        },
        20000));
    ASSERT_TRUE(shot.save(QString::fromUtf8(out), "PNG"));
}

TEST_F(StatisticsPageTest, ScreenshotOnAVirtualDisplay)
{
    if (!qgetenv(kShotEnvironment).isEmpty())
        GTEST_SKIP() << "the child itself";
    test::VirtualDisplay display;
    if (display.name().empty())
        GTEST_SKIP() << "Xvfb is not available";
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/statistics_page.png");
    QFile::remove(path);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.name()));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QString::fromLatin1(kShotEnvironment), path);
    // With the real window system Qt loads the desktop bus library, which keeps an allocation to
    // the end of the process; the leak checker of sanitizer builds is told about that one library.
    const std::string suppressions = temp.file("lsan.supp");
    test::writeFile(suppressions, "leak:libdbus-1.so\n");
    QString lsan = environment.value(QStringLiteral("LSAN_OPTIONS"));
    lsan += (lsan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("suppressions=")
        + QString::fromStdString(suppressions);
    environment.insert(QStringLiteral("LSAN_OPTIONS"), lsan);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=StatisticsPageTest.ScreenshotChild") });
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QStringLiteral("[       OK ] StatisticsPageTest.ScreenshotChild")))
        << output.toStdString();

    // The photograph shows the page's measurement: its keys in their heat colours and the graph.
    const QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    open(); // the same skin gives the same places
    EXPECT_EQ(shot.size(), window->size());
    EXPECT_EQ(shot.pixel(insideKey(positionOfVirtualKey(65))), fromColorRef(0x0000FF).rgb());
    EXPECT_EQ(shot.pixel(insideKey(positionOfVirtualKey(66))), fromColorRef(0xFF0000).rgb());
    EXPECT_EQ(shot.pixel(insideKey(positionOfVirtualKey(90))), fromColorRef(0xFF0000).rgb());
    const QRect chart = window->skin().statistics.chart;
    EXPECT_TRUE(graphNear(shot, chart.left() + 40, chart.top() + chart.height() - chart.height() / 2));
}

} // namespace
} // namespace vexa
