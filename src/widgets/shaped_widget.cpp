#include "widgets/shaped_widget.h"

#include "platform/images.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexa {

ShapedWidget::ShapedWidget(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
}

QRegion ShapedWidget::shapeOf(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // The same pixels as taking each pixel of the key colour out one by one, built from runs.
    return regionExcludingColor(picture, picture.pixel(0, 0) & 0xFFFFFF);
}

void ShapedWidget::setImages(
    const QString& normal, const QString& hover, const QString& pressed, const QString& disabled)
{
    m_files = { normal, hover, pressed, disabled };
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < kPictureCount; ++i)
        m_pictures[i] = loadPicture(m_files[i], ratio);
    // The shape always comes from the plain picture: a finer one need not leave its key colour
    // outside, and the shape is in window coordinates anyway.
    m_shape = shapeOf(m_pictures[Normal].devicePixelRatio() == 1.0 ? m_pictures[Normal] : loadPicture(normal));
    setWindowShape(this, m_shape);
    resize(logicalSize(m_pictures[Normal]));
    update();
}

void ShapedWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_pictures[m_pressedInside ? Pressed : Normal]);
}

void ShapedWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_captured = true;
    m_pressedInside = isInsideShape(event->position().toPoint());
    update();
}

void ShapedWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void ShapedWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_captured)
        return;
    const bool inside = isInsideShape(event->position().toPoint());
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        update();
    }
}

void ShapedWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_captured = false;
    m_pressedInside = false;
    update();
}

} // namespace vexa
