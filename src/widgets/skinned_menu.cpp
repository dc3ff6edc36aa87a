#include "widgets/skinned_menu.h"

#include "platform/images.h"
#include "widgets/key_button.h"

#include <QPainter>

namespace vexa {

SkinnedMenu::SkinnedMenu(QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    // The click that closes the menu does nothing else. Qt would pass its press on to the window
    // below, but on X11 the click begun there never completes, so a half click is worse than none.
    setAttribute(Qt::WA_NoMouseReplay);
}

SkinnedMenu::~SkinnedMenu() = default;

void SkinnedMenu::setPictures(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled)
{
    m_pictures = { normal, over, down, disabled };
}

void SkinnedMenu::setPictures(const QString& normal, const QString& over, const QString& down, const QString& disabled)
{
    const qreal ratio = devicePixelRatioF();
    setPictures(
        loadPicture(normal, ratio), loadPicture(over, ratio), loadPicture(down, ratio), loadPicture(disabled, ratio));
}

bool SkinnedMenu::addItem(const QString& text, int value)
{
    if (static_cast<int>(m_items.size()) >= kMaxItems)
        return false;
    m_items.push_back({ text.left(kMaxTextLength), false, false, value });
    return true;
}

QRect SkinnedMenu::itemRect(int index, int count, int width, int height)
{
    if (count <= 0)
        return {};
    const int row = height / count;
    const int top = index * row + 1;
    const int bottom = std::min((index + 1) * row - 1, height);
    return QRect(0, top, width, std::max(0, bottom - top));
}

void SkinnedMenu::createAndShow()
{
    const QImage& background = m_pictures[0];
    const int width = logicalSize(background).width();
    const int height = logicalSize(background).height();
    setGeometry(m_position.x(), m_position.y(), width, height);
    const int count = static_cast<int>(m_items.size());
    for (int i = 0; i < count; ++i) {
        const QRect r = itemRect(i, count, width, height);
        auto* button = new KeyButton(this);
        button->setGeometry(r);
        button->setStateImages(m_pictures[0], m_pictures[1], m_pictures[2], m_pictures[3], r);
        button->setCaption(m_items[i].text);
        button->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter, 10);
        button->setCaptionColors(Qt::white, QColor(200, 200, 200), Qt::red);
        connect(button, &SkinnedButton::activated, this, [this, i] { choose(i); });
        button->show();
        m_buttons.push_back(button);
    }
    show();
}

KeyButton* SkinnedMenu::itemButton(int index) const
{
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}

void SkinnedMenu::choose(int position)
{
    if (m_items[position].hasSubMenu)
        return;
    Q_EMIT chosen(position);
}

void SkinnedMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_pictures[0].isNull())
        painter.drawImage(rect(), m_pictures[0]);
}

} // namespace vexa
