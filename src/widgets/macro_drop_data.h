#pragma once

#include "platform/drag_channel.h"

#include <QPoint>

#include <cstdint>

namespace vexa {

/// The record a drop-target message carries in its wParam (a pointer to it; 0 for a leave).
struct MacroDropData {
    const DragData* dataObject = nullptr;
    uint32_t keyState = 0; // enter and over only
    uint32_t dropEffect = 0; // drop: the effect; extended drop: the default effect
    uint32_t dropEffectList = 0; // extended drop: the allowed effects
    QPoint point; // client coordinates of the target window
};

/// The record a drop-target message points at; null for a message without one.
inline const MacroDropData* dropInfoOf(intptr_t wParam)
{
    return reinterpret_cast<const MacroDropData*>(wParam);
}

} // namespace vexa
