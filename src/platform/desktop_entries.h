#pragma once

#include "core/desktop/window_identity.h"

#include <QIcon>
#include <QString>

#include <string>

namespace vexa {

/// What the installed desktop file of an application says: `id` is an app_id or a desktop file
/// name. Empty fields when no such file is installed. Read once per id and kept.
const DesktopEntry& installedDesktopEntry(const std::string& id);

/// The icon a desktop file names (a theme name or a path); null when there is none.
QIcon desktopEntryIcon(const DesktopEntry& entry);

/// `facts` with the names the application's desktop file gives (by its desktop file name, else
/// its app_id) added.
WindowFacts withDesktopEntryNames(WindowFacts facts);

/// The file name of the program a process of this machine runs; empty when it cannot be read.
QString executableOfProcess(qint64 pid);

/// Whether a window of `appId` (a Wayland app_id, an X11 class or a desktop file name) is one of
/// this program's windows.
bool isOwnApplicationId(const QString& appId);

} // namespace vexa
