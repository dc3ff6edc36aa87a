#include "widgets/shaped_button.h"

#include "platform/id_timers.h"
#include "platform/pointer.h"
#include "platform/window_message.h"
#include "platform/window_messages.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {

ShapedButton::ShapedButton(QWidget* parent)
    : ShapedWidget(parent)
    , m_timers(new IdTimers(this, [this](int id) { onTimer(id); }))
{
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
    case StateHover:
        return Hover;
    case StatePressed:
        return Pressed;
    case StateDisabled:
        return Disabled;
    default:
        return Normal;
    }
}

bool ShapedButton::isHoverTimerActive() const
{
    return m_timers->isActive(kHoverTimerId);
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
        m_state = StatePressed;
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
    m_timers->stop(kHoverTimerId);
    const State next = m_captured && isInsideShape(event->position().toPoint()) ? StatePressed : StateHover;
    if (next != m_state) {
        m_state = next;
        update();
    }
    m_timers->start(kHoverTimerId, kHoverTimerMs);
}

void ShapedButton::onTimer(int id)
{
    if (id != kHoverTimerId)
        return;
    m_timers->stop(kHoverTimerId);
    if (!isInsideShape(mapFromGlobal(pointerPosition())) && m_state == StateHover && !m_captured) {
        m_state = StateNormal;
        update();
    }
}

void ShapedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_captured = false;
    m_pressedInside = false;
    if (m_toggle && m_state == StatePressed)
        m_latched = !m_latched;
    m_state = StateNormal;
    update();
    if (isInsideShape(event->position().toPoint()))
        sendMessage(parentWidget(), WM_COMMAND, m_controlId, handleOf(this));
}

void ShapedButton::changeEvent(QEvent* event)
{
    ShapedWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_state = isEnabled() ? StateNormal : StateDisabled;
        update();
    }
}

} // namespace vexa
