#pragma once

#include "widgets/skinned_button.h"

namespace vexa {

/// The skinned push button of the key buttons and the bitmap menu items: state images cloned from
/// areas of pictures and stretched over the button, caption in "Tahoma".
class KeyButton : public SkinnedButton {
public:
    explicit KeyButton(QWidget* parent);

    /// Each state image becomes the area (x, y, width, height) of its picture; none for an empty
    /// picture.
    void setStateImages(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled, int x,
        int y, int width, int height);
};

} // namespace vexa
