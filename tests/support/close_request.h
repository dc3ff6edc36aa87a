#pragma once

#include <string>

namespace vexa::test {

/// Sends `window` on `display` the WM_DELETE_WINDOW client message a window manager sends when
/// the user closes a window from the taskbar or the title bar. False when the display cannot be
/// opened.
bool sendCloseRequest(const std::string& display, unsigned long window);

} // namespace vexa::test
