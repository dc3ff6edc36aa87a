#include "widgets/vertical_slider_thumb.h"

#include "widgets/slider_math.h"
#include "platform/images.h"
#include "platform/window_message.h"
#include "platform/window_messages.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexa {

VerticalSliderThumb::VerticalSliderThumb(QWidget* bar, int id, const QImage& normal, const QImage& second)
    : QWidget(bar)
    , m_id(id)
    , m_normal(normal)
    , m_second(second)
{
    resize(m_normal.size());
    if (!m_normal.isNull()) {
        QImage opaque(m_normal.size(), QImage::Format_RGB32);
        opaque.fill(Qt::black);
        QPainter(&opaque).drawImage(0, 0, m_normal);
        setMask(regionExcludingColor(opaque, opaque.pixel(opaque.width() / 2, 0) & 0xFFFFFF));
    }
}

void VerticalSliderThumb::setTravel(int topLimit, int bottomLimit, int centreX)
{
    m_topLimit = topLimit;
    m_bottomLimit = bottomLimit;
    m_centreX = centreX;
    SetPos(m_value);
}

void VerticalSliderThumb::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
}

void VerticalSliderThumb::SetPos(int value)
{
    if (value < m_min || value > m_max)
        value = m_min;
    m_value = value;
    move(m_centreX - width() / 2, slider::verticalPosition(value, m_topLimit, m_bottomLimit, height(), m_min, m_max));
    update();
}

int VerticalSliderThumb::valueFromPosition() const
{
    return slider::verticalValue(y(), m_topLimit, m_bottomLimit, height(), m_min, m_max);
}

void VerticalSliderThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_hover && !m_second.isNull() ? m_second : m_normal);
}

void VerticalSliderThumb::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragStart = event->globalPosition().toPoint();
    m_topAtDragStart = y();
}

void VerticalSliderThumb::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled() || !m_dragging)
        return;
    const int offset = event->globalPosition().toPoint().y() - m_dragStart.y();
    const int lowest = std::max(m_topLimit, m_bottomLimit - height());
    move(x(), std::clamp(m_topAtDragStart + offset, m_topLimit, lowest));
    update();
}

void VerticalSliderThumb::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled() || !m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_value = valueFromPosition();
    postMessage(parentWidget(), WM_SLIDER_CHANGED, m_value, m_id);
}

void VerticalSliderThumb::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void VerticalSliderThumb::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

} // namespace vexa
