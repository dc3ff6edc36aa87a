#include "widgets/horizontal_slider_thumb.h"

#include "widgets/slider_math.h"
#include "platform/images.h"
#include "platform/window_message.h"
#include "platform/window_messages.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexa {

HorizontalSliderThumb::HorizontalSliderThumb(QWidget* bar, int id, const QImage& normal, const QImage& second, Shape shape)
    : QWidget(bar)
    , m_id(id)
    , m_normal(normal)
    , m_second(second)
{
    resize(m_normal.size());
    if (shape != Shape::None && !m_normal.isNull()) {
        QImage opaque(m_normal.size(), QImage::Format_RGB32);
        opaque.fill(Qt::green);
        QPainter(&opaque).drawImage(0, 0, m_normal);
        const int referenceY = shape == Shape::TopLeft ? 0 : opaque.height() - 1;
        setMask(regionExcludingColor(opaque, opaque.pixel(0, referenceY) & 0xFFFFFF));
    }
}

void HorizontalSliderThumb::setTravel(int leftLimit, int rightLimit, int centreY)
{
    m_leftLimit = leftLimit;
    m_rightLimit = rightLimit;
    m_centreY = centreY;
    SetPos(m_value);
}

void HorizontalSliderThumb::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
}

void HorizontalSliderThumb::SetPos(int value)
{
    if (value < m_min || value > m_max)
        value = m_min;
    m_value = value;
    move(slider::horizontalPosition(value, m_leftLimit, m_rightLimit, width(), m_min, m_max), m_centreY - height() / 2);
    update();
}

void HorizontalSliderThumb::setThumbEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

int HorizontalSliderThumb::valueFromPosition() const
{
    return slider::horizontalValue(x(), m_leftLimit, m_rightLimit, width(), m_min, m_max);
}

void HorizontalSliderThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& image = !m_enabled && !m_second.isNull() ? m_second : m_normal;
    painter.drawImage(0, 0, image);
}

void HorizontalSliderThumb::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_draggable)
        return;
    m_dragging = true;
    m_dragStart = event->globalPosition().toPoint();
    m_leftAtDragStart = x();
}

void HorizontalSliderThumb::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const int offset = event->globalPosition().toPoint().x() - m_dragStart.x();
    const int highest = std::max(m_leftLimit, m_rightLimit - width());
    move(std::clamp(m_leftAtDragStart + offset, m_leftLimit, highest), y());
    update();
}

void HorizontalSliderThumb::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_value = valueFromPosition();
    postMessage(parentWidget(), WM_SLIDER_CHANGED, m_value, m_id);
}

} // namespace vexa
