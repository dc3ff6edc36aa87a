#include "core/config/key_codes.h"

#include <array>

namespace vexa {

namespace {

struct CodePair {
    uint8_t code;
    uint16_t virtualKey; // a virtual-key code, or one of our own values above 255
};

struct CodeName {
    uint8_t code;
    std::string_view name;
};

// clang-format off
// Position number - 1 -> key code.
constexpr std::array<uint8_t, kPositionCount> kKeyPositionCode = {
    21, 24, 32, 35, 37, 85, 61, 67, 64, 80, 81, 97, 89, 122, 121, 118,
    16, 17, 25, 33, 41, 40, 48, 49, 57, 65, 73, 72, 56, 83, 88, 112,
    104, 102, 94, 110, 111, 19, 18, 26, 34, 42, 43, 51, 50, 58, 66, 74,
    75, 59, 84, 96, 113, 105, 98, 90, 106, 114, 27, 20, 28, 36, 44, 45,
    53, 52, 60, 68, 76, 77, 86, 99, 91, 107, 131, 22, 30, 38, 46, 47,
    55, 54, 62, 70, 79, 134, 117, 100, 92, 108, 116, 136, 156, 125, 87, 127,
    23, 154, 142, 119, 103, 95, 93, 109, 31, 39,
};

// (key code, virtual-key value) pairs, searched in this order in both directions.
constexpr std::array<CodePair, 149> kKeyCodeVirtualKey = {{
    {16, 192}, {17, 49}, {18, 81}, {19, 9}, {20, 65}, {21, 27}, {22, 90}, {23, 510},
    {24, 112}, {25, 50}, {26, 87}, {27, 20}, {28, 83}, {29, 0}, {30, 88}, {31, 499},
    {32, 113}, {33, 51}, {34, 69}, {35, 114}, {36, 68}, {37, 115}, {38, 67}, {39, 500},
    {40, 53}, {41, 52}, {42, 82}, {43, 84}, {44, 70}, {45, 71}, {46, 86}, {47, 66},
    {48, 54}, {49, 55}, {50, 85}, {51, 89}, {52, 74}, {53, 72}, {54, 77}, {55, 78},
    {56, 187}, {57, 56}, {58, 73}, {59, 221}, {60, 75}, {61, 117}, {62, 188}, {63, 0},
    {64, 119}, {65, 57}, {66, 79}, {67, 118}, {68, 76}, {69, 0}, {70, 190}, {71, 0},
    {72, 189}, {73, 48}, {74, 80}, {75, 219}, {76, 186}, {77, 222}, {78, 0}, {79, 191},
    {80, 120}, {81, 121}, {82, 0}, {83, 8}, {84, 220}, {85, 116}, {86, 13}, {87, 32},
    {88, 45}, {89, 123}, {90, 104}, {91, 101}, {92, 98}, {93, 96}, {94, 111}, {95, 39},
    {96, 46}, {97, 122}, {98, 103}, {99, 100}, {100, 97}, {101, 0}, {102, 144}, {103, 40},
    {104, 33}, {105, 34}, {106, 105}, {107, 102}, {108, 99}, {109, 110}, {110, 106}, {111, 109},
    {112, 36}, {113, 35}, {114, 107}, {115, 0}, {116, 269}, {117, 38}, {118, 19}, {119, 37},
    {120, 0}, {121, 145}, {122, 44}, {123, 0}, {124, 0}, {125, 164}, {126, 0}, {127, 165},
    {128, 0}, {129, 0}, {130, 0}, {131, 160}, {132, 0}, {133, 0}, {134, 161}, {135, 0},
    {136, 162}, {137, 0}, {138, 0}, {139, 0}, {140, 0}, {141, 0}, {142, 163}, {143, 173},
    {144, 181}, {145, 179}, {146, 178}, {147, 177}, {148, 177}, {149, 0}, {150, 175}, {151, 174},
    {152, 0}, {153, 172}, {154, 93}, {155, 0}, {156, 91}, {157, 0}, {158, 0}, {159, 251},
    {240, 1}, {241, 2}, {242, 4}, {243, 5}, {244, 6},
}};

constexpr std::array<CodeName, 126> kKeyCodeName = {{
    {16, "~"},
    {17, "1"},
    {18, "Q"},
    {19, "TAB"},
    {20, "A"},
    {21, "ESC"},
    {22, "Z"},
    {23, "(MuHenkan)"},
    {24, "F1"},
    {25, "2"},
    {26, "W"},
    {27, "Caps Lock"},
    {28, "S"},
    {30, "X"},
    {32, "F2"},
    {33, "3"},
    {34, "E"},
    {35, "F3"},
    {36, "D"},
    {37, "F4"},
    {38, "C"},
    {39, "Hanguel(Korean)"},
    {40, "5"},
    {41, "4"},
    {42, "R"},
    {43, "T"},
    {44, "F"},
    {45, "G"},
    {46, "V"},
    {47, "B"},
    {48, "6"},
    {49, "7"},
    {50, "U"},
    {51, "Y"},
    {52, "J"},
    {53, "H"},
    {54, "M"},
    {55, "N"},
    {56, "="},
    {57, "8"},
    {58, "I"},
    {59, "]"},
    {60, "K"},
    {61, "F6"},
    {62, ","},
    {63, "`(Dos/v)"},
    {64, "F8"},
    {65, "9"},
    {66, "O"},
    {67, "F7"},
    {68, "L"},
    {69, "Henkan(Dos/v)"},
    {70, "."},
    {71, "Katakana(Dos/v)"},
    {72, "-"},
    {73, "0"},
    {74, "P"},
    {75, "["},
    {76, ";"},
    {77, "'"},
    {78, "$/}(102W)"},
    {79, "/"},
    {80, "F9"},
    {81, "F10"},
    {82, "V-(Dos/v)"},
    {83, "Backspace"},
    {84, "\\"},
    {85, "F5"},
    {86, "Enter"},
    {87, "Space Bar"},
    {88, "Insert"},
    {89, "F12"},
    {90, "Num 8"},
    {91, "Num 5"},
    {92, "Num 2"},
    {93, "Num 0"},
    {94, "Num /"},
    {95, "Right"},
    {96, "Delete"},
    {97, "F11"},
    {98, "Num 7"},
    {99, "Num 4"},
    {100, "Num 1"},
    {101, "NA"},
    {102, "Num Lock"},
    {103, "Down"},
    {104, "Pageup"},
    {105, "Pagedown"},
    {106, "Num 9"},
    {107, "Num 6"},
    {108, "Num 3"},
    {109, "Num del"},
    {110, "Num *"},
    {111, "Num -"},
    {112, "Home"},
    {113, "End"},
    {114, "Num +"},
    {115, "NA"},
    {116, "Num Enter"},
    {117, "Up"},
    {118, "Pause/Break"},
    {119, "Left"},
    {120, "NA"},
    {121, "Scroll Lock"},
    {122, "PrtScr"},
    {123, "NA"},
    {124, "NA"},
    {125, "Alt"},
    {127, "R Alt"},
    {131, "Shift"},
    {134, "R Shift"},
    {135, "Profile"},
    {136, "Ctrl"},
    {142, "R Ctrl"},
    {143, "Mute"},
    {154, "App"},
    {155, "DPad NE"},
    {156, "Win"},
    {157, "DPad SE"},
    {158, "DPad SW"},
    {159, "DPad NW"},
    {240, "Left Button"},
    {241, "Right Button"},
    {242, "Middle Button"},
    {243, "X Button1"},
    {244, "X Button2"},
}};
// clang-format on

constexpr std::array<std::string_view, 256> makeNameByCode()
{
    std::array<std::string_view, 256> names {};
    for (const CodeName& entry : kKeyCodeName)
        names[entry.code] = entry.name;
    return names;
}

constexpr std::array<std::string_view, 256> kNameByCode = makeNameByCode();

// The first pair of each code, so that compiling a macro looks a code up in one step.
constexpr std::array<uint16_t, 256> makeVirtualKeyByCode()
{
    std::array<uint16_t, 256> values {};
    std::array<bool, 256> seen {};
    for (const CodePair& pair : kKeyCodeVirtualKey) {
        if (seen[pair.code])
            continue;
        seen[pair.code] = true;
        values[pair.code] = pair.virtualKey;
    }
    return values;
}

constexpr std::array<uint16_t, 256> kVirtualKeyByCode = makeVirtualKeyByCode();

} // namespace

std::string_view keyName(uint32_t code)
{
    return kNameByCode[code & 0xFF];
}

uint32_t virtualKeyOfCode(uint32_t code)
{
    return code < kVirtualKeyByCode.size() ? kVirtualKeyByCode[code] : 0;
}

uint8_t codeOfVirtualKey(uint32_t virtualKey)
{
    for (const CodePair& pair : kKeyCodeVirtualKey) {
        if (pair.virtualKey == virtualKey)
            return pair.code;
    }
    return 0;
}

int positionOfCode(uint32_t code)
{
    for (int position = 0; position < kPositionCount; ++position) {
        if (kKeyPositionCode[position] == code)
            return position;
    }
    return -1;
}

uint8_t codeOfPosition(int position)
{
    if (position < 0 || position >= kPositionCount)
        return 0;
    return kKeyPositionCode[position];
}

} // namespace vexa
