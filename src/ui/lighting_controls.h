#pragma once

#include <QRect>

#include <array>

class QLineEdit;

namespace vexa {

class ImageSlider;
class SkinnedList;
class SkinnedPushButton;

/// The lighting page's controls as the skin builds them, children of the main window. A control
/// the skin does not place is null, an area it does not place empty.
struct LightingControls {
    SkinnedPushButton* effect = nullptr; // opens the menu of effects and names the current one
    SkinnedPushButton* direction = nullptr; // opens the menu of directions and names the current one
    ImageSlider* brightness = nullptr;
    SkinnedPushButton* brightnessUp = nullptr;
    SkinnedPushButton* brightnessDown = nullptr;
    ImageSlider* speed = nullptr;
    SkinnedPushButton* speedUp = nullptr;
    SkinnedPushButton* speedDown = nullptr;
    std::array<SkinnedPushButton*, 7> presets {}; // in the order of the preset colours
    // The red, green and blue parts of the colour, each typed into a box or stepped by its buttons.
    std::array<QLineEdit*, 3> colorBoxes {};
    std::array<SkinnedPushButton*, 3> colorUp {};
    std::array<SkinnedPushButton*, 3> colorDown {};
    SkinnedPushButton* hexColor = nullptr; // the colour in hexadecimal
    ImageSlider* colorBar = nullptr; // picks the colour at its height in the picker
    SkinnedPushButton* clearColors = nullptr; // clears the colour of the selected keys
    SkinnedList* effectList = nullptr;
    SkinnedPushButton* applyEffect = nullptr; // takes the effect chosen in the list
    SkinnedPushButton* save = nullptr;
    SkinnedPushButton* revert = nullptr;
    SkinnedPushButton* defaults = nullptr;
    // The switches of the two lighting positions without a key (skin_main's, shown on every page).
    std::array<SkinnedPushButton*, 2> positionSwitches {};
    // The captions cut from the page's picture, by the controls they belong to.
    SkinnedPushButton* directionCaption = nullptr;
    std::array<SkinnedPushButton*, 3> brightnessCaptions {}; // the name, the dim end, the bright end
    std::array<SkinnedPushButton*, 3> speedCaptions {}; // the name, the slow end, the fast end
    std::array<SkinnedPushButton*, 4> colorCaptions {}; // red, green, blue, the hexadecimal colour

    QRect swatch; // shows the colour
    QRect picker; // the colours to pick from
    QRect keyboardArea; // where the keys of the per-key effect are selected
};

} // namespace vexa
