#include "skin_layout.h"

#include "core/config/key_codes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace vexa::skin {

namespace {

Control button(File file, int key, std::string name, Rect rect, Kind kind, std::string caption = {},
    Icon icon = Icon::None, Group group = Group::None)
{
    Control c;
    c.file = file;
    c.key = key;
    c.name = std::move(name);
    c.rect = rect;
    c.kind = kind;
    c.caption = std::move(caption);
    c.icon = icon;
    c.group = group;
    return c;
}

Control captioned(File file, int key, std::string name, Rect rect, Kind kind, std::string text, Icon icon = Icon::None)
{
    Control c = button(file, key, std::move(name), rect, kind, {}, icon);
    c.text = std::move(text);
    return c;
}

Control label(File file, int key, std::string caption, Rect rect, Group group)
{
    Control c
        = button(file, key, "Label" + std::to_string(key), rect, Kind::Label, std::move(caption), Icon::None, group);
    c.section = Section::TextPos;
    return c;
}

std::vector<Control> buildControls()
{
    std::vector<Control> all;
    auto add = [&all](Control c) { all.push_back(std::move(c)); };

    // skin_main.ini [BUTTONPOS]: the title bar, the profile buttons and the two extra lighting zones.
    {
        const File f = File::Main;
        Control keysTab = captioned(f, 10, "TabKeys", { 256, 26, 128, 54 }, Kind::Tab, "KEYS");
        keysTab.checked = true;
        add(keysTab);
        add(captioned(f, 11, "TabAdvanced", { 512, 26, 128, 54 }, Kind::Tab, "STATISTICS"));
        add(captioned(f, 12, "TabLighting", { 384, 26, 128, 54 }, Kind::Tab, "LIGHTING"));
        add(button(f, 17, "Website", { 780, 22, 36, 36 }, Kind::WindowButton, {}, Icon::Globe));
        add(button(f, 18, "Minimize", { 824, 22, 36, 36 }, Kind::WindowButton, {}, Icon::Minimise));
        add(button(f, 19, "Close", { 868, 22, 36, 36 }, Kind::WindowButton, {}, Icon::Close));
        add(captioned(f, 14, "Import", { 560, 94, 108, 30 }, Kind::CaptionButton, "IMPORT", Icon::Import));
        add(captioned(f, 15, "Export", { 674, 94, 108, 30 }, Kind::CaptionButton, "EXPORT", Icon::Export));
        add(captioned(f, 16, "Reset", { 788, 94, 64, 30 }, Kind::CaptionButton, "RESET"));
        add(button(f, 4, "LogoLight", { 75, 94, 96, 30 }, Kind::Toggle, "LOGO", Icon::None, Group::E));
        add(button(f, 5, "EdgeLight", { 179, 94, 96, 30 }, Kind::Toggle, "EDGE", Icon::None, Group::E));
        // The three profile slots, the application bound to the current profile, and the tray switch.
        add(button(f, 21, "Profile1", { 287, 94, 32, 30 }, Kind::Button, "1"));
        add(button(f, 22, "Profile2", { 323, 94, 32, 30 }, Kind::Button, "2"));
        add(button(f, 23, "Profile3", { 359, 94, 32, 30 }, Kind::Button, "3"));
        add(button(f, 24, "ProfileApp", { 397, 94, 157, 30 }, Kind::Dropdown));
        add(button(f, 25, "Tray", { 664, 36, 100, 28 }, Kind::Toggle, "TRAY"));
    }

    // skin_macro.ini: the macro library and the macro editor of the keys page.
    {
        const File f = File::Macro;
        add(button(f, 16, "FilterBox", { 91, 412, 168, 28 }, Kind::Edit));
        add(button(f, 17, "Filter", { 263, 412, 36, 28 }, Kind::IconButton, {}, Icon::Search));
        add(button(f, 6, "AddMacro", { 91, 654, 66, 30 }, Kind::Button, "NEW"));
        add(button(f, 7, "DeleteMacro", { 162, 654, 66, 30 }, Kind::Button, "DELETE"));
        add(button(f, 8, "MacroFile", { 233, 654, 66, 30 }, Kind::Button, "FILE", Icon::Chevron));
        add(button(f, 20, "ClearKeys", { 91, 696, 208, 30 }, Kind::Button, "CLEAR ALL KEYS"));
        add(button(f, 18, "Spare1", {}, Kind::Unused));
        add(button(f, 19, "Spare2", {}, Kind::Unused));
        add(button(f, 9, "MacroName", { 343, 412, 300, 30 }, Kind::Dropdown));
        add(button(f, 10, "NameBox", { 659, 412, 177, 30 }, Kind::Edit));
        Control record = button(f, 15, "Record", { 659, 452, 177, 40 }, Kind::RegionButton);
        add(record);
        add(button(f, 5, "Insert", { 659, 504, 86, 28 }, Kind::Button, "INSERT"));
        add(button(f, 1, "Modify", { 750, 504, 86, 28 }, Kind::Button, "MODIFY"));
        add(button(f, 4, "MoveUp", { 659, 538, 86, 28 }, Kind::Button, "MOVE UP"));
        add(button(f, 3, "MoveDown", { 750, 538, 86, 28 }, Kind::Button, "MOVE DOWN"));
        add(button(f, 2, "DeleteStep", { 659, 572, 177, 28 }, Kind::Button, "DELETE STEP"));
        add(button(f, 11, "DelayReal", { 659, 632, 177, 26 }, Kind::Radio, "Record real delays"));
        add(button(f, 12, "DelayFixed", { 659, 662, 114, 26 }, Kind::Radio, "Fixed delay"));
        add(button(f, 14, "DelayBox", { 779, 662, 38, 26 }, Kind::Edit));
        add(button(f, 13, "DelayNone", { 659, 692, 177, 26 }, Kind::Radio, "No delays"));
        Control names = button(f, 1, "MacroList", { 91, 448, 208, 198 }, Kind::List);
        names.section = Section::MacroDisplay;
        add(names);
        Control events = button(f, 2, "EventList", { 343, 452, 300, 268 }, Kind::List);
        events.section = Section::MacroDisplay;
        add(events);
    }

    // skin_advance.ini: the statistics page (its tab stays hidden).
    {
        const File f = File::Advance;
        add(button(f, 1, "OSD", { 91, 412, 180, 30 }, Kind::Toggle, "STRIKE OVERLAY"));
        add(button(f, 2, "APMStart", { 91, 456, 180, 40 }, Kind::RegionButton));
        add(button(f, 3, "APM", { 91, 532, 180, 44 }, Kind::Readout, "ACTIONS PER MINUTE"));
        add(button(f, 4, "APMMax", { 91, 612, 180, 44 }, Kind::Readout, "PEAK"));
        add(button(f, 5, "Chart", { 295, 412, 541, 316 }, Kind::Area));
    }

    // skin_color.ini: the lighting page.
    {
        const File f = File::Color;
        add(button(f, 1, "Effect", { 91, 412, 246, 32 }, Kind::Dropdown, {}, Icon::Chevron));
        add(button(f, 2, "Direction", { 91, 472, 246, 32 }, Kind::Dropdown, {}, Icon::Chevron, Group::A));
        add(button(f, 3, "Brightness", { 677, 436, 129, 26 }, Kind::HSlider, {}, Icon::None, Group::B));
        add(button(f, 4, "Speed", { 677, 512, 129, 26 }, Kind::HSlider, {}, Icon::None, Group::C));
        add(button(f, 32, "BrightnessUp", { 810, 436, 26, 26 }, Kind::IconButton, {}, Icon::Plus, Group::B));
        add(button(f, 31, "BrightnessDown", { 647, 436, 26, 26 }, Kind::IconButton, {}, Icon::Minus, Group::B));
        add(button(f, 42, "SpeedUp", { 810, 512, 26, 26 }, Kind::IconButton, {}, Icon::Plus, Group::C));
        add(button(f, 41, "SpeedDown", { 647, 512, 26, 26 }, Kind::IconButton, {}, Icon::Minus, Group::C));
        static const char* presetNames[7] = { "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White" };
        for (int i = 0; i < 7; ++i) {
            Control p = button(f, 5 + i, std::string("Preset") + presetNames[i],
                { kPresetMarkers[i] - 12, 408, 24, 24 }, Kind::Preset, {}, Icon::None, Group::F);
            p.color = kPresetColors[i];
            add(p);
        }
        const int rows[3] = { 570, 602, 634 };
        const int edits[3] = { 13, 16, 19 };
        for (int i = 0; i < 3; ++i) {
            const char* channel[3] = { "Red", "Green", "Blue" };
            add(button(f, edits[i], std::string(channel[i]) + "Box", { 703, rows[i], 101, 26 }, Kind::Edit, {},
                Icon::None, Group::D));
            add(button(f, edits[i] + 1, std::string(channel[i]) + "Up", { 810, rows[i], 26, 26 }, Kind::IconButton, {},
                Icon::Plus, Group::D));
            add(button(f, edits[i] + 2, std::string(channel[i]) + "Down", { 673, rows[i], 26, 26 }, Kind::IconButton,
                {}, Icon::Minus, Group::D));
        }
        add(button(f, 22, "Swatch", { 381, 450, 100, 64 }, Kind::Swatch));
        add(button(f, 23, "Picker", kPickerRect, Kind::Area));
        add(button(f, 24, "Saturation", { 596, 533, 18, 160 }, Kind::VSlider, {}, Icon::None, Group::D));
        add(button(f, 25, "ClearColors", { 647, 670, 189, 28 }, Kind::Button, "CLEAR SELECTED", Icon::None, Group::D));
        Control hex = button(f, 33, "HexColor", { 493, 470, 110, 44 }, Kind::Readout, {}, Icon::None, Group::D);
        add(hex);
        add(button(f, 26, "EffectList", { 91, 530, 246, 114 }, Kind::List));
        add(button(f, 27, "ApplyEffect", { 91, 652, 246, 28 }, Kind::Button, "APPLY EFFECT"));
        add(button(f, 28, "SaveLighting", { 91, 688, 120, 40 }, Kind::AccentButton, "SAVE"));
        add(button(f, 29, "RevertLighting", { 217, 688, 58, 40 }, Kind::Button, "UNDO"));
        add(button(f, 30, "DefaultLighting", { 279, 688, 58, 40 }, Kind::Button, "DEFAULT"));
        add(button(f, 34, "KeyboardArea", kKeyboardArea, Kind::Area));

        add(label(f, 1, "DIRECTION", { 91, 452, 246, 16 }, Group::A));
        add(label(f, 2, "BRIGHTNESS", { 647, 414, 189, 16 }, Group::B));
        add(label(f, 3, "DIM", { 677, 464, 60, 14 }, Group::B));
        add(label(f, 4, "BRIGHT", { 746, 464, 60, 14 }, Group::B));
        add(label(f, 5, "SPEED", { 647, 490, 189, 16 }, Group::C));
        add(label(f, 6, "SLOW", { 677, 540, 60, 14 }, Group::C));
        add(label(f, 7, "FAST", { 746, 540, 60, 14 }, Group::C));
        add(label(f, 9, "R", { 647, 570, 22, 26 }, Group::D));
        add(label(f, 10, "G", { 647, 602, 22, 26 }, Group::D));
        add(label(f, 11, "B", { 647, 634, 22, 26 }, Group::D));
        add(label(f, 12, "HEX", { 493, 450, 110, 16 }, Group::D));
    }

    // The warning dialogs: one button (OK) or two (confirm, cancel).
    add(button(File::Warn, 1, "OK", { 150, 168, 100, 32 }, Kind::AccentButton, "OK"));
    add(button(File::Reset, 1, "OK", { 92, 168, 104, 32 }, Kind::AccentButton, "CONFIRM"));
    add(button(File::Reset, 2, "Cancel", { 204, 168, 104, 32 }, Kind::Button, "CANCEL"));
    return all;
}

// Legends of the keycaps, from the key names with shorter forms where a name does not fit.
std::string legendOf(std::string_view name, std::string& shifted)
{
    static const std::map<std::string, std::pair<std::string, std::string>> special = {
        { "~", { "`", "~" } },
        { "1", { "1", "!" } },
        { "2", { "2", "@" } },
        { "3", { "3", "#" } },
        { "4", { "4", "$" } },
        { "5", { "5", "%" } },
        { "6", { "6", "^" } },
        { "7", { "7", "&" } },
        { "8", { "8", "*" } },
        { "9", { "9", "(" } },
        { "0", { "0", ")" } },
        { "-", { "-", "_" } },
        { "=", { "=", "+" } },
        { "[", { "[", "{" } },
        { "]", { "]", "}" } },
        { "\\", { "\\", "|" } },
        { ";", { ";", ":" } },
        { "'", { "'", "\"" } },
        { ",", { ",", "<" } },
        { ".", { ".", ">" } },
        { "/", { "/", "?" } },
        { "ESC", { "Esc", "" } },
        { "TAB", { "Tab", "" } },
        { "PrtScr", { "PrtSc", "" } },
        { "Scroll Lock", { "ScrLk", "" } },
        { "Pause/Break", { "Pause", "" } },
        { "Insert", { "Ins", "" } },
        { "Delete", { "Del", "" } },
        { "Pageup", { "PgUp", "" } },
        { "Pagedown", { "PgDn", "" } },
        { "Num Lock", { "Num", "" } },
        { "Num del", { ".", "Del" } },
        { "Num Enter", { "Enter", "" } },
        { "Num -", { "\u2212", "" } },
        { "Space Bar", { "", "" } },
        { "(MuHenkan)", { "Fn", "" } },
        { "App", { "Menu", "" } },
        { "Up", { "\u25B2", "" } },
        { "Down", { "\u25BC", "" } },
        { "Left", { "\u25C0", "" } },
        { "Right", { "\u25B6", "" } },
        { "Caps Lock", { "Caps", "" } },
    };
    std::string key(name);
    shifted.clear();
    if (auto it = special.find(key); it != special.end()) {
        shifted = it->second.second;
        return it->second.first;
    }
    if (key.rfind("Num ", 0) == 0)
        return key.substr(4);
    if (key.rfind("R ", 0) == 0)
        return key.substr(2);
    return key;
}

std::vector<KeyCap> buildKeyCaps()
{
    // Units of the full-size layout: 15 units of main block, the navigation block and the
    // number pad, with two gaps; six rows with a gap under the function row.
    const double u = 33.0, uh = 31.0, x0 = 78.0, y0 = 147.0, gap = 22.5;
    const double nav = x0 + 15 * u + gap, pad = nav + 3 * u + gap;
    struct Slot {
        double x; // in pixels from the left of the window
        int row; // 0 = function row
        double w = 1;
        double h = 1;
    };
    std::vector<Slot> slots;
    auto mainRow = [&](int row, std::initializer_list<double> widths) {
        double x = x0;
        for (double w : widths) {
            slots.push_back({ x, row, w });
            x += w * u;
        }
    };
    // Function row.
    slots.push_back({ x0, 0 });
    for (int i = 0; i < 12; ++i)
        slots.push_back({ x0 + (2 + i + (i / 4) * 0.5) * u, 0 });
    for (int i = 0; i < 3; ++i)
        slots.push_back({ nav + i * u, 0 });
    // Number row.
    mainRow(1, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2 });
    for (int i = 0; i < 3; ++i)
        slots.push_back({ nav + i * u, 1 });
    for (int i = 0; i < 4; ++i)
        slots.push_back({ pad + i * u, 1 });
    // Tab row.
    mainRow(2, { 1.5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5 });
    for (int i = 0; i < 3; ++i)
        slots.push_back({ nav + i * u, 2 });
    for (int i = 0; i < 3; ++i)
        slots.push_back({ pad + i * u, 2 });
    slots.push_back({ pad + 3 * u, 2, 1, 2 });
    // Caps row.
    mainRow(3, { 1.75, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.25 });
    for (int i = 0; i < 3; ++i)
        slots.push_back({ pad + i * u, 3 });
    // Shift row.
    mainRow(4, { 2.25, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.75 });
    slots.push_back({ nav + u, 4 });
    for (int i = 0; i < 3; ++i)
        slots.push_back({ pad + i * u, 4 });
    slots.push_back({ pad + 3 * u, 4, 1, 2 });
    // Bottom row.
    mainRow(5, { 1.25, 1.25, 1.25, 6.25, 1.25, 1.25, 1.25, 1.25 });
    for (int i = 0; i < 3; ++i)
        slots.push_back({ nav + i * u, 5 });
    slots.push_back({ pad, 5, 2 });
    slots.push_back({ pad + 2 * u, 5 });

    std::vector<KeyCap> keys;
    for (size_t p = 0; p < slots.size(); ++p) {
        const Slot& s = slots[p];
        const double top = s.row == 0 ? y0 : y0 + 45 + (s.row - 1) * uh;
        const int left = int(std::lround(s.x)) + 1;
        const int right = int(std::lround(s.x + s.w * u)) - 1;
        const int y = int(std::lround(top)) + 1;
        const int bottom = int(std::lround(top + s.h * uh)) - 1;
        KeyCap k;
        k.position = int(p);
        k.cell = { left, y, right - left, bottom - y };
        const std::string_view name = keyName(codeOfPosition(int(p)));
        k.legend = legendOf(name, k.shifted);
        char id[16];
        std::snprintf(id, sizeof id, "key%03d", int(p) + 1);
        std::string shape = id;
        std::string word;
        for (char c : name)
            if (std::isalnum(static_cast<unsigned char>(c)))
                word += char(std::tolower(static_cast<unsigned char>(c)));
        if (!word.empty())
            shape += "_" + word;
        k.shapeName = shape;
        keys.push_back(k);
    }
    return keys;
}

double hueAt(int x)
{
    if (x <= kPresetMarkers[0])
        return 0;
    for (int i = 1; i < 7; ++i) {
        if (x <= kPresetMarkers[i]) {
            const double t = double(x - kPresetMarkers[i - 1]) / (kPresetMarkers[i] - kPresetMarkers[i - 1]);
            return 60.0 * (i - 1 + t);
        }
    }
    return 360;
}

} // namespace

const std::vector<Control>& controls()
{
    static const std::vector<Control> all = buildControls();
    return all;
}

const std::vector<KeyCap>& keyCaps()
{
    static const std::vector<KeyCap> keys = buildKeyCaps();
    return keys;
}

Rect keyPosRect(const KeyCap& key)
{
    return { key.cell.x - 2, key.cell.y + 17, key.cell.w, key.cell.h };
}

const std::vector<DisplayString>& displayStrings()
{
    static const std::vector<DisplayString> strings = {
        { 0, "Static" },
        { 1, "Breathing" },
        { 2, "Wave" },
        { 3, "Ripple" },
        { 4, "Reactive" },
        { 5, "Starlight" },
        { 6, "Spectrum Cycle" },
        { 7, "Raindrops" },
        { 8, "Lights Off" },
        { 9, "Custom Keys" },
        { 10, "Left to Right" },
        { 11, "Right to Left" },
        { 20, "Export Macro..." },
        { 21, "Import Macro..." },
        { 30, "Static" },
        { 31, "Breathing" },
        { 32, "Wave" },
        { 33, "Ripple" },
        { 34, "Reactive" },
        { 35, "Starlight" },
        { 36, "Spectrum Cycle" },
        { 37, "Raindrops" },
    };
    return strings;
}

std::vector<Panel> panelsOf(File page)
{
    switch (page) {
    case File::Main:
    case File::Macro:
        return { { { 75, 376, 240, 368 }, "MACRO LIBRARY" }, { { 327, 376, 525, 368 }, "MACRO EDITOR" } };
    case File::Advance:
        return { { { 75, 376, 777, 368 }, "TYPING STATISTICS" } };
    case File::Color:
        return { { { 75, 376, 278, 368 }, "EFFECT" }, { { 365, 376, 254, 368 }, "COLOR" },
            { { 631, 376, 221, 368 }, "ADJUST" } };
    default:
        return {};
    }
}

unsigned spectrumColor(int x, int y)
{
    const double hue = hueAt(x);
    const double h6 = std::fmod(hue, 360.0) / 60.0;
    const int sector = int(h6);
    const double f = h6 - sector;
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = 1, g = f, b = 0;
        break;
    case 1:
        r = 1 - f, g = 1, b = 0;
        break;
    case 2:
        r = 0, g = 1, b = f;
        break;
    case 3:
        r = 0, g = 1 - f, b = 1;
        break;
    case 4:
        r = f, g = 0, b = 1;
        break;
    default:
        r = 1, g = 0, b = 1 - f;
        break;
    }
    const double t = std::clamp(double(y - kPickerRect.y) / 148.0, 0.0, 1.0);
    auto channel = [t](double v) { return unsigned(std::lround(255.0 * (v + (1.0 - v) * t))); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace vexa::skin
