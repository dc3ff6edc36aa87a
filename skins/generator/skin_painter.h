#pragma once

#include "skin_layout.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

namespace vexa::skin {

/// The four looks of a page picture.
enum class State { Normal, Over, Down, Disabled };

/// What a lighting page background carries besides the controls.
enum class LightingBackground {
    None, // a state picture of the page
    Effects, // the background of the effects: dimmed spectrum, glow under the key caps
    Plain, // the same without the glow (the effect background shared with lights off)
    PerKey, // the per-key colour background: key caps drawn, full spectrum
};

/// Loads the fonts the pictures use; false when none of them is installed (the pictures then use
/// whatever the font configuration offers).
bool loadFonts();

/// The face the pictures' labels are drawn in (after loadFonts()); the skin names it so that the
/// window draws its own captions in the same face.
QString fontFamily();

/// A full-window picture of `page` (Main, Advance or Color) with every control in `state`, drawn
/// with `scale` pixels per window pixel (2 for the @2x pictures of fine screens).
QImage renderPage(File page, State state, LightingBackground background = LightingBackground::None, int scale = 1);

/// The window shape: white outside the rounded outline, black inside.
QImage renderMask(int width, int height, int radius);

/// The keyboard overlay: key caps on a transparent picture of the keyboard area's size.
QImage renderKeyboardOverlay(int scale = 1);

/// The shape of one key: opaque white over its key cap's top, the legend left out, so that the
/// colour painted into the region keeps the legend readable. Pixel (0, 0) lies one row below the
/// top left corner of the key's cell.
QImage renderKeyShape(const KeyCap& key);

/// A picture of the warning dialog for `file` (Warn or Reset): the message `message` (0 .. 2), or
/// with message -1 the plain dialog, with the buttons in `state`.
QImage renderDialog(File file, int message, State state, int scale = 1);
QSize dialogSize();

/// A popup menu picture of `rows` rows, the rows at rest or highlighted.
QImage renderMenu(int width, int rows, bool highlighted, int scale = 1);

/// The background of the macro name drop-down.
QImage renderNameMenuBackground(int width, int height, int scale = 1);

/// The pictures of the region buttons: `kind` is "Record", "Stop", "APMStart" or "APMStop";
/// `hot` gives the highlighted picture. The pixels outside the shape have the top left colour.
QImage renderRegionButton(const QString& kind, bool hot, QSize size, int scale = 1);

/// The slider thumbs (each also at `scale` pixels per window pixel): the round thumb of the horizontal sliders and the marker of the vertical one.
QImage renderHorizontalThumb(int scale = 1);
QImage renderVerticalThumb(int scale = 1);

/// The program's icon, `size` pixels square: a raised key cap carrying the red "V", on a
/// transparent background. Drawn with paths only, so it does not depend on installed fonts.
QImage renderAppIcon(int size);

} // namespace vexa::skin
