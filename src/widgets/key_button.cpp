#include "widgets/key_button.h"

#include "platform/images.h"

namespace vexa {

KeyButton::KeyButton(QWidget* parent)
    : SkinnedButton(parent, QStringLiteral("Tahoma"), true)
{
}

void KeyButton::setStateImages(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled,
    int x, int y, int width, int height)
{
    setStateImage(Normal, cloneArea(normal, x, y, width, height));
    setStateImage(Over, cloneArea(over, x, y, width, height));
    setStateImage(Down, cloneArea(down, x, y, width, height));
    setStateImage(Disabled, cloneArea(disabled, x, y, width, height));
}

} // namespace vexa
