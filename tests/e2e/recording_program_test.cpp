// The whole program on a virtual display, driven like a user with xdotool: a macro is recorded
// from real X input through the hook library, lands in its file, and reaches the keyboard service
// once its name is dragged onto a key.
#include "app/config_model.h"
#include "app/ini_file.h"
#include "app/key_codes.h"
#include "macros/macro_file.h"
#include "skin/skin_files.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

namespace vexa {
namespace {

const std::string kProgramFolder = VEXA_PROGRAM_DIR;

/// One xdotool command on `display`; its standard output.
std::string xdotool(const std::string& display, const std::string& arguments)
{
    const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

/// A control's rectangle in window coordinates, from the skin the program draws.
QRect skinRect(const char* file, const char* section, int key)
{
    const SkinEntry e = ParseSkinEntry(ReadSkinValue(kProgramFolder + "skins/" + file, section, std::to_string(key)));
    return QRect(QPoint(e.left, e.top), QPoint(e.right - 1, e.bottom - 1));
}

QString serviceStatus(const QProcessEnvironment& environment)
{
    QProcess status;
    status.setProcessEnvironment(environment);
    status.start(QString::fromStdString(kProgramFolder + "vexa-tapdeck-service"), { QStringLiteral("status") });
    if (!status.waitForFinished(30000))
        return {};
    return QString::fromUtf8(status.readAllStandardOutput());
}

class RecordingProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::canTypeOnVirtualDisplay())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        runtime = temp.folder() + "run/";
        dataFolder = temp.folder() + "config/Orvane Vexa/";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(dataFolder + "Macros");
        test::writeFile(dataFolder + "Macros/demo.ini", "[Setting]\r\nCount=0\r\n");

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.name()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(temp.folder() + "config/"));
        environment.insert(QStringLiteral("VEXA_HOOK_SOURCE"), QStringLiteral("x11"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(60000))
                program.kill();
        }
    }

    /// The window's top-left corner on the screen once it shows; empty when it never does.
    std::optional<QPoint> waitForWindow()
    {
        std::optional<QPoint> corner;
        const bool shown = QTest::qWaitFor(
            [&] {
                const std::string ids = xdotool(display.name(), "search --onlyvisible --name '^Vexa_Driver_Config$'");
                if (ids.empty())
                    return false;
                const std::string id = ids.substr(0, ids.find('\n'));
                const std::string shell = xdotool(display.name(), "getwindowgeometry --shell " + id);
                std::smatch x, y;
                static const std::regex xLine("X=(-?[0-9]+)"), yLine("Y=(-?[0-9]+)");
                if (!std::regex_search(shell, x, xLine) || !std::regex_search(shell, y, yLine))
                    return false;
                corner = QPoint(std::stoi(x[1].str()), std::stoi(y[1].str()));
                return true;
            },
            60000);
        return shown ? corner : std::nullopt;
    }

    /// Saves the screen beside the test binary, so that a failure can be seen.
    std::string saveScreen(const std::string& name)
    {
        const std::string file = std::filesystem::current_path().string() + "/" + name + ".png";
        test::runOnDisplay(display.name(), "import -window root '" + file + "'");
        return "screen saved to " + file;
    }

    /// Whether the program still runs, and what it wrote, for a failure message.
    std::string programState()
    {
        std::string state = program.state() == QProcess::NotRunning
            ? "the program ended with exit code " + std::to_string(program.exitCode())
            : "the program runs";
        return state + ", its output: " + program.readAll().right(2000).toStdString();
    }

    void moveTo(QPoint windowPoint)
    {
        const QPoint p = *window + windowPoint;
        xdotool(display.name(), "mousemove --sync " + std::to_string(p.x()) + " " + std::to_string(p.y()));
    }
    void clickAt(QPoint windowPoint)
    {
        moveTo(windowPoint);
        xdotool(display.name(), "click 1");
    }

    test::VirtualDisplay display;
    test::TempDir temp;
    std::string runtime;
    std::string dataFolder;
    QProcessEnvironment environment;
    QProcess program;
    std::optional<QPoint> window;
};

TEST_F(RecordingProgramTest, TypedKeysAndAClickAreRecordedSavedAndReachTheServiceOnAKey)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromStdString(kProgramFolder + "vexa-config"), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << "the window never showed; " << programState() << "; "
                                    << saveScreen("window_not_shown");
    // The program's link runs once the service holds the lighting it pushes after connecting, and
    // the keyboard is attached to the service.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString status = serviceStatus(environment);
            return status.contains(QStringLiteral("\"attached\":true"))
                && status.contains(QStringLiteral("\"effect\":{"));
        },
        60000));

    const QRect nameList = skinRect("skin_macro.ini", "MACRODISPLAY", 1);
    const QPoint firstRow(nameList.left() + 20, nameList.top() + 7);
    const QPoint record = skinRect("skin_macro.ini", "BUTTONPOS", 15).center();

    clickAt(firstRow); // "demo" becomes the current macro
    clickAt(record);
    // Recording has started when the keyboard service was told to let go of the keyboard; the
    // hooks listen from then on.
    const auto attached = [&](bool expected) {
        const QString field = expected ? QStringLiteral("\"attached\":true") : QStringLiteral("\"attached\":false");
        return QTest::qWaitFor([&] { return serviceStatus(environment).contains(field); }, 30000);
    };
    ASSERT_TRUE(attached(false)) << saveScreen("recording_not_started");
    xdotool(display.name(), "key --delay 60 a b");
    // A click outside the window (the hooks see the whole desktop).
    const QPoint outside = window->x() > 20 ? QPoint(5, 5) : QPoint(1275, 895);
    xdotool(display.name(),
        "mousemove --sync " + std::to_string(outside.x()) + " " + std::to_string(outside.y()) + " click 1");
    clickAt(record); // recording stops (this click is not recorded) and the macro is saved
    ASSERT_TRUE(attached(true));

    const std::string macroFile = dataFolder + "Macros/demo.ini";
    MacroEvents events {};
    int32_t count = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            count = ReadMacroCount(IniFile(macroFile));
            return count >= 6 && LoadMacroEvents(dataFolder + "Macros/", "demo", events);
        },
        30000))
        << "Count " << count;

    // The keys and the click in the order they were made, with delays between them (real time
    // is the first delay choice).
    std::vector<std::pair<uint32_t, int32_t>> keys;
    int delays = 0;
    for (int i = 0; i < count; ++i) {
        const MacroEvent& e = events[static_cast<size_t>(i)];
        if (e.isDelay())
            ++delays;
        else
            keys.emplace_back(VirtualKeyOfCode(e.code), e.value);
    }
    const std::vector<std::pair<uint32_t, int32_t>> typed { { 'A', 1 }, { 'A', 0 }, { 'B', 1 }, { 'B', 0 } };
    ASSERT_EQ(keys.size(), typed.size() + 2) << "the keys, the click outside, and nothing of the record button";
    EXPECT_TRUE(std::equal(typed.begin(), typed.end(), keys.begin())) << "first entries are not a, b";
    EXPECT_EQ(keys[typed.size()].first, VirtualKeyOfCode(MACRO_MOUSE_LEFT));
    EXPECT_EQ(keys[typed.size()].second, 1);
    EXPECT_GT(delays, 0);

    // Dragging the name onto key 16 binds the macro; the service gets its steps.
    const int key = 16;
    const QRect keyRect = skinRect("skin_main.ini", "KEYPOS", key + 20).translated(2, -17);
    moveTo(firstRow);
    xdotool(display.name(), "mousedown 1");
    for (int step = 1; step <= 8; ++step)
        moveTo(firstRow + (keyRect.center() - firstRow) * step / 8);
    xdotool(display.name(), "mouseup 1");

    QString status;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            status = serviceStatus(environment);
            return status.contains(QStringLiteral("\"steps\":[[1,65]"));
        },
        30000))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("[2,65]"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("[1,66]"))) << status.toStdString();
    EXPECT_EQ(
        IniFile(dataFolder + "config.ini").ReadString("GROUP0", "MacroName" + std::to_string(key + 1), ""), "demo");
}

} // namespace
} // namespace vexa
