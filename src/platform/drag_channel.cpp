#include "platform/drag_channel.h"

#include "platform/pointer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vexa {

DragChannel& DragChannel::instance()
{
    static DragChannel* channel = new DragChannel; // lives as long as the process
    return *channel;
}

void DragChannel::registerTarget(QWidget* window, DropTarget* target)
{
    if (!window || !target)
        return;
    m_targets[window] = { QPointer<QWidget>(window), target };
}

void DragChannel::revokeTarget(QWidget* window)
{
    m_targets.erase(window);
    if (m_current == window)
        m_current = nullptr;
}

DropTarget* DragChannel::targetOf(const QWidget* window) const
{
    auto it = m_targets.find(window);
    if (it == m_targets.end() || !it->second.first)
        return nullptr;
    return it->second.second;
}

bool DragChannel::begin(QWidget* source, DragData data, Qt::DropActions allowedActions, QPoint pressPos,
    const QPixmap& image, Completion completion)
{
    if (m_active || !qApp)
        return false;
    m_active = true;
    m_dragging = false;
    m_source = source;
    m_data = std::move(data);
    m_allowed = allowedActions;
    m_pressPos = pressPos;
    m_completion = std::move(completion);
    m_current = nullptr;
    m_lastAction = Qt::IgnoreAction;
    m_image = image;
    qApp->installEventFilter(this);
    return true;
}

Qt::DropAction DragChannel::allowed(Qt::DropAction action) const
{
    return m_allowed.testFlag(action) ? action : Qt::IgnoreAction;
}

QWidget* DragChannel::imageWindow() const
{
    return m_imageWindow && m_imageWindow->isVisible() ? m_imageWindow.data() : nullptr;
}

void DragChannel::cancel()
{
    if (m_active)
        finish(pointerPosition(), false);
}

QWidget* DragChannel::targetWindowAt(QPoint globalPos) const
{
    for (QWidget* w = widgetUnder(globalPos); w; w = w->parentWidget()) {
        // A disabled window takes no part, as with windows the pointer cannot reach.
        if (w->isEnabled() && targetOf(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void DragChannel::track(QPoint globalPos)
{
    if (!m_dragging) {
        if ((globalPos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        if (!m_image.isNull()) {
            if (!m_imageWindow) {
                m_imageWindow
                    = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
                m_imageWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_imageWindow->setAttribute(Qt::WA_ShowWithoutActivating);
            }
            m_imageWindow->setPixmap(m_image);
            m_imageWindow->resize(m_image.size());
            m_imageWindow->show();
        }
        // The drag begins over the window it was pressed on, however far the pointer has gone
        // since: that window hears the enter first, and so the leave once the pointer is off it,
        // also after a press near its edge or one fast move.
        moveOver(targetWindowAt(m_pressPos), m_pressPos);
    }
    if (m_imageWindow && m_imageWindow->isVisible())
        m_imageWindow->move(globalPos);

    moveOver(targetWindowAt(globalPos), globalPos);
}

void DragChannel::moveOver(QWidget* window, QPoint globalPos)
{
    if (window != m_current) {
        if (m_current) {
            if (DropTarget* old = targetOf(m_current))
                old->dragLeave(m_current);
        }
        m_current = window;
        m_lastAction = Qt::IgnoreAction;
        if (window)
            targetOf(window)->dragEnter(window, m_data, QGuiApplication::mouseButtons(),
                QGuiApplication::keyboardModifiers(), window->mapFromGlobal(globalPos));
    }
    // A target hears "over" on every move it is under the pointer, the first one included.
    if (m_current) {
        DropTarget* target = targetOf(m_current);
        m_lastAction = allowed(target->dragOver(m_current, m_data, QGuiApplication::mouseButtons(),
            QGuiApplication::keyboardModifiers(), m_current->mapFromGlobal(globalPos)));
    }
}

void DragChannel::finish(QPoint globalPos, bool allowDrop)
{
    Qt::DropAction action = Qt::IgnoreAction;
    QPointer<QWidget> window = m_current;
    DropTarget* target = window ? targetOf(window) : nullptr;
    const DragData data = m_data;
    const Qt::DropAction lastAction = m_lastAction;
    const bool dragging = m_dragging;
    Completion completion = std::move(m_completion);
    QPointer<QWidget> source = m_source;

    qApp->removeEventFilter(this);
    m_active = false;
    m_dragging = false;
    m_current = nullptr;
    m_source = nullptr;
    m_completion = nullptr;
    m_data = {};
    if (m_imageWindow)
        m_imageWindow->hide();

    if (target && dragging) {
        if (allowDrop && lastAction != Qt::IgnoreAction)
            action = allowed(target->drop(window, data, lastAction, window->mapFromGlobal(globalPos)));
        else
            target->dragLeave(window);
    }
    if (source && completion)
        completion(action, globalPos);
}

bool DragChannel::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events reach a top-level QWindow before its widgets; only the widget delivery is
    // taken, so that the toolkit's own press/release bookkeeping of the window stays whole.
    if (!m_active || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        track(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return m_dragging;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return m_dragging;
        // A release away from the press is a drag even when no move was seen before it.
        const QPoint pos = mouse->globalPosition().toPoint();
        track(pos);
        finish(pos, true);
        return true;
    }
    case QEvent::KeyPress:
        if (m_dragging && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finish(pointerPosition(), false);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vexa
