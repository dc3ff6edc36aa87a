#pragma once

#include <QColor>

#include <cstdint>

namespace vexa {

/// The colour of a 0x00BBGGRR value, the form colours have in the skin and the configuration.
inline QColor fromColorRef(uint32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

/// The 0x00BBGGRR value of a colour.
inline uint32_t toColorRef(const QColor& color)
{
    return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8)
        | (static_cast<uint32_t>(color.blue()) << 16);
}

} // namespace vexa
