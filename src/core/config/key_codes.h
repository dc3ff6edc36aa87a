#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

// The keyboard's own 8-bit key codes (16..159 keys, 240..244 mouse buttons), their Windows
// virtual-key codes and display names, and the key code of each colour position.

constexpr int kPositionCount = 106;

/// Display name of the key code (only its low 8 bits count); empty for codes without a name.
std::string_view keyName(uint32_t code);

/// Virtual-key code of the first table pair with this key code; 0 when there is none.
uint32_t virtualKeyOfCode(uint32_t code);

/// Key code of the first table pair with this virtual-key value; 0 when there is none.
uint8_t codeOfVirtualKey(uint32_t virtualKey);

/// Position index 0..105 of the first position with this key code; -1 when there is none.
int positionOfCode(uint32_t code);

/// Key code of position index 0..105; 0 for an index outside that range.
uint8_t codeOfPosition(int position);

} // namespace vexa
