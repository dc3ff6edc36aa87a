#pragma once

#include "core/skin/region_rules.h"

#include <cstdint>

#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>

class QWidget;

namespace vexa {

/// The most pixels a picture may have (4096 x 4096); a file that claims more loads as no picture.
constexpr int64_t kMaxPicturePixels = 4096 * 4096;

/// Loads a picture file (PNG, JPEG, BMP, GIF). A missing, empty, undecodable or too large file
/// gives the empty image, so a control made from it still exists and draws nothing.
QImage loadPicture(const QString& path);

/// The name of the twice-as-fine variant of a picture, in Qt's naming: "main.png" -> "main@2x.png".
QString doubleResolutionPath(const QString& path);

/// Loads a picture for a screen of `devicePixelRatio`. Above 1, the file's @2x variant is taken
/// when it has exactly twice the plain picture's size; it carries the device pixel ratio 2, so it
/// is laid out and drawn at the plain picture's size with twice the detail. Otherwise (and for a
/// skin without @2x pictures) this is the plain picture.
QImage loadPicture(const QString& path, qreal devicePixelRatio);

/// The size of a picture in window coordinates (its pixels divided by its device pixel ratio).
QSize logicalSize(const QImage& image);

/// Makes `target` the picture of the file and returns its size; (0, 0) and an empty target when
/// the file cannot be read or decoded.
QSize loadPictureFile(const QString& path, QImage& target);

/// Makes `target` a copy of the rectangle (left, top)-(right, bottom) of `source`; an empty
/// source leaves the target as it was; an empty area makes it empty. Coordinates are window coordinates: of a @2x picture the
/// copy takes twice the pixels and keeps its device pixel ratio.
void cutBitmap(QImage& target, const QImage& source, int left, int top, int right, int bottom);

/// A copy of the area (x, y, width, height) of `image` in window coordinates, like `cutBitmap`;
/// empty for an empty image or area.
QImage cloneArea(const QImage& image, int x, int y, int width, int height);

/// The pixels of a 32-bit image (RGB32 or ARGB32) as the region rules read them.
PixelView pixelView(const QImage& image);

/// The region of run rectangles, batch by batch.
QRegion regionFromRuns(const RegionRuns& runs);

/// The window shape of a mask picture (exact white is outside); the empty region for an empty
/// picture and for an all-white one.
QRegion regionFromBitmap(const QImage& mask);

/// The shape of a key image (blue 255 and alpha + green + red >= 600 is inside).
QRegion regionFromKeyImage(const QImage& keyImage);

/// The pixels of `image` whose colour differs from `rgb` (0x00RRGGBB).
QRegion regionExcludingColor(const QImage& image, uint32_t rgb);

/// Gives the window the shape of `region`. An empty region shows nothing of the window (the way a
/// window with a region of no rectangles looks), unlike an unshaped window.
void setWindowShape(QWidget* window, const QRegion& region);

} // namespace vexa
