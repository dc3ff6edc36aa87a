#pragma once

#include "core/config/config_model.h"

#include <QRegion>

#include <array>

namespace vexa {

class KeyButton;

/// The keys page's keyboard as the skin builds it: a button per key the skin places (null where it
/// places none) and each key's shape in window client coordinates.
struct KeysControls {
    std::array<KeyButton*, kKeyCount> keyButtons {};
    std::array<QRegion, kKeyCount> keyRegions;
};

} // namespace vexa
