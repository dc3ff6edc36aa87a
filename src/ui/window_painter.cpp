#include "ui/window_painter.h"

#include "platform/colors.h"
#include "platform/images.h"
#include "ui/main_skin.h"

#include <QPainter>

#include <algorithm>

namespace vexa {

namespace {

// The colour bar column and the keyboard overlay of the lighting page.
constexpr int kColorBarColumn = 390;
const QRect kColorBarSource(kColorBarColumn, 539, 1, 148);
const QRect kColorBarTarget(588, 539, 6, 148);
const QRect kKeyboardOverlay(75, 144, 777, 207);

/// The 2-pixel outline of a position, centred on the rectangle's edge like a 2-pixel pen. Its
/// corners are square, which at a corner of 2 x 2 pixels looks the same, and it is filled rather
/// than stroked so that a repaint of all 106 positions stays cheap.
void drawOutline(QPainter& painter, const QRect& rect, const QColor& color)
{
    const int left = rect.left() - 1;
    const int top = rect.top() - 1;
    const int width = rect.width() + 2;
    const int height = rect.height() + 2;
    painter.fillRect(left, top, width, 2, color);
    painter.fillRect(left, top + height - 2, width, 2, color);
    painter.fillRect(left, top + 2, 2, height - 4, color);
    painter.fillRect(left + width - 2, top + 2, 2, height - 4, color);
}

QColor positionColor(const ProfileData& profile, const PositionFlags& selection, int q)
{
    return fromColorRef(positionPaintColor(profile.KeyColor[q], selection[q]));
}

void drawOutlines(QPainter& painter, const MainSkin& skin, const ProfileData& profile, const PositionFlags& selection)
{
    for (int q = 0; q < kLedCount; ++q) {
        const QRect rect = skin.positionRect(q).adjusted(2, 2, -2, -2);
        if (!rect.isEmpty())
            drawOutline(painter, rect, positionColor(profile, selection, q));
    }
}

/// The frame pixels under a rectangle in window coordinates.
QRect framePixels(const QRect& rect, qreal ratio)
{
    if (ratio == 1.0)
        return rect;
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
}

/// Fills each key shape with its colour straight into the frame's rows: the shapes are ready run
/// rectangles, so this is only a few thousand short fills. The shapes are in window coordinates
/// and cover the same pixels at any frame scale.
void fillKeyShapes(QImage& frame, const MainSkin& skin, const ProfileData& profile, const PositionFlags& selection)
{
    const QRect bounds = frame.rect();
    const qreal ratio = frame.devicePixelRatio();
    for (int q = 0; q < kKeyCount; ++q) {
        const QRgb pixel = positionColor(profile, selection, q).rgb();
        for (const QRect& part : skin.keys.keyRegions[q]) {
            const QRect r = framePixels(part, ratio) & bounds;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
                std::fill(row + r.left(), row + r.left() + r.width(), pixel);
            }
        }
    }
}

} // namespace

uint32_t positionPaintColor(int32_t keyColor, bool selected)
{
    const uint32_t c = static_cast<uint32_t>(keyColor);
    if (keyColor == 0 || keyColor == 1)
        return selected ? 0x808080 : c;
    if (selected)
        return c;
    auto dim = [c](int shift) { return (((c >> shift) & 0xFF) * 3 / 5) << shift; };
    return dim(0) | dim(8) | dim(16);
}

void paintWindow(
    QImage& frame, const MainSkin& skin, Page page, const ProfileData& profile, const PositionFlags& selection)
{
    QPainter painter(&frame);
    const QRect client(QPoint(0, 0), logicalSize(frame));
    if (page == Page::Statistics) {
        painter.drawImage(client, skin.advanceScreen);
        return; // the statistics graph and heat map are drawn by the statistics page
    }
    if (page != Page::Lighting) {
        painter.drawImage(client, skin.mainScreen);
        return;
    }
    const int style = profile.LedStyle;
    if (style == 9) {
        painter.drawImage(client, skin.perKeyBackground);
    } else {
        painter.drawImage(client, style == 6 || style == 8 ? skin.effectBackground : skin.lightingBackground);
        painter.drawImage(kKeyboardOverlay, skin.keyboardOverlay);
    }
    if (style == 9) {
        painter.fillRect(skin.lighting.swatch, fromColorRef(profile.LedColor));
        painter.drawImage(kColorBarTarget, cloneArea(frame, kColorBarSource.x(), kColorBarSource.y(),
                                               kColorBarSource.width(), kColorBarSource.height()));
        drawOutlines(painter, skin, profile, selection);
        painter.end();
        fillKeyShapes(frame, skin, profile, selection);
        return;
    }
    if (style == 8)
        return;
    if (profile.ColorIndex >= 0 && profile.ColorIndex < 7)
        painter.fillRect(skin.lighting.swatch, fromColorRef(PresetColors[profile.ColorIndex]));
    if (style == 6 && profile.ColorIndex == 7)
        painter.fillRect(skin.lighting.swatch, fromColorRef(PresetColors[0]));
}

} // namespace vexa
