#pragma once

#include "platform/drag_channel.h"

#include <QPointer>

namespace vexa {

struct MacroDropData;

/// A widget's part in drops of macro numbers.
class MacroDropHandler {
public:
    virtual ~MacroDropHandler() = default;
    /// The pointer entered the widget with `data`.
    virtual void macroDragEnter(const MacroDropData& data) = 0;
    /// The pointer moves over the widget; the action the widget would take.
    virtual Qt::DropAction macroDragOver(const MacroDropData& data) = 0;
    virtual void macroDragLeave() = 0;
    /// The drop; true when the widget took it.
    virtual bool macroDrop(const MacroDropData& data) = 0;
};

/// A drop target that turns the drag channel's callbacks into calls of a MacroDropHandler, with a
/// MacroDropData record that carries the dragged text read as a number. Without a handler the
/// widget takes no drops.
class MacroDropTarget : public DropTarget {
public:
    MacroDropTarget() = default;
    ~MacroDropTarget() override;
    MacroDropTarget(const MacroDropTarget&) = delete;
    MacroDropTarget& operator=(const MacroDropTarget&) = delete;

    /// Registers for `window` (replacing an earlier registration); false for a null window.
    /// `handler` (may be null) answers the drops and must live as long as the registration.
    bool registerFor(QWidget* window, MacroDropHandler* handler);
    void revoke();
    QWidget* window() const { return m_window; }

    // DropTarget:
    Qt::DropAction dragEnter(QWidget* window, const DragData& data, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers, QPoint point) override;
    Qt::DropAction dragOver(QWidget* window, const DragData& data, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers, QPoint point) override;
    void dragLeave(QWidget* window) override;
    Qt::DropAction drop(QWidget* window, const DragData& data, Qt::DropAction action, QPoint point) override;

private:
    QPointer<QWidget> m_window;
    MacroDropHandler* m_handler = nullptr;
};

} // namespace vexa
