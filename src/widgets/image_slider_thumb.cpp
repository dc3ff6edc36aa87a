#include "widgets/image_slider_thumb.h"

#include "platform/images.h"

#include <QEvent>
#include <QPainter>

namespace vexa {

ImageSliderThumb::ImageSliderThumb(const QImage& normal, SecondImageShows when, QWidget* slider)
    : QWidget(slider)
    , m_normal(normal)
    , m_when(when)
{
    resize(logicalSize(m_normal));
}

void ImageSliderThumb::setSecondImage(const QImage& image)
{
    m_second = image;
    update();
}

void ImageSliderThumb::setImage(const QImage& image)
{
    m_normal = image;
    resize(logicalSize(m_normal));
    setShape(m_shape);
    update();
}

void ImageSliderThumb::setShape(Shape shape)
{
    m_shape = shape;
    if (shape == Shape::Rectangle || m_normal.isNull()) {
        clearMask();
        return;
    }
    // In window pixels: a @2x thumb is drawn onto it at its window size.
    QImage opaque(logicalSize(m_normal), QImage::Format_RGB32);
    opaque.fill(shape == Shape::TopMiddleOnBlack ? Qt::black : Qt::green);
    QPainter(&opaque).drawImage(0, 0, m_normal);
    QPoint reference(0, 0);
    if (shape == Shape::BottomLeftOnGreen)
        reference.setY(opaque.height() - 1);
    else if (shape == Shape::TopMiddleOnBlack)
        reference.setX(opaque.width() / 2);
    setMask(regionExcludingColor(opaque, opaque.pixel(reference) & 0xFFFFFF));
}

bool ImageSliderThumb::showsSecondImage() const
{
    if (m_second.isNull())
        return false;
    return m_when == SecondImageShows::WhileDisabled ? !isEnabled() : m_hovered;
}

void ImageSliderThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, showsSecondImage() ? m_second : m_normal);
}

void ImageSliderThumb::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void ImageSliderThumb::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void ImageSliderThumb::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

} // namespace vexa
