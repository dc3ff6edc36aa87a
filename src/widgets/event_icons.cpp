#include "widgets/event_icons.h"

#include "widgets/skinned_list.h"

#include <QPainter>
#include <QPolygon>

namespace vexa {

namespace {

QImage drawIcon(int resource)
{
    QImage icon(SkinnedList::kIconSize, SkinnedList::kIconSize, QImage::Format_RGB32);
    icon.fill(Qt::black);
    QPainter painter(&icon);
    const QColor grey(128, 128, 128);
    switch (resource) {
    case kBmpEventUp:
        painter.setPen(grey);
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygon(
            { QPoint(6, 1), QPoint(11, 6), QPoint(8, 6), QPoint(8, 10), QPoint(4, 10), QPoint(4, 6), QPoint(1, 6) }));
        break;
    case kBmpEventDown:
        painter.setPen(grey);
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygon(
            { QPoint(6, 10), QPoint(11, 5), QPoint(8, 5), QPoint(8, 1), QPoint(4, 1), QPoint(4, 5), QPoint(1, 5) }));
        break;
    case kBmpEventDelay:
        painter.setPen(Qt::white);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(1, 1, 9, 9));
        painter.setPen(grey);
        painter.drawLine(6, 6, 6, 3);
        painter.drawLine(6, 6, 8, 6);
        break;
    default:
        return {};
    }
    return icon;
}

} // namespace

const QImage& eventIcon(int resource)
{
    static const QImage up = drawIcon(kBmpEventUp);
    static const QImage down = drawIcon(kBmpEventDown);
    static const QImage delay = drawIcon(kBmpEventDelay);
    static const QImage none;
    switch (resource) {
    case kBmpEventUp:
        return up;
    case kBmpEventDown:
        return down;
    case kBmpEventDelay:
        return delay;
    default:
        return none;
    }
}

} // namespace vexa
