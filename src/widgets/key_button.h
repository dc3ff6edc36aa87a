#pragma once

#include "widgets/skinned_button.h"

namespace vexa {

/// The skinned push button of the key buttons and the bitmap menu items: state images cloned from
/// areas of pictures and stretched over the button, caption in the skin's face ("Tahoma" without).
/// A key bound to a macro (marked) keeps its legend in view: the macro's name sits in a small band
/// along the bottom of the cap, elided to fit, and in full in the tool tip.
class KeyButton : public SkinnedButton {
public:
    explicit KeyButton(QWidget* parent);

    /// Each state image becomes the area `area` (window coordinates) of its picture; none for an
    /// empty picture.
    void setStateImages(
        const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled, const QRect& area);

    /// Shows the key as bound to the macro `name` (marked, the name on the cap and in the tool
    /// tip), or as a plain key.
    void setBinding(bool bound, const QString& name);

    /// The band along the bottom of the cap that carries a bound macro's name, and its face.
    QRect nameBand() const;
    QFont nameFont() const;

protected:
    // SkinnedButton:
    void paintCaption(QPainter& painter, const QColor& color) const override;
};

} // namespace vexa
