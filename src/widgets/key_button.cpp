#include "widgets/key_button.h"

#include "platform/images.h"

namespace vexa {

KeyButton::KeyButton(QWidget* parent)
    : SkinnedButton(parent, QStringLiteral("Tahoma"), true)
{
}

void KeyButton::SetStateImages(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled,
    int x, int y, int width, int height)
{
    setStateImage(Normal, CloneArea(normal, x, y, width, height));
    setStateImage(Over, CloneArea(over, x, y, width, height));
    setStateImage(Down, CloneArea(down, x, y, width, height));
    setStateImage(Disabled, CloneArea(disabled, x, y, width, height));
}

} // namespace vexa
