// The window itself on a native Wayland desktop (Qt's wayland platform on headless sway), driven
// by real input as a user gives it: the pointer through the compositor's virtual-pointer protocol,
// keys through wtype (the virtual-keyboard protocol), and judged by grim's screenshots, sway's
// window tree, config.ini and the keyboard service. A compositor that cannot start fails the test
// with the reason.
#include "core/config/ini_file.h"
#include "core/device/lighting_requests.h"
#include "e2e/native_wayland.h"
#include "macro_area.h"
#include "support/headless_compositor.h"
#include "support/picture_difference.h"
#include "support/program_session.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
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
using test::nativeOn;
using test::ProgramSession;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

/// The program's window on sway, moved and clicked as a user does it. Made before the program
/// starts: a client learns of a pointer that appears later only after a round trip of its own, and
/// the clicks given meanwhile never reach it.
class NativeWindow {
public:
    NativeWindow(HeadlessCompositor& sway)
        : m_sway(sway)
        , m_pointer(
              sway.startClient(QString::fromStdString(ProgramSession::programFolder() + "../tests/e2e/virtual_pointer"),
                  { QString::number(kScreenWidth), QString::number(kScreenHeight) }))
    {
        // The first answer says the pointer is in sway's seat.
        m_pointerReady = moveToScreen(QPoint(kScreenWidth - 1, kScreenHeight - 1));
    }
    bool pointerReady() const { return m_pointerReady; }

    /// The program's windows in sway's tree (main window, dialogs), with `title` where given.
    std::vector<QJsonObject> nodes(const QString& title = {}) const
    {
        std::vector<QJsonObject> found;
        std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            if (node.value(QStringLiteral("app_id")).toString() == QStringLiteral("com.orvane.VexaConfig")
                && (title.isEmpty() || node.value(QStringLiteral("name")).toString() == title))
                found.push_back(node);
            for (const char* children : { "nodes", "floating_nodes" })
                for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
                    walk(child.toObject());
        };
        walk(QJsonDocument::fromJson(QByteArray::fromStdString(m_sway.swaymsg("-t get_tree"))).object());
        return found;
    }
    /// The window's rectangles on the screen, as sway's tree holds them (main window, dialogs);
    /// with `focusedOnly` only the one with the keyboard focus.
    std::vector<QRect> windows(const QString& title = {}, bool focusedOnly = false) const
    {
        std::vector<QRect> found;
        for (const QJsonObject& node : nodes(title)) {
            if (focusedOnly && !node.value(QStringLiteral("focused")).toBool())
                continue;
            const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
            found.emplace_back(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt());
        }
        return found;
    }
    /// Whether the main window has the keyboard focus / is marked as asking for attention.
    bool inFront() const { return !windows(QStringLiteral("Vexa_Driver_Config"), true).empty(); }
    bool urgent() const
    {
        const std::vector<QJsonObject> main = nodes(QStringLiteral("Vexa_Driver_Config"));
        return !main.empty() && main.front().value(QStringLiteral("urgent")).toBool();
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

    /// The main window is in sway's tree and on the screen where the tree says: sway moves a new
    /// floating window to the middle once the program has answered, and until then the tree tells
    /// the new place while the pointer still meets the window at the old one.
    bool ready() const
    {
        const std::vector<QRect> main = windows(QStringLiteral("Vexa_Driver_Config"));
        if (main.empty())
            return false;
        const QPoint corner = main.front().topLeft();
        const std::optional<QRgb> background = screenPixel(QPoint(0, kScreenHeight - 1));
        const std::optional<QRgb> inside = screenPixel(corner + QPoint(20, 20));
        if (!inside || (background && *inside == *background))
            return false;
        // Just above and left of the window the desktop shows (where the screen has room for both).
        if (!background || corner.x() < 3 || corner.y() < 3)
            return true;
        const std::optional<QRgb> outside = screenPixel(corner - QPoint(3, 3));
        return outside && *outside == *background;
    }

    /// The screen's pixels of a window rectangle.
    QImage grab(QRect windowRect) const
    {
        const QRect r = windowRect.translated(origin());
        const std::string png = m_sway.run("grim -g '" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
            + std::to_string(r.width()) + "x" + std::to_string(r.height()) + "' -");
        return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    }
    /// The colour of one point of the screen (in sway's coordinates), if grim could take it.
    std::optional<QRgb> screenPixel(QPoint p) const
    {
        const std::string png
            = m_sway.run("grim -g '" + std::to_string(p.x()) + "," + std::to_string(p.y()) + " 1x1' -");
        const QImage image
            = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
        if (image.isNull())
            return std::nullopt;
        return image.pixel(0, 0) & 0xFFFFFF;
    }
    bool waitForScreen(QRect windowRect, const std::function<bool(const QImage&)>& condition)
    {
        return ProgramSession::waitFor([&] { return condition(grab(windowRect)); }, std::chrono::seconds(15));
    }

private:
    HeadlessCompositor& m_sway;
    QProcess& m_pointer;
    bool m_pointerReady = false;
};

/// Sway with swaybar across the screen's top: sway's host of a system tray.
HeadlessCompositor::Options withTrayBar()
{
    HeadlessCompositor::Options options;
    options.trayBar = true;
    return options;
}

/// Starts the program; fails the test unless its window shows where sway's tree says.
void startProgram(ProgramSession& session, NativeWindow& window)
{
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return window.ready(); }))
        << "the window is not in sway's tree or not where the tree says; " << window.saveScreen("start");
}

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

/// Three macros whose step lists have 2, 4 and 6 entries.
void seedThreeMacros(ProgramSession& session)
{
    int taps = 1;
    for (const char* name : { "alpha", "bravo", "charlie" }) {
        std::vector<MacroEvent> events;
        for (int i = 0; i < taps; ++i) {
            events.push_back({ 1, static_cast<uint32_t>(4 + i) });
            events.push_back({ 0, static_cast<uint32_t>(4 + i) });
        }
        session.seedMacro(name, events);
        ++taps;
    }
}

/// How many rows of a list show text (light pixels on its dark background).
int rowsWithText(const QImage& list)
{
    int rows = 0;
    for (int top = 0; top + SkinnedList::kRowHeight <= list.height(); top += SkinnedList::kRowHeight) {
        bool text = false;
        for (int y = top; y < top + SkinnedList::kRowHeight && !text; ++y)
            for (int x = 0; x < list.width() && !text; ++x) {
                const QColor c = list.pixelColor(x, y);
                text = std::min({ c.red(), c.green(), c.blue() }) >= 150;
            }
        rows += text ? 1 : 0;
    }
    return rows;
}

QImage skinPicture(const std::string& name)
{
    return QImage(QString::fromStdString(ProgramSession::programFolder() + "skins/" + name))
        .convertToFormat(QImage::Format_RGB32);
}

/// The macro chooser's button, and where its picker of three macros opens: under it, as wide as
/// the picker's picture.
QRect macroChooser()
{
    return ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 9);
}
QRect pickerRect()
{
    const QRect chooser = macroChooser();
    return QRect(QPoint(chooser.left(), chooser.bottom() + 1),
        QSize(skinPicture("button_menu_n.jpg").width(), 3 * SkinnedList::kRowHeight + 2));
}

/// The effect button of the lighting page, and where its menu opens: under it, the size of the
/// menu's picture (ten effects).
QRect effectButton()
{
    return ProgramSession::colorControl(1);
}
QRect effectMenuRect()
{
    const QRect button = effectButton();
    return QRect(QPoint(button.left(), button.bottom() + 1), skinPicture("menu_normal.png").size());
}

/// The macro picker and the effect menu as X11 shows them, open under their buttons.
struct MenuLooks {
    QImage picker;
    QImage effectMenu;
};

MenuLooks looksOnX11()
{
    MenuLooks looks;
    ProgramSession session;
    seedThreeMacros(session);
    EXPECT_TRUE(session.start()) << session.describe();
    const int windows = session.visibleWindows();
    auto openAndGrab = [&](QRect button, QRect menu) {
        const QImage closed = session.grab(menu);
        session.click(button.center());
        EXPECT_TRUE(ProgramSession::waitFor([&] { return session.visibleWindows() == windows + 1; }))
            << "no menu on X11; " << session.describe();
        QImage open;
        EXPECT_TRUE(session.waitForScreen(menu, [&](const QImage& now) {
            open = now;
            return test::changedFrom(now, closed);
        }));
        session.keys("Escape");
        EXPECT_TRUE(ProgramSession::waitFor([&] { return session.visibleWindows() == windows; }));
        return open.convertToFormat(QImage::Format_RGB32);
    };
    looks.picker = openAndGrab(macroChooser(), pickerRect());
    session.click(ProgramSession::mainControl(12).center());
    looks.effectMenu = openAndGrab(effectButton(), effectMenuRect());
    return looks;
}

TEST(WaylandWindowProgramTest, OnSwayTheNativeWindowTakesClicksKeysDragsAndMovesByItsTitleBar)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    NativeWindow window(sway);
    ASSERT_TRUE(window.pointerReady()) << "the virtual pointer does not answer";
    ProgramSession session(nativeOn(sway));
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    ASSERT_NO_FATAL_FAILURE(startProgram(session, window));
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
        return session.configFile().readString("GROUP0", "App", "") == "org.example.Game";
    })) << "App is \""
        << session.configFile().readString("GROUP0", "App", "") << "\"; " << window.saveScreen("name");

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

TEST(WaylandWindowProgramTest, OnSwayTheMacroPickerAndTheEffectMenuOpenUnderTheirButtonsLookAsOnX11AndChoose)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    const MenuLooks x11 = looksOnX11();
    ASSERT_FALSE(x11.picker.isNull());
    ASSERT_FALSE(x11.effectMenu.isNull());

    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    NativeWindow window(sway);
    ASSERT_TRUE(window.pointerReady()) << "the virtual pointer does not answer";
    ProgramSession session(nativeOn(sway));
    seedThreeMacros(session);
    ASSERT_NO_FATAL_FAILURE(startProgram(session, window));
    ASSERT_TRUE(window.moveTo(QPoint(10, 10))) << "the virtual pointer does not answer";

    struct Menu {
        const char* what;
        QRect button;
        QRect menu;
        const QImage& onX11;
    };
    // The menu under its button, drawn as on X11 (its dark picture and rows, no desktop theme).
    auto openUnder = [&](const Menu& m) {
        SCOPED_TRACE(m.what);
        const QImage closed = window.grab(m.menu);
        ASSERT_TRUE(window.click(m.button.center()));
        double difference = -1;
        EXPECT_TRUE(window.waitForScreen(m.menu,
            [&](const QImage& now) {
                if (!test::changedFrom(now, closed))
                    return false;
                const QImage shown = now.convertToFormat(QImage::Format_RGB32);
                difference = test::meanDifference(shown, m.onX11, shown.rect());
                return difference < 4.0;
            }))
            << "the menu under its button differs from X11's by " << difference << " per channel; "
            << window.saveScreen(m.what);
    };

    SCOPED_TRACE("the macro picker: a click on its second row opens that macro");
    openUnder({ "macro picker", macroChooser(), pickerRect(), x11.picker });
    const QRect picker = pickerRect();
    ASSERT_TRUE(window.click(QPoint(picker.left() + 20, picker.top() + 1 + SkinnedList::kRowHeight * 3 / 2)));
    const QRect steps(
        test::eventListRect().topLeft(), QSize(test::eventListRect().width(), 8 * SkinnedList::kRowHeight));
    EXPECT_TRUE(window.waitForScreen(steps, [](const QImage& list) { return rowsWithText(list) == 4; }))
        << "bravo's four steps never showed; " << window.saveScreen("picker-chosen");

    SCOPED_TRACE("the effect menu: a click on its sixth row sends that effect to the keyboard");
    ASSERT_TRUE(window.click(ProgramSession::mainControl(12).center()));
    openUnder({ "effect menu", effectButton(), effectMenuRect(), x11.effectMenu });
    const QRect menu = effectMenuRect();
    const int itemHeight = menu.height() / 10;
    ASSERT_TRUE(window.click(QPoint(menu.left() + 40, menu.top() + itemHeight * 5 + itemHeight / 2)));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceEffectMode() == deviceModeOf(5); }))
        << "the keyboard holds effect " << session.serviceEffectMode() << "; " << window.saveScreen("effect-chosen");
    EXPECT_TRUE(session.running());
}

TEST(WaylandWindowProgramTest, OnSwayTheResetConfirmationIsAnsweredByEscapeTabAndReturn)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    NativeWindow window(sway);
    ASSERT_TRUE(window.pointerReady()) << "the virtual pointer does not answer";
    ProgramSession session(nativeOn(sway));
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    session.seedConfigValue("GROUP0", "ButtonFunc17", "17");
    session.seedConfigValue("GROUP0", "MacroName17", "demo");
    ASSERT_NO_FATAL_FAILURE(startProgram(session, window));
    ASSERT_TRUE(window.moveTo(QPoint(10, 10))) << "the virtual pointer does not answer";
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; }));

    struct Answer {
        const char* keys; // wtype's arguments
        bool resets;
    };
    const Answer answers[] = {
        { "-k Escape", false }, { "-k Tab -k Return", false }, // Tab moves to the other button
        { "-k Return", true }, // the confirming button has the focus
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.keys);
        ASSERT_TRUE(window.click(ProgramSession::mainControl(16).center()));
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            return window.windows({}, true).size() == 1 && window.windows().size() == 2;
        })) << "no confirmation with the keyboard focus; "
            << window.saveScreen("reset");
        window.type(answer.keys);
        ASSERT_TRUE(ProgramSession::waitFor([&] { return window.windows().size() == 1; }))
            << "the confirmation stayed; " << window.saveScreen("reset-answered");
        if (answer.resets)
            EXPECT_TRUE(ProgramSession::waitFor([&] {
                return session.configFile().readInt("GROUP0", "ButtonFunc17", -1) != 17;
            })) << "the profile was not reset";
        else
            EXPECT_EQ(session.configFile().readInt("GROUP0", "ButtonFunc17", -1), 17) << "the profile was reset";
    }
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty(); }))
        << "the keyboard still plays the macro";
}

TEST(WaylandWindowProgramTest, OnSwaySwaybarShowsTheTrayIconAndItsClickBringsBackTheHiddenWindow)
{
    // swaybar is sway's StatusNotifier host. In sway 1.7 it shows no menu of a tray item: a right
    // click asks the item to show its own menu, which Qt's tray icon does not do, so the tray's
    // menu cannot be reached there; a left click shows the window, as on other desktops.
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway, withTrayBar());
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    auto trayItems = [&] {
        return sway.run("gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path "
                        "/StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get "
                        "org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems");
    };
    ASSERT_TRUE(ProgramSession::waitFor([&] { return trayItems().find("<@as []>") != std::string::npos; }))
        << "swaybar hosts no tray: " << trayItems() << "; " << sway.log();
    // The bar across the screen's top, before the icon is in it.
    const QRect bar(0, 0, kScreenWidth, 16);
    NativeWindow window(sway);
    ASSERT_TRUE(window.pointerReady()) << "the virtual pointer does not answer";
    auto grabScreen = [&](QRect r) {
        const std::string png = sway.run("grim -g '" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
            + std::to_string(r.width()) + "x" + std::to_string(r.height()) + "' -");
        return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage emptyBar = grabScreen(bar);
    ASSERT_FALSE(emptyBar.isNull()) << "grim took no screenshot";

    ProgramSession session(nativeOn(sway));
    session.seedConfigValue("Setting", "TrayEnabled", "1");
    ASSERT_NO_FATAL_FAILURE(startProgram(session, window));
    ASSERT_TRUE(ProgramSession::waitFor([&] { return trayItems().find("StatusNotifierItem") != std::string::npos; }))
        << "the program put no icon in the tray: " << trayItems();
    // The icon is where the bar changed.
    QRect icon;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        const QImage now = grabScreen(bar);
        icon = QRect();
        for (int y = 0; y < std::min(now.height(), emptyBar.height()); ++y)
            for (int x = 0; x < std::min(now.width(), emptyBar.width()); ++x)
                if (now.pixel(x, y) != emptyBar.pixel(x, y))
                    icon |= QRect(x, y, 1, 1);
        return icon.width() >= 8 && icon.height() >= 8;
    })) << "the bar shows no icon; "
        << window.saveScreen("tray");

    // Closed from the desktop, the window hides in the tray; a click on the icon brings it back.
    sway.swaymsg("'[app_id=\"com.orvane.VexaConfig\"] kill'");
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !window.shown(); })) << "the window did not hide";
    EXPECT_TRUE(session.running()) << session.programState();
    ASSERT_TRUE(window.moveToScreen(icon.center()) && window.pointer("down") && window.pointer("up"));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return window.shown(); }))
        << "the click on the icon did not bring the window back; " << window.saveScreen("tray-click");
}

TEST(WaylandWindowProgramTest, OnSwayAtScaleTwoTheWindowShowsThePicturesMadeForIt)
{
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor::Options options;
    options.scale = 2;
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway, options);
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    NativeWindow window(sway);
    ASSERT_TRUE(window.pointerReady()) << "the virtual pointer does not answer";
    ProgramSession session(nativeOn(sway));
    ASSERT_NO_FATAL_FAILURE(startProgram(session, window));

    const std::string main
        = IniFile(ProgramSession::programFolder() + "skins/skin_main.ini").readString("Screen", "Main", "");
    const QImage plain = skinPicture(main);
    QString fineName = QString::fromStdString(main);
    fineName.insert(fineName.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    const QImage fine = skinPicture(fineName.toStdString());
    ASSERT_EQ(fine.size(), plain.size() * 2) << "the skin carries a @2x picture of the keys page";
    // The window takes the picture's size in logical pixels: twice as many on the screen.
    const std::vector<QRect> main_ = window.windows(QStringLiteral("Vexa_Driver_Config"));
    ASSERT_EQ(main_.size(), 1u);
    EXPECT_EQ(main_.front().size(), plain.size());

    // The title bar left of the tabs (the skin's name and logo drawn into the picture): the screen
    // shows the @2x picture's fine detail, not the plain picture blown up. The pointer rests
    // outside the window so that nothing is highlighted.
    ASSERT_TRUE(window.moveToScreen(QPoint(kScreenWidth - 5, kScreenHeight - 5)));
    const QRect title(20, 10, 230, 75);
    const QRect titleOnScreen(title.topLeft() * 2, title.size() * 2);
    const QImage fineTitle = fine.copy(titleOnScreen);
    const QImage plainTitle = plain.copy(title).scaled(title.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage shown;
    double toFine = -1;
    EXPECT_TRUE(window.waitForScreen(title,
        [&](const QImage& now) {
            shown = now.convertToFormat(QImage::Format_RGB32);
            if (shown.size() != fineTitle.size())
                return false;
            toFine = test::meanDifference(shown, fineTitle, shown.rect());
            return toFine < 1.0;
        }))
        << "the title shows " << shown.width() << "x" << shown.height() << " pixels, " << toFine
        << " per channel from the @2x picture; " << window.saveScreen("scale-2");
    if (shown.size() == plainTitle.size()) {
        EXPECT_GT(test::meanDifference(shown, plainTitle, shown.rect()), 2.0)
            << "the @2x picture must differ from the plain one blown up";
    }
}

TEST(WaylandWindowProgramTest, OnSwayASecondStartAsksForTheWindowWithATokenOfItsOwnAndSwayBringsItBack)
{
    // sway gives a window that asks with a valid token what its setting focus_on_window_activation
    // says: the attention mark by default, the focus when set to "focus".
    ASSERT_TRUE(ProgramSession::canRun()) << "Xvfb or xdotool is not installed";
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway, withTrayBar());
    ASSERT_TRUE(sway.start()) << "sway cannot run here: " << sway.why();
    NativeWindow window(sway);
    ASSERT_TRUE(window.pointerReady()) << "the virtual pointer does not answer";
    ProgramSession session(nativeOn(sway));
    session.seedConfigValue("Setting", "TrayEnabled", "1");
    ASSERT_NO_FATAL_FAILURE(startProgram(session, window));
    sway.startClient(QString::fromStdString(ProgramSession::programFolder() + "../tests/e2e/named_window"),
        { QStringLiteral("org.example.Other"), QStringLiteral("other") });
    // Focused once (which clears an attention mark), then behind the other window.
    auto behindTheOther = [&] {
        sway.swaymsg("'[app_id=\"com.orvane.VexaConfig\"] focus'");
        sway.swaymsg("'[app_id=\"org.example.Other\"] focus'");
        return ProgramSession::waitFor([&] { return window.shown() && !window.inFront() && !window.urgent(); });
    };

    struct Case {
        const char* where;
        const char* setting; // sway's focus_on_window_activation
        std::function<bool()> putAway; // true once the window is out of the user's sight
        std::function<bool()> broughtBack;
    };
    const Case cases[] = {
        { "behind another window, sway's default", "urgent", behindTheOther, [&] { return window.urgent(); } },
        { "behind another window, the focus given", "focus", behindTheOther, [&] { return window.inFront(); } },
        { "hidden in the tray", "urgent",
            [&] {
                sway.swaymsg("'[app_id=\"com.orvane.VexaConfig\"] kill'");
                return ProgramSession::waitFor([&] { return !window.shown(); });
            },
            [&] { return window.inFront(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        sway.swaymsg(std::string("focus_on_window_activation ") + c.setting);
        ASSERT_TRUE(c.putAway()) << sway.swaymsg("-t get_tree");
        EXPECT_EQ(session.startAgain(), 0);
        EXPECT_TRUE(ProgramSession::waitFor(c.broughtBack))
            << window.saveScreen("second-start") << "; " << session.programState() << sway.swaymsg("-t get_tree");
        EXPECT_TRUE(session.running());
    }
}

} // namespace
} // namespace vexa
