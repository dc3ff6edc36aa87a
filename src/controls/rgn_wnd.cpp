#include "controls/rgn_wnd.h"

#include "platform/images.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexa {

CRgnWnd::CRgnWnd(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
}

QRegion CRgnWnd::shapeOf(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // The same pixels as taking each pixel of the key colour out one by one, built from runs.
    return regionExcludingColor(picture, picture.pixel(0, 0) & 0xFFFFFF);
}

void CRgnWnd::SetImages(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled)
{
    m_files = { normal, hover, pressed, disabled };
    for (int i = 0; i < kPictureCount; ++i)
        m_pictures[i] = loadPicture(m_files[i]);
    m_shape = shapeOf(m_pictures[Normal]);
    setWindowShape(this, m_shape);
    resize(m_pictures[Normal].size());
    update();
}

void CRgnWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_pictures[m_pressedInside ? Pressed : Normal]);
}

void CRgnWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_captured = true;
    m_pressedInside = isInsideShape(event->position().toPoint());
    update();
}

void CRgnWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CRgnWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_captured)
        return;
    const bool inside = isInsideShape(event->position().toPoint());
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        update();
    }
}

void CRgnWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_captured = false;
    m_pressedInside = false;
    update();
}

} // namespace vexa
