#pragma once

#include "platform/drag_channel.h"

#include <QPoint>

#include <cstdint>

namespace vexa {

/// What a drop target hears of a drag: the data and, depending on the step, the key state or
/// the drop effects.
struct MacroDropData {
    const DragData* dataObject = nullptr;
    uint32_t keyState = 0; // enter and over only
    uint32_t dropEffect = 0; // drop: the effect; extended drop: the default effect
    uint32_t dropEffectList = 0; // extended drop: the allowed effects
    QPoint point; // client coordinates of the target window
};

} // namespace vexa
