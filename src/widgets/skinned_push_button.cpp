#include "widgets/skinned_push_button.h"

#include "platform/fonts.h"
#include "platform/images.h"

namespace vexa {

SkinnedPushButton::SkinnedPushButton(QWidget* parent)
    : SkinnedButton(parent, captionFace(QStringLiteral("Arial")), false)
{
}

void SkinnedPushButton::setStateImages(
    const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled, const QRect& area)
{
    const QImage* pictures[kStateCount] = { &normal, &over, &down, &disabled };
    for (int state = 0; state < kStateCount; ++state) {
        QImage image = stateImage(static_cast<StateImage>(state));
        cutBitmap(
            image, *pictures[state], area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
        setStateImage(static_cast<StateImage>(state), std::move(image));
    }
}

} // namespace vexa
