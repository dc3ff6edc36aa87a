#pragma once

#include <QRect>

namespace vexa {

class ShapedButton;
class SkinnedPushButton;

/// The statistics page's controls as the skin builds them, children of the main window.
struct StatisticsControls {
    SkinnedPushButton* osdSwitch = nullptr; // shows the keys struck as a heat map
    ShapedButton* startStop = nullptr; // starts and stops counting
    SkinnedPushButton* current = nullptr; // the actions per minute now
    SkinnedPushButton* highest = nullptr; // the highest actions per minute
    QRect chart; // where the history is drawn
};

} // namespace vexa
