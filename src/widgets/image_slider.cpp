#include "widgets/image_slider.h"

#include "widgets/slider_math.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace vexa {

ImageSlider::ImageSlider(Qt::Orientation orientation, const QImage& track, const QImage& thumb, QWidget* parent)
    : QAbstractSlider(parent)
    , m_track(track)
    , m_thumb(new ImageSliderThumb(thumb,
          orientation == Qt::Horizontal ? ImageSliderThumb::SecondImageShows::WhileDisabled
                                        : ImageSliderThumb::SecondImageShows::WhileHovered,
          this))
{
    setOrientation(orientation);
    setRange(0, 10);
    // A drag shows the thumb where the pointer puts it and settles on a value only when dropped.
    setTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    // The skin's pictures never mirror, so neither do the arrow keys.
    setLayoutDirection(Qt::LeftToRight);
    if (orientation == Qt::Vertical)
        m_thumb->setShape(ImageSliderThumb::Shape::TopMiddleOnBlack);
    m_thumb->installEventFilter(this);
    placeThumb();
}

void ImageSlider::setTrack(const QImage& track)
{
    m_track = track;
    update();
}

void ImageSlider::setValueOrMinimum(int value)
{
    setValue(value < minimum() || value > maximum() ? minimum() : value);
    placeThumb();
}

QPoint ImageSlider::thumbPlace(int value) const
{
    if (orientation() == Qt::Horizontal) {
        return QPoint(slider::horizontalPosition(value, 0, width(), m_thumb->width(), minimum(), maximum()),
            height() / 2 - m_thumb->height() / 2);
    }
    return QPoint(width() / 2 - m_thumb->width() / 2,
        slider::verticalPosition(value, 0, height(), m_thumb->height(), minimum(), maximum()));
}

int ImageSlider::valueAtThumb() const
{
    if (orientation() == Qt::Horizontal)
        return slider::horizontalValue(m_thumb->x(), 0, width(), m_thumb->width(), minimum(), maximum());
    return slider::verticalValue(m_thumb->y(), 0, height(), m_thumb->height(), minimum(), maximum());
}

int ImageSlider::valueAtPoint(QPoint point) const
{
    if (orientation() == Qt::Horizontal)
        return slider::horizontalClickValue(point.x(), width(), minimum(), maximum());
    return slider::verticalClickValue(point.y(), height(), minimum(), maximum());
}

void ImageSlider::placeThumb()
{
    m_thumb->move(thumbPlace(value()));
}

void ImageSlider::reportIfChanged(int before)
{
    if (value() != before)
        Q_EMIT valueChosen(value());
}

bool ImageSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_thumb || !isEnabled())
        return QAbstractSlider::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleThumbMouse(static_cast<QMouseEvent*>(event));
    default:
        return QAbstractSlider::eventFilter(watched, event);
    }
}

bool ImageSlider::handleThumbMouse(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton)
            return false;
        m_dragging = true;
        m_dragStart = global;
        m_thumbAtDragStart = m_thumb->pos();
        setSliderDown(true);
        return true;
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        // The thumb follows the pointer along its travel; the other coordinate stays.
        const QPoint offset = global - m_dragStart;
        if (orientation() == Qt::Horizontal) {
            const int highest = std::max(0, width() - m_thumb->width());
            m_thumb->move(std::clamp(m_thumbAtDragStart.x() + offset.x(), 0, highest), m_thumb->y());
        } else {
            const int lowest = std::max(0, height() - m_thumb->height());
            m_thumb->move(m_thumb->x(), std::clamp(m_thumbAtDragStart.y() + offset.y(), 0, lowest));
        }
        setSliderPosition(valueAtThumb());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        const int chosen = valueAtThumb();
        setSliderPosition(chosen);
        // Takes the value; the thumb settles on the value's place only when the value changed.
        setSliderDown(false);
        Q_EMIT valueChosen(chosen);
        return true;
    }
    default:
        return false;
    }
}

void ImageSlider::paintEvent(QPaintEvent*)
{
    if (m_track.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_track);
}

void ImageSlider::resizeEvent(QResizeEvent* event)
{
    QAbstractSlider::resizeEvent(event);
    placeThumb();
}

void ImageSlider::mousePressEvent(QMouseEvent* event)
{
    // A press on the track belongs to the slider (it acts on the release); passed on, it would
    // reach the window below as a press on its background.
    event->accept();
}

void ImageSlider::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int chosen = valueAtPoint(event->position().toPoint());
    setValue(chosen);
    placeThumb();
    Q_EMIT valueChosen(chosen);
}

void ImageSlider::keyPressEvent(QKeyEvent* event)
{
    const int before = value();
    QAbstractSlider::keyPressEvent(event);
    reportIfChanged(before);
}

void ImageSlider::wheelEvent(QWheelEvent* event)
{
    const int before = value();
    QAbstractSlider::wheelEvent(event);
    reportIfChanged(before);
}

void ImageSlider::sliderChange(SliderChange change)
{
    if (change != SliderStepsChange)
        placeThumb();
    QAbstractSlider::sliderChange(change);
}

} // namespace vexa
