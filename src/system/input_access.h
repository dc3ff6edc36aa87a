#pragma once

namespace vexa {

/// Whether the hook library can hear keys and clicks made in native Wayland windows here. On an
/// X11 session it hears them through the X server. A Wayland compositor tells other programs no
/// input, so there only input devices this user may read (/dev/input/event*) let it hear them;
/// through XWayland it hears X11 programs' windows alone.
bool hearsNativeWaylandInput();

} // namespace vexa
