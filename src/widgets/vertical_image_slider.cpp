#include "widgets/vertical_image_slider.h"

#include "widgets/slider_math.h"
#include "platform/window_messages.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {

VerticalImageSlider::VerticalImageSlider(
    QWidget* parent, const QRect& rect, const QImage& track, const QImage& thumb, const QImage& thumbSecond)
    : QWidget(parent)
    , m_track(track)
    , m_thumb(new VerticalSliderThumb(this, kControlId, thumb, thumbSecond))
{
    setGeometry(rect);
    m_thumb->setTravel(0, rect.height(), rect.width() / 2);
    m_thumb->SetPos(m_min);
    show();
}

void VerticalImageSlider::setTrack(const QImage& track)
{
    m_track = track;
    update();
}

void VerticalImageSlider::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
    m_thumb->setRange(min, max);
}

intptr_t VerticalImageSlider::handleMessage(const WindowMessage& message)
{
    if (message.number == WM_SLIDER_CHANGED) {
        const int value = slider::clampUnsigned(static_cast<int>(message.wParam), m_min, m_max);
        postMessage(parentWidget(), WM_SLIDER_CHANGED, value, kControlId);
    }
    return 0;
}

void VerticalImageSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_track.isNull())
        painter.drawImage(rect(), m_track);
}

void VerticalImageSlider::mousePressEvent(QMouseEvent* event)
{
    // A press on the track belongs to the slider (it acts on the release); passed on, it would
    // reach the main window as a press on its background and clear the key selection.
    event->accept();
}

void VerticalImageSlider::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int value = slider::verticalClickValue(event->position().toPoint().y(), height(), m_min, m_max);
    m_thumb->SetPos(value);
    postMessage(parentWidget(), WM_SLIDER_CHANGED, value, kControlId);
}

void VerticalImageSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_thumb->update();
}

} // namespace vexa
