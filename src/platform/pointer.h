#pragma once

#include <QPoint>

#include <cstdint>

class QWidget;

namespace vexa {

/// Starts following the pointer through every mouse event of the application (once; later calls
/// do nothing). Needs a QApplication.
void trackPointer();

/// The pointer's position in global coordinates: asked of the X server on X11, else the last
/// position the program's own mouse events showed.
QPoint pointerPosition();

/// The widget under a global point, looked up through the visible top-level windows (windows that
/// take no input, such as a drag image, are passed over); null over no window of the program.
QWidget* widgetUnder(QPoint globalPos);

/// Bits of the key state a drag reports to its targets: the mouse buttons held and the modifiers.
enum KeyStateFlag : uint32_t {
    kLeftButtonHeld = 0x1,
    kRightButtonHeld = 0x2,
    kShiftHeld = 0x4,
    kControlHeld = 0x8,
    kMiddleButtonHeld = 0x10,
};

/// The key state (KeyStateFlag bits) of the current mouse buttons and keyboard modifiers.
uint32_t currentKeyState();

} // namespace vexa
