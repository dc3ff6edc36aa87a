#pragma once

#include <QPalette>

class QApplication;

namespace vexa {

/// The dark palette of the default skin's graphite look: window and dialog surfaces, the dark
/// bases of lists and fields, light text, a red selection.
QPalette darkPalette();

/// Gives the whole application the dark look, once at start-up: a style that draws from the
/// palette (the desktop's own may draw light controls whatever the palette says), the dark
/// palette, and dark scroll bars whose handle is hidden while there is nothing to scroll.
/// Message boxes, file dialogs (Qt's own, not the desktop's), lists and scroll bars then follow it
/// without styles of their own.
void applyDarkLook(QApplication& application);

} // namespace vexa
