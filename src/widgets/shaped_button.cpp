#include "widgets/shaped_button.h"

#include "platform/pointer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace vexa {

ShapedButton::ShapedButton(QWidget* parent)
    : ShapedWidget(parent)
    , m_hoverTimer(new QTimer(this))
{
    m_hoverTimer->setInterval(kHoverTimerMs);
    connect(m_hoverTimer, &QTimer::timeout, this, &ShapedButton::checkHover);
    trackPointer();
}

void ShapedButton::setLatched(bool latched)
{
    m_latched = latched;
    update();
}

ShapedWidget::Picture ShapedButton::shownPicture() const
{
    if (!isEnabled())
        return Disabled;
    if (m_toggle && m_latched)
        return Pressed;
    switch (m_state) {
    case State::Hover:
        return Hover;
    case State::Pressed:
        return Pressed;
    case State::Disabled:
        return Disabled;
    default:
        return Normal;
    }
}

bool ShapedButton::isHoverTimerActive() const
{
    return m_hoverTimer->isActive();
}

void ShapedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture(shownPicture()));
}

void ShapedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_captured = true;
    if (isInsideShape(event->position().toPoint()))
        m_state = State::Pressed;
    update();
}

void ShapedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void ShapedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_toggle && m_latched)
        return;
    m_hoverTimer->stop();
    const State next = m_captured && isInsideShape(event->position().toPoint()) ? State::Pressed : State::Hover;
    if (next != m_state) {
        m_state = next;
        update();
    }
    m_hoverTimer->start();
}

void ShapedButton::checkHover()
{
    m_hoverTimer->stop();
    if (!isInsideShape(mapFromGlobal(pointerPosition())) && m_state == State::Hover && !m_captured) {
        m_state = State::Normal;
        update();
    }
}

void ShapedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_captured = false;
    m_pressedInside = false;
    if (m_toggle && m_state == State::Pressed)
        m_latched = !m_latched;
    m_state = State::Normal;
    update();
    if (isInsideShape(event->position().toPoint()))
        Q_EMIT activated();
}

void ShapedButton::changeEvent(QEvent* event)
{
    ShapedWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_state = isEnabled() ? State::Normal : State::Disabled;
        update();
    }
}

} // namespace vexa
