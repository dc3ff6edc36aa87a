#include "controls/bitmap_button2.h"

#include "platform/images.h"

namespace vexa {

CBitmapBtn2::CBitmapBtn2(QWidget* parent)
    : SkinnedButton(parent, QStringLiteral("Tahoma"), true)
{
}

void CBitmapBtn2::SetStateImages(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled,
    int x, int y, int width, int height)
{
    setStateImage(Normal, CloneArea(normal, x, y, width, height));
    setStateImage(Over, CloneArea(over, x, y, width, height));
    setStateImage(Down, CloneArea(down, x, y, width, height));
    setStateImage(Disabled, CloneArea(disabled, x, y, width, height));
}

} // namespace vexa
