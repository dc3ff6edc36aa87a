#pragma once

#include "core/config/config_model.h"
#include "ui/page.h"

#include <QImage>

#include <array>
#include <cstdint>

class QPainter;

namespace vexa {

class MainSkin;

/// The seven preset colours (0x00BBGGRR), in preset button order.
constexpr std::array<uint32_t, 7> PresetColors { 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF };

using PositionFlags = std::array<bool, kLedCount>;

/// The colour a lighting position is drawn in: positions without colour (0 or 1) are grey when
/// selected and drawn in that value otherwise; coloured ones are dimmed to 3/5 unless selected.
uint32_t positionPaintColor(int32_t keyColor, bool selected);

/// Draws the window's background and overlays of `page` into `frame` (the client size); the
/// controls draw themselves. Pictures are only copied and ready regions filled.
void paintWindow(
    QImage& frame, const MainSkin& skin, Page page, const ProfileData& profile, const PositionFlags& selection);

} // namespace vexa
