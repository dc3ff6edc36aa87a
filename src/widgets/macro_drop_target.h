#pragma once

#include "platform/drag_channel.h"

#include <QPointer>

namespace vexa {

/// A drop target that turns the drag channel's callbacks into the drop-target messages
/// WM_DROP_ENTER ... WM_DROP_LEAVE, sent to the window it is registered for, with a MacroDropData
/// in wParam; the message's result is the answer.
class MacroDropTarget : public DropTarget {
public:
    MacroDropTarget() = default;
    ~MacroDropTarget() override;
    MacroDropTarget(const MacroDropTarget&) = delete;
    MacroDropTarget& operator=(const MacroDropTarget&) = delete;

    /// Registers for `window` (replacing an earlier registration); false for a null window.
    bool Register(QWidget* window);
    void Revoke();
    QWidget* window() const { return m_window; }

    // DropTarget:
    uint32_t dragEnter(QWidget* window, const DragData& data, uint32_t keyState, QPoint point) override;
    uint32_t dragOver(QWidget* window, const DragData& data, uint32_t keyState, QPoint point) override;
    void dragLeave(QWidget* window) override;
    uint32_t drop(QWidget* window, const DragData& data, uint32_t effect, QPoint point) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace vexa
