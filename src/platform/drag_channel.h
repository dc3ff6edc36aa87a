#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QWidget;

namespace vexa {

/// What a drag carries: a short UTF-16 text, or nothing readable as text.
struct DragData {
    std::optional<QString> unicodeText;
};

/// A window's part in drops. Points are in the window's client coordinates; `buttons` and
/// `modifiers` are those held as the pointer moves. Qt::IgnoreAction is "nothing taken".
class DropTarget {
public:
    virtual ~DropTarget() = default;
    /// The pointer brought the drag over the window; the answer is not used.
    virtual Qt::DropAction dragEnter(
        QWidget* window, const DragData& data, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point)
        = 0;
    /// The action the window would take if the drag were dropped here now.
    virtual Qt::DropAction dragOver(
        QWidget* window, const DragData& data, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point)
        = 0;
    virtual void dragLeave(QWidget* window) = 0;
    /// The drop itself with the action the last dragOver answered; returns the action taken.
    virtual Qt::DropAction drop(QWidget* window, const DragData& data, Qt::DropAction action, QPoint point) = 0;
};

/// The in-process drag channel. A drag source begins a drag from its press handler and returns;
/// the channel then follows the pointer through the application's mouse events: once the pointer
/// has left the start distance, the drag begins over the window it was pressed on and the drop
/// target under the pointer (the registered window at the point or its nearest enabled registered
/// ancestor) gets enter / over / leave, and the release ends the drag with a drop when the target
/// accepted it. The release (and every move while dragging) is taken by the channel; the source
/// learns the outcome from its completion.
class DragChannel : public QObject {
public:
    /// Called once when the drag ends: the action of the drop (Qt::IgnoreAction when nothing was
    /// dropped) and where the pointer was released, in global coordinates.
    using Completion = std::function<void(Qt::DropAction action, QPoint releasePos)>;

    static DragChannel& instance();

    void registerTarget(QWidget* window, DropTarget* target);
    void revokeTarget(QWidget* window);
    DropTarget* targetOf(const QWidget* window) const;

    /// Begins a drag; false (and no completion) when a drag is already on. `image` may be null.
    bool begin(QWidget* source, DragData data, Qt::DropActions allowedActions, QPoint pressPos, const QPixmap& image,
        Completion completion);

    bool isActive() const { return m_active; }
    /// Whether the pointer has left the start distance.
    bool isDragging() const { return m_dragging; }
    /// The window that shows the drag image; null while no image is shown.
    QWidget* imageWindow() const;
    /// Ends a running drag without a drop.
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragChannel() = default;
    void track(QPoint globalPos);
    /// The pointer is over `window` (a registered target or null): leave, enter and over as due.
    void moveOver(QWidget* window, QPoint globalPos);
    void finish(QPoint globalPos, bool allowDrop);
    QWidget* targetWindowAt(QPoint globalPos) const;
    /// `action` when the drag offers it, else Qt::IgnoreAction.
    Qt::DropAction allowed(Qt::DropAction action) const;

    std::map<const QWidget*, std::pair<QPointer<QWidget>, DropTarget*>> m_targets;
    bool m_active = false;
    bool m_dragging = false;
    QPointer<QWidget> m_source;
    DragData m_data;
    Qt::DropActions m_allowed;
    QPoint m_pressPos;
    Completion m_completion;
    QPointer<QWidget> m_current; // the window whose target had the last enter
    Qt::DropAction m_lastAction = Qt::IgnoreAction;
    QPixmap m_image;
    QPointer<QLabel> m_imageWindow;
};

} // namespace vexa
