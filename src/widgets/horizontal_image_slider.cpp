#include "widgets/horizontal_image_slider.h"

#include "widgets/slider_math.h"
#include "platform/window_messages.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {

HorizontalImageSlider::HorizontalImageSlider(QWidget* parent, int id, const QRect& rect, const QImage& track, const QImage& thumb,
    const QImage& thumbSecond, HorizontalSliderThumb::Shape shape)
    : QWidget(parent)
    , m_id(id)
    , m_track(track)
    , m_thumb(new HorizontalSliderThumb(this, id, thumb, thumbSecond, shape))
{
    setGeometry(rect);
    m_thumb->setTravel(0, rect.width(), rect.height() / 2);
    m_thumb->SetPos(m_min);
    show();
}

void HorizontalImageSlider::setTrack(const QImage& track)
{
    m_track = track;
    update();
}

void HorizontalImageSlider::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
    m_thumb->setRange(min, max);
}

intptr_t HorizontalImageSlider::handleMessage(const WindowMessage& message)
{
    if (message.number == WM_SLIDER_CHANGED)
        postMessage(parentWidget(), WM_SLIDER_CHANGED, message.wParam, m_id);
    return 0;
}

void HorizontalImageSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_track.isNull())
        painter.drawImage(rect(), m_track);
}

void HorizontalImageSlider::mousePressEvent(QMouseEvent* event)
{
    // A press on the track belongs to the slider (it acts on the release); passed on, it would
    // reach the main window as a press on its background and clear the key selection.
    event->accept();
}

void HorizontalImageSlider::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int value = slider::horizontalClickValue(event->position().toPoint().x(), width(), m_min, m_max);
    m_thumb->SetPos(value);
    postMessage(parentWidget(), WM_SLIDER_CHANGED, value, m_id);
}

void HorizontalImageSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_thumb->setThumbEnabled(isEnabled());
}

} // namespace vexa
