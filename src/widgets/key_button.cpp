#include "widgets/key_button.h"

#include "platform/fonts.h"
#include "platform/images.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vexa {

KeyButton::KeyButton(QWidget* parent)
    : SkinnedButton(parent, captionFace(QStringLiteral("Tahoma")), true)
{
}

void KeyButton::setStateImages(
    const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled, const QRect& area)
{
    setStateImage(Normal, cloneArea(normal, area.x(), area.y(), area.width(), area.height()));
    setStateImage(Over, cloneArea(over, area.x(), area.y(), area.width(), area.height()));
    setStateImage(Down, cloneArea(down, area.x(), area.y(), area.width(), area.height()));
    setStateImage(Disabled, cloneArea(disabled, area.x(), area.y(), area.width(), area.height()));
}

void KeyButton::setBinding(bool bound, const QString& name)
{
    setCaption(bound ? name : QString());
    setMarked(bound);
    setToolTip(caption());
}

QRect KeyButton::nameBand() const
{
    // Inside the mark frame, along the bottom of the cap.
    const int bandHeight = std::max(1, std::min(8, height() / 3));
    return QRect(3, height() - 3 - bandHeight, std::max(0, width() - 6), bandHeight);
}

QFont KeyButton::nameFont() const
{
    return fontWithCellHeight(captionFace(QStringLiteral("Tahoma")), nameBand().height() + 1, 600);
}

void KeyButton::paintCaption(QPainter& painter, const QColor& color) const
{
    if (!isMarked()) {
        SkinnedButton::paintCaption(painter, color);
        return;
    }
    const QRect band = nameBand();
    // The cap's picture, legend and all, moves up and closes up to make room for the band: the
    // legend stays whole instead of disappearing under the name.
    const QImage& image = stateImage(chooseLook(drawState()).image);
    if (!image.isNull()) {
        painter.save();
        painter.setClipRect(QRect(3, 3, std::max(0, width() - 6), std::max(0, band.top() - 3)));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int skirt = image.height() * 3 / std::max(1, height());
        painter.drawImage(QRect(0, 0, width(), band.top()), image, QRect(0, 0, image.width(), image.height() - skirt));
        painter.restore();
    }
    painter.fillRect(band, QColor(0, 0, 0, 200));
    const QFont font = nameFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(band.adjusted(1, 0, -1, 0), Qt::AlignCenter | Qt::TextSingleLine,
        metrics.elidedText(caption(), Qt::ElideRight, band.width() - 2));
}

} // namespace vexa
