// The names by which a binding finds a window's application on X11, Wayland, KWin and GNOME, and
// what a desktop file adds to them.
#include "core/config/profile_switching.h"
#include "core/config/utf16_text.h"
#include "core/desktop/window_identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vexa {
namespace {

using Names = std::vector<std::string>;

TEST(WindowIdentityTest, EveryNameTheDesktopGivesIsABindingNameBestFirst)
{
    struct Case {
        const char* desktop;
        WindowFacts facts;
        Names names;
    };
    const Case cases[] = {
        { "X11", { "XTerm", "xterm", "", "", "xterm", {} }, { "XTerm", "xterm" } },
        { "GTK on X11", { "Gnome-terminal", "gnome-terminal-server", "org.gnome.Terminal", "", "", {} },
            { "Gnome-terminal", "gnome-terminal-server", "org.gnome.Terminal", "Terminal" } },
        { "wlroots, a Qt program", { "", "", "org.example.Named", "", "", {} }, { "org.example.Named", "Named" } },
        { "wlroots, with its desktop file", { "", "", "org.example.Named", "", "", { "qtwin", "qtwin" } },
            { "org.example.Named", "qtwin", "Named" } },
        { "KWin", { "qtwin", "qtwin", "", "org.example.Named.desktop", "qtwin", {} },
            { "qtwin", "org.example.Named", "Named" } },
        { "GNOME", { "", "", "org.kde.konsole", "org.kde.konsole.desktop", "konsole", {} },
            { "org.kde.konsole", "konsole" } },
        { "a window that tells nothing", {}, {} },
        { "spaces around names", { " Steam ", "", "", "", "", {} }, { "Steam" } },
        { "a name ending in a dot", { "", "", "odd.", "", "", {} }, { "odd." } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowIdentities(c.facts), c.names) << c.desktop;
}

TEST(WindowIdentityTest, ABindingMadeOnX11FindsTheSameApplicationRunningNativelyOnWayland)
{
    // Bound while the program ran under X11, where the window's class was "qtwin".
    auto config = std::make_unique<ConfigData>();
    copyToField("qtwin", config->profiles[1].App);
    // KWin knows the process; wlroots does not, but the application's desktop file names its program.
    const WindowFacts kwin { "", "", "org.example.Named", "org.example.Named.desktop", "qtwin", {} };
    const WindowFacts wlroots { "", "", "org.example.Named", "", "", { "", "qtwin" } };
    const WindowFacts unknown { "", "", "org.example.Named", "", "", {} };
    EXPECT_EQ(profileForApplication(*config, windowIdentities(kwin)), 1);
    EXPECT_EQ(profileForApplication(*config, windowIdentities(wlroots)), 1);
    EXPECT_EQ(profileForApplication(*config, windowIdentities(unknown)), 0);
    // And one bound by its Wayland id finds its reverse-domain name's last part typed by hand.
    copyToField("Named", config->profiles[2].App);
    copyToField("", config->profiles[1].App);
    EXPECT_EQ(profileForApplication(*config, windowIdentities(unknown)), 2);
}

TEST(WindowIdentityTest, ADesktopFileGivesIconWindowClassAndProgram)
{
    struct Case {
        const char* text;
        DesktopEntry entry;
    };
    const Case cases[] = {
        { "[Desktop Entry]\nName=Named\nIcon=named-app\nExec=/usr/bin/qtwin --new %U\nStartupWMClass=qtwin\n",
            { "named-app", "qtwin", "qtwin" } },
        { "[Desktop Entry]\nExec=env LANG=C GDK_BACKEND=x11 \"/opt/My Game/run game\" -x\n", { "", "", "run game" } },
        // Actions have Exec lines of their own; only the entry's counts.
        { "# comment\n[Desktop Entry]\r\nIcon = /usr/share/pixmaps/a.png \r\n[Desktop Action "
          "new]\nExec=other\nIcon=x\n",
            { "/usr/share/pixmaps/a.png", "", "" } },
        { "Icon=outside-any-group\n", { "", "", "" } },
        { "", { "", "", "" } },
        { "[Desktop Entry]\nExec=\"unterminated\n", { "", "", "unterminated" } },
    };
    for (const Case& c : cases) {
        const DesktopEntry entry = parseDesktopEntry(c.text);
        EXPECT_EQ(entry.icon, c.entry.icon) << c.text;
        EXPECT_EQ(entry.startupWmClass, c.entry.startupWmClass) << c.text;
        EXPECT_EQ(entry.program, c.entry.program) << c.text;
    }
}

TEST(WindowIdentityTest, ADesktopFileIdNeverLeavesTheApplicationsFolders)
{
    EXPECT_EQ(desktopFileId("org.example.Named"), "org.example.Named");
    EXPECT_EQ(desktopFileId("org.example.Named.desktop"), "org.example.Named");
    EXPECT_EQ(desktopFileId("../../etc/passwd"), "passwd");
    EXPECT_EQ(desktopFileId(".."), "");
    EXPECT_EQ(desktopFileId(".hidden"), "");
    EXPECT_EQ(desktopFileId(""), "");
}

TEST(WindowIdentityTest, AnApplicationBoundElsewhereIsFoundByAnyOfItsNames)
{
    auto config = std::make_unique<ConfigData>();
    copyToField("VexaGame", config->profiles[0].App);
    copyToField("qtwin", config->profiles[2].App);
    EXPECT_EQ(profileBoundElsewhere(*config, 1, { "vexagame" }), 0);
    EXPECT_EQ(profileBoundElsewhere(*config, 1, { "org.example.Named", "qtwin" }), 2);
    EXPECT_EQ(profileBoundElsewhere(*config, 2, { "qtwin" }), std::nullopt) << "its own profile is no other";
    EXPECT_EQ(profileBoundElsewhere(*config, 1, { "Other" }), std::nullopt);
    EXPECT_EQ(profileBoundElsewhere(*config, 1, {}), std::nullopt);
}

} // namespace
} // namespace vexa
