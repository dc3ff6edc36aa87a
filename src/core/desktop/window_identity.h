#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// What a desktop tells about one window's application; each field is empty where it tells
/// nothing. X11 gives the class and instance (and GTK's application id), a Wayland compositor the
/// app_id, KWin and GNOME the desktop file too, and where the process is known its executable.
struct WindowFacts {
    std::string x11Class;
    std::string x11Instance;
    std::string appId;
    std::string desktopFile; // with or without ".desktop"
    std::string executable; // the file name of the process's program
    /// Names the application's desktop file gives it: its StartupWMClass and its program.
    std::vector<std::string> desktopEntryNames;
};

/// Every name by which a binding may name the window's application, in UTF-8, best first: the X11
/// class, its instance, the app_id, the desktop file's name, the names in the desktop file, the
/// executable, and last the final part of a reverse-domain id ("org.kde.konsole" -> "konsole"),
/// so that a binding made on one desktop holds on another. No name appears twice.
std::vector<std::string> windowIdentities(const WindowFacts& facts);

/// What a desktop file (freedesktop "Desktop Entry") says that helps name and show an application.
struct DesktopEntry {
    std::string icon; // an icon name or an absolute path
    std::string startupWmClass; // the X11 class its windows have
    std::string program; // the file name of the program its Exec line starts
};

/// Reads the [Desktop Entry] group of a desktop file's text; fields it lacks stay empty.
DesktopEntry parseDesktopEntry(std::string_view text);

/// The desktop file id for an app_id or desktop file name: the name without a trailing
/// ".desktop" and without any folder; empty when nothing is left or it could name a path outside
/// the applications folders (".." or a leading dot).
std::string desktopFileId(std::string_view name);

} // namespace vexa
