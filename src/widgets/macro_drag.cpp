#include "widgets/macro_drag.h"

#include "platform/images.h"

#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace vexa {

MacroDrag::MacroDrag()
    : m_captionColor(QApplication::palette().color(QPalette::WindowText))
{
}

bool MacroDrag::setDragImage(const QString& path)
{
    m_image = {};
    QImage picture = loadPicture(path);
    if (picture.isNull())
        return false;
    if (picture.width() > kMaxImageWidth || picture.height() > kMaxImageHeight)
        picture = picture.scaled(kMaxImageWidth, kMaxImageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_RGB32);
    if (!m_caption.isEmpty()) {
        const QFontMetrics metrics(m_captionFont);
        const int captionWidth = metrics.horizontalAdvance(m_caption);
        QImage wide(picture.width() + kCaptionSpacing + captionWidth, picture.height(), QImage::Format_RGB32);
        wide.fill(m_maskColor);
        QPainter painter(&wide);
        painter.drawImage(0, 0, picture);
        painter.setFont(m_captionFont);
        painter.setPen(m_captionColor);
        painter.drawText(picture.width() + kCaptionSpacing, metrics.ascent(), m_caption);
        painter.end();
        picture = wide;
    }
    m_image = QPixmap::fromImage(picture);
    m_image.setMask(m_image.createMaskFromColor(m_maskColor, Qt::MaskInColor));
    return true;
}

bool MacroDrag::doDragDrop(
    QWidget* source, int number, QPoint pressPos, DragChannel::Completion completion) const
{
    DragData data { QString::number(number) };
    return DragChannel::instance().begin(
        source, std::move(data), Qt::CopyAction, pressPos, m_image, std::move(completion));
}

} // namespace vexa
