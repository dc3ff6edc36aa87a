#include "ui/key_selection.h"

#include "ui/main_skin.h"

namespace vexa {

void KeySelection::clear()
{
    m_flags.fill(false);
    m_anySelected = false;
}

void KeySelection::select(int position)
{
    if (position < 0 || position >= kLedCount)
        return;
    m_flags[position] = true;
    m_anySelected = true;
}

int KeySelection::positionAt(const MainSkin& skin, QPoint point)
{
    for (int q = 0; q < kLedCount; ++q) {
        if (skin.positionRect(q).contains(point))
            return q;
    }
    return -1;
}

void KeySelection::selectIntersecting(const MainSkin& skin, const QRect& rect)
{
    for (int q = 0; q < kLedCount; ++q) {
        if (skin.positionRect(q).intersects(rect))
            select(q);
    }
}

} // namespace vexa
