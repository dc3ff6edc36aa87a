#pragma once

namespace vexa {

class SkinnedPushButton;

/// The controls of the title bar, shown on every page: the page tabs and the window's buttons.
struct TitleBarControls {
    SkinnedPushButton* keysTab = nullptr;
    SkinnedPushButton* statisticsTab = nullptr; // hidden unless the settings ask for it
    SkinnedPushButton* lightingTab = nullptr;
    SkinnedPushButton* website = nullptr;
    SkinnedPushButton* minimize = nullptr;
    SkinnedPushButton* close = nullptr;
};

} // namespace vexa
