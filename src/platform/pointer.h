#pragma once

#include <QPoint>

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

} // namespace vexa
