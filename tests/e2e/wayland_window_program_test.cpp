// The window itself on a native Wayland desktop (Qt's wayland platform on headless sway), driven
// by real input as a user gives it: the pointer through the compositor's virtual-pointer protocol,
// keys through wtype (the virtual-keyboard protocol), and judged by grim's screenshots, sway's
// window tree, config.ini and the keyboard service. A compositor that cannot start fails the test
// with the reason.
#include "macro_area.h"
#include "support/headless_compositor.h"
#include "support/program_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::HeadlessCompositor;
using test::ProgramSession;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

/// The program's window on sway, moved and clicked as a user does it.
class NativeWindow {
public:
    NativeWindow(HeadlessCompositor& sway)
        : m_sway(sway)
        , m_pointer(
              sway.startClient(QString::fromStdString(ProgramSession::programFolder() + "../tests/e2e/virtual_pointer"),
                  { QString::number(kScreenWidth), QString::number(kScreenHeight) }))
    {
    }

    /// The window's rectangles on the screen, as sway's tree holds them (main window, dialogs);
    /// with `focusedOnly` only the one with the keyboard focus.
    std::vector<QRect> windows(const QString& title = {}, bool focusedOnly = false) const
    {
        std::vector<QRect> found;
        std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            if (node.value(QStringLiteral("app_id")).toString() == QStringLiteral("com.orvane.VexaConfig")
                && (title.isEmpty() || node.value(QStringLiteral("name")).toString() == title)
                && (!focusedOnly || node.value(QStringLiteral("focused")).toBool())) {
                const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
                found.emplace_back(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                    r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt());
            }
            for (const char* children : { "nodes", "floating_nodes" })
                for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
                    walk(child.toObject());
        };
        walk(QJsonDocument::fromJson(QByteArray::fromStdString(m_sway.swaymsg("-t get_tree"))).object());
        return found;
    }
    QPoint origin() const
    {
        const std::vector<QRect> main = windows(QStringLiteral("Vexa_Driver_Config"));
        return main.empty() ? QPoint() : main.front().topLeft();
    }
    bool shown() const { return !windows(QStringLiteral("Vexa_Driver_Config")).empty(); }

    /// One command to the virtual pointer, once the compositor has it.
    bool pointer(const std::string& command)
    {
        m_pointer.write(QByteArray::fromStdString(command + "\n"));
        const bool answered
            = ProgramSession::waitFor([&] { return m_pointer.canReadLine(); }, std::chrono::seconds(10));
        return answered && m_pointer.readLine().trimmed() == "ok";
    }
    bool moveToScreen(QPoint p) { return pointer("move " + std::to_string(p.x()) + " " + std::to_string(p.y())); }
    bool moveTo(QPoint windowPoint) { return moveToScreen(origin() + windowPoint); }
    bool click(QPoint windowPoint) { return moveTo(windowPoint) && pointer("down") && pointer("up"); }
    /// A drag in window coordinates of where the window was when it began (the window may move).
    bool drag(QPoint from, QPoint to, int steps)
    {
        const QPoint start = origin();
        if (!moveToScreen(start + from) || !pointer("down"))
            return false;
        for (int step = 1; step <= steps; ++step) {
            if (!moveToScreen(start + from + (to - from) * step / steps))
                return false;
        }
        return pointer("up");
    }
    /// Keys through the compositor's virtual keyboard, to the window that has the focus. Each wtype
    /// brings a keyboard of its own whose first key the client may miss while it takes the new
    /// keymap: a lone Shift, which changes nothing, goes first.
    void type(const std::string& wtypeArguments) { m_sway.run("wtype -k Shift_L " + wtypeArguments); }

    /// Saves the whole screen beside the test binary; says where.
    std::string saveScreen(const std::string& name) const
    {
        const std::string file
            = std::filesystem::current_path().string() + "/WaylandWindowProgramTest-" + name + ".png";
        m_sway.run("grim '" + file + "'");
        return "screen saved to " + file;
    }

    /// The screen's pixels of a window rectangle.
    QImage grab(QRect windowRect) const
    {
        const QRect r = windowRect.translated(origin());
        const std::string png = m_sway.run("grim -g '" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
            + std::to_string(r.width()) + "x" + std::to_string(r.height()) + "' -");
        return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    }
    bool waitForScreen(QRect windowRect, const std::function<bool(const QImage&)>& condition)
    {
        return ProgramSession::waitFor([&] { return condition(grab(windowRect)); }, std::chrono::seconds(15));
    }

private:
    HeadlessCompositor& m_sway;
    QProcess& m_pointer;
};

/// Whether most of `image` is one dark colour, as a menu's panel is (its text aside).
bool mostlyDarkPanel(const QImage& image)
{
    if (image.isNull())
        return false;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
    return dark * 10 >= image.width() * image.height() * 8;
}

TEST(WaylandWindowProgramTest, OnSwayTheNativeWindowTakesClicksKeysDragsAndMovesByItsTitleBar)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    ProgramSession::Options options;
    options.environment = sway.clientEnvironment();
    options.environment.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    options.windowManager = false;
    options.windowOnX = false;
    ProgramSession session(options);
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    ASSERT_TRUE(session.start()) << session.describe();
    NativeWindow window(sway);
    ASSERT_TRUE(ProgramSession::waitFor([&] { return window.shown(); })) << "the window is not in sway's tree";
    ASSERT_TRUE(window.moveTo(QPoint(10, 10))) << "the virtual pointer does not answer";

    SCOPED_TRACE("a click on the LIGHTING tab shows the lighting page");
    const QRect page(80, 400, 300, 120); // the effect controls there, the macro library on the keys page
    const QImage keysPage = window.grab(page);
    ASSERT_FALSE(keysPage.isNull()) << "grim took no screenshot";
    ASSERT_TRUE(window.click(ProgramSession::mainControl(12).center()));
    EXPECT_TRUE(window.waitForScreen(page, [&](const QImage& now) { return test::changedFrom(now, keysPage); }))
        << session.programState();
    const QImage lightingPage = window.grab(page);
    ASSERT_TRUE(window.click(ProgramSession::mainControl(10).center()));
    EXPECT_TRUE(window.waitForScreen(page, [&](const QImage& now) { return test::changedFrom(now, lightingPage); }));

    SCOPED_TRACE("the application field's menu opens under it, on its dark panel, and takes a typed name");
    const QRect field = ProgramSession::mainControl(24);
    const QRect underField(field.left() + 4, field.bottom() + 6, 110, 44);
    const QImage beforeMenu = window.grab(underField);
    ASSERT_TRUE(window.click(field.center()));
    EXPECT_TRUE(window.waitForScreen(underField, [&](const QImage& now) {
        return test::changedFrom(now, beforeMenu) && mostlyDarkPanel(now);
    })) << "no menu panel under the field";
    // "Type a name…" is its first entry.
    ASSERT_TRUE(window.click(QPoint(field.left() + 40, field.bottom() + 14)));
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !window.windows(QStringLiteral("Application"), true).empty(); }))
        << "no name dialog with the keyboard focus; " << session.programState();
    window.type("org.example.Game -k Return");
    EXPECT_TRUE(ProgramSession::waitFor([&] {
        return session.configFile().ReadString("GROUP0", "App", "") == "org.example.Game";
    })) << "App is \""
        << session.configFile().ReadString("GROUP0", "App", "") << "\"; " << window.saveScreen("name");

    SCOPED_TRACE("a macro dragged from the library onto a key binds it");
    const QPoint demoRow = test::rowPoint(test::nameListRect(), 0);
    const int key = 30;
    ASSERT_TRUE(window.drag(demoRow, ProgramSession::keyRect(key).center(), 12));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { key }; }))
        << session.programState();

    SCOPED_TRACE("the title bar moves the window");
    const QPoint before = window.origin();
    ASSERT_TRUE(window.drag(QPoint(150, 20), QPoint(250, 80), 10));
    // The compositor moves the window with the pointer from the moment the move began, a few
    // pointer steps into the drag.
    EXPECT_TRUE(ProgramSession::waitFor([&] {
        const QPoint moved = window.origin() - before;
        return moved.x() > 0 && moved.x() <= 100 && moved.y() > 0 && moved.y() <= 60
            && std::abs(moved.x() * 60 - moved.y() * 100) <= 60 * 12;
    })) << "the window is at "
        << window.origin().x() << "," << window.origin().y();

    SCOPED_TRACE("recording says at once that native Wayland input cannot be heard here");
    ASSERT_TRUE(window.click(test::controlPoint(test::recordStop)));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return window.windows().size() == 2; }))
        << "no message before recording: " << window.windows().size() << " windows; " << window.saveScreen("recording")
        << "; " << session.programState();
    window.type("-k Return");
    EXPECT_TRUE(ProgramSession::waitFor([&] { return window.windows().size() == 1; }));
    EXPECT_TRUE(session.running());
}

} // namespace
} // namespace vexa
