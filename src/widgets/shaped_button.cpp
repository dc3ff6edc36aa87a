#include "widgets/shaped_button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {

ShapedButton::ShapedButton(QWidget* parent)
    : ShapedWidget(parent)
{
}

void ShapedButton::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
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
    // A held press follows the pointer in and out of the shape.
    setState(m_captured && isInsideShape(event->position().toPoint()) ? State::Pressed : State::Hover);
}

void ShapedButton::enterEvent(QEnterEvent* event)
{
    ShapedWidget::enterEvent(event);
    if ((m_toggle && m_latched) || m_captured || !isEnabled())
        return;
    setState(State::Hover);
}

void ShapedButton::leaveEvent(QEvent* event)
{
    ShapedWidget::leaveEvent(event);
    if (m_state == State::Hover && !m_captured)
        setState(State::Normal);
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
