#pragma once

#include "widgets/skinned_button.h"

namespace vexa {

/// The skinned push button of the main window and the warning dialog: state images cut from
/// full-window pictures, drawn at their own size, caption in "Arial".
class SkinnedPushButton : public SkinnedButton {
public:
    explicit SkinnedPushButton(QWidget* parent);

    /// Each state image becomes the area `area` (window coordinates) of its picture; an empty
    /// picture keeps the image the state had.
    void setStateImages(
        const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled, const QRect& area);
};

} // namespace vexa
