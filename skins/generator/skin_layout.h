#pragma once

#include <string>
#include <vector>

// The one table of the default skin: every page, every control with its rectangle, kind and
// captions, and the key caps of the keyboard picture. The pictures and the layout files are both
// made from it, so they cannot drift apart.

namespace vexa::skin {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool isEmpty() const { return w <= 0 || h <= 0; }
};

/// The layout file a control is read from.
enum class File { Main, Macro, Advance, Color, Warn, Reset };

enum class Section { ButtonPos, KeyPos, MacroDisplay, TextPos };

/// How a control is drawn in the four state pictures.
enum class Kind {
    Tab, // page tab: caption drawn by the program
    WindowButton, // icon button of the title bar
    CaptionButton, // push button whose caption the program draws (optional icon on the right)
    Button, // push button with its caption in the picture
    AccentButton, // the same, in the accent colour
    IconButton, // small square button with an icon
    Toggle, // two-state switch with an indicator lamp and a caption in the picture
    Radio, // one of a group of choices, caption in the picture
    Dropdown, // field with a chevron; the program draws its text
    Edit, // an edit box: only a sunken frame around it
    List, // a list box: only a frame around it
    Label, // image label with its caption in the picture; the same in every state
    HSlider, // horizontal slider track
    VSlider, // vertical slider track
    Preset, // colour preset button
    Swatch, // the colour swatch the program fills
    Readout, // a large value label the program writes into
    Area, // a rectangle the program uses; nothing drawn
    RegionButton, // placed at (x, y); its pictures are files of their own
    Unused, // an entry that must exist but shows nothing
};

enum class Icon { None, Globe, Minimise, Close, Import, Export, Search, Plus, Minus, Chevron };

/// Visibility group on the lighting page.
enum class Group { None, A, B, C, D, E, F };

struct Control {
    File file = File::Main;
    Section section = Section::ButtonPos;
    int key = 0;
    std::string name; // layout name (no commas)
    Rect rect;
    Kind kind = Kind::Button;
    std::string caption; // drawn into the pictures
    std::string text; // the layout value's text field (drawn by the program)
    bool checked = false;
    Icon icon = Icon::None;
    Group group = Group::None;
    unsigned color = 0; // preset colour 0xRRGGBB
};

/// One key cap of the keyboard picture, in window coordinates.
struct KeyCap {
    int position = 0; // 0 .. 103
    Rect cell; // the key button's rectangle on the window
    std::string legend; // main legend
    std::string shifted; // small upper legend, may be empty
    std::string shapeName; // base name of skins/Keys/<name>.png
};

constexpr int kWindowWidth = 928;
constexpr int kWindowHeight = 760;
constexpr int kTitleHeight = 80;
constexpr int kCornerRadius = 14;
constexpr Rect kKeyboardArea { 75, 144, 777, 207 };
constexpr Rect kPickerRect { 389, 539, 184, 149 }; // rows 539 .. 687 are the slider's 148 .. 0
constexpr Rect kColorBarCopy { 588, 539, 6, 148 };
constexpr int kPresetMarkers[7] = { 389, 418, 450, 480, 510, 542, 572 }; // the last has no marker
constexpr unsigned kPresetColors[7] = { 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF };

/// Every control of every layout file, in the order the files list them.
const std::vector<Control>& controls();

/// The 104 key caps in position order.
const std::vector<KeyCap>& keyCaps();

/// The [KEYPOS] rectangle of a key: the cell moved by (-2, +17), so that the program, which moves
/// it by (+2, -17), puts the button on the cell.
Rect keyPosRect(const KeyCap& key);

/// Display strings of [KYE_STRING] by index.
struct DisplayString {
    int index;
    const char* text;
};
const std::vector<DisplayString>& displayStrings();

/// The panels drawn behind the controls of a page: rectangle and heading.
struct Panel {
    Rect rect;
    const char* title;
};
std::vector<Panel> panelsOf(File page);

/// The colour of the hue spectrum of the colour picker at window point (x, y), 0xRRGGBB: the hue
/// runs through the preset markers from left to right, the top row is the pure hue and the colour
/// fades to white towards the bottom row.
unsigned spectrumColor(int x, int y);

} // namespace vexa::skin
