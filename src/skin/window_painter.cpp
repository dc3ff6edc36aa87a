#include "skin/window_painter.h"

#include "platform/colors.h"
#include "skin/main_skin.h"

#include <QPainter>

namespace vexa {

namespace {

// The colour bar column and the keyboard overlay of the lighting page.
constexpr int kColorBarColumn = 390;
const QRect kColorBarSource(kColorBarColumn, 539, 1, 148);
const QRect kColorBarTarget(588, 539, 6, 148);
const QRect kKeyboardOverlay(75, 144, 777, 207);

void drawLightingPositions(
    QPainter& painter, const MainSkin& skin, const ProfileData& profile, const PositionFlags& selection)
{
    painter.setBrush(Qt::NoBrush);
    for (int q = 0; q < LED_COUNT; ++q) {
        const QRect rect = skin.positionRect(q).adjusted(2, 2, -2, -2);
        const QColor color = fromColorRef(PositionPaintColor(profile.KeyColor[q], selection[q]));
        if (!rect.isEmpty()) {
            painter.setPen(QPen(color, 2));
            painter.drawRoundedRect(rect, 1, 1);
        }
        if (q < KEY_COUNT) {
            for (const QRect& part : skin.KeyRegions[q])
                painter.fillRect(part, color);
        }
    }
}

} // namespace

uint32_t PositionPaintColor(int32_t keyColor, bool selected)
{
    const uint32_t c = static_cast<uint32_t>(keyColor);
    if (keyColor == 0 || keyColor == 1)
        return selected ? 0x808080 : c;
    if (selected)
        return c;
    auto dim = [c](int shift) { return (((c >> shift) & 0xFF) * 3 / 5) << shift; };
    return dim(0) | dim(8) | dim(16);
}

void PaintWindow(
    QImage& frame, const MainSkin& skin, int page, const ProfileData& profile, const PositionFlags& selection)
{
    QPainter painter(&frame);
    const QRect client = frame.rect();
    if (page == PAGE_ADVANCED) {
        painter.drawImage(client, skin.advanceScreen);
        return; // the statistics graph and heat map are drawn by the statistics page
    }
    if (page != PAGE_LIGHTING) {
        painter.drawImage(client, skin.MainScreen);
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
        painter.fillRect(skin.colorSwatch, fromColorRef(profile.LedColor));
        painter.drawImage(kColorBarTarget, frame.copy(kColorBarSource));
        drawLightingPositions(painter, skin, profile, selection);
        return;
    }
    if (style == 8)
        return;
    if (profile.ColorIndex >= 0 && profile.ColorIndex < 7)
        painter.fillRect(skin.colorSwatch, fromColorRef(PresetColors[profile.ColorIndex]));
    if (style == 6 && profile.ColorIndex == 7)
        painter.fillRect(skin.colorSwatch, fromColorRef(PresetColors[0]));
}

} // namespace vexa
