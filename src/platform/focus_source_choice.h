#pragma once

#include "platform/focus_source.h"

#include <memory>

namespace vexa {

/// The way this desktop tells which window is in front, chosen once at start and said once in the
/// log: on an X11 session the X server's active window; on a Wayland session the wlroots
/// compositors' window list where the compositor keeps one, else a KWin script, else the GNOME
/// Shell extension; the X server's active window (XWayland windows) where nothing better is
/// there. Never null: a source that cannot work says why in its problem().
std::unique_ptr<FocusSource> chooseFocusSource();

} // namespace vexa
