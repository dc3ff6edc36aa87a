#include "ui/macro_picker.h"

#include "platform/images.h"
#include "widgets/skinned_list.h"

#include <QPainter>

namespace vexa {

MacroPicker::MacroPicker(QWidget* owner, QPoint topLeft, const std::vector<QString>& names, const QImage& background)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
    , m_background(background)
    , m_rows(std::min(static_cast<int>(names.size()), kMaxRows))
    , m_list(new SkinnedList(this))
{
    // The click that closes the picker does nothing else, as with the skinned menus.
    setAttribute(Qt::WA_NoMouseReplay);
    const int width = logicalSize(m_background).width();
    setGeometry(topLeft.x(), topLeft.y(), width, m_rows * SkinnedList::kRowHeight + 2);
    m_list->setGeometry(1, 1, std::max(0, width - 2), m_rows * SkinnedList::kRowHeight);
    // The list never moves its selection by keys, and would swallow Escape, which closes the popup.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setColors(Qt::white, Qt::white, QColor(222, 0, 0), Qt::black);
    for (const QString& name : names)
        m_list->addRow(name, 0);
    connect(m_list, &SkinnedList::rowChosen, this, &MacroPicker::choose);
    connect(m_list, &SkinnedList::rowDoubleClicked, this, &MacroPicker::choose);
    show();
}

void MacroPicker::choose()
{
    Q_EMIT macroChosen(m_list->currentRow());
}

void MacroPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The source rectangle is in the picture's own pixels (twice the window's for a @2x picture).
    painter.drawImage(
        QRectF(rect()), m_background, QRectF(QPointF(0, 0), QSizeF(size()) * m_background.devicePixelRatio()));
    painter.setPen(QColor(255, 0, 0));
    painter.drawLine(width() - 2, 1, width() - 2, height() - 1);
}

} // namespace vexa
