#pragma once

#include <array>

class QLineEdit;

namespace vexa {

class ShapedButton;
class SkinnedList;
class SkinnedPushButton;

/// The macro library and the macro editor of the keys page as the skin builds them, children of
/// the main window. A control the skin does not place has an empty rectangle.
struct MacroControls {
    // The library: its filter, its list of names and what is done with a macro as a whole.
    QLineEdit* filterBox = nullptr;
    SkinnedPushButton* filter = nullptr; // lists the macros whose names hold the filter's text
    SkinnedList* nameList = nullptr; // drags a macro onto a key
    SkinnedPushButton* addMacro = nullptr;
    SkinnedPushButton* deleteMacro = nullptr;
    SkinnedPushButton* fileMenu = nullptr; // opens the menu of import and export
    SkinnedPushButton* clearAllKeys = nullptr;
    // The editor: the macro being edited, its name and its steps.
    SkinnedPushButton* chooser = nullptr; // names the edited macro and opens the picker
    QLineEdit* nameBox = nullptr;
    ShapedButton* record = nullptr; // starts and stops a recording
    SkinnedList* eventList = nullptr;
    SkinnedPushButton* insertEntry = nullptr;
    SkinnedPushButton* modifyEntry = nullptr;
    SkinnedPushButton* moveEntryUp = nullptr;
    SkinnedPushButton* moveEntryDown = nullptr;
    SkinnedPushButton* deleteEntry = nullptr;
    // How a recording keeps the delays between steps: real, fixed (the box's), none.
    std::array<SkinnedPushButton*, 3> delayOptions {};
    QLineEdit* delayBox = nullptr;
    // Placed by no skin of ours; kept so that a skin which places them sees them with the page.
    std::array<SkinnedPushButton*, 2> spares {};
};

} // namespace vexa
