#pragma once

#include "platform/drag_channel.h"

#include <QPointer>

#include <cstdint>

namespace vexa {

struct MacroDropData;

/// A widget's part in drops of macro numbers; each call answers as a drop target does.
class MacroDropHandler {
public:
    virtual ~MacroDropHandler() = default;
    /// The pointer entered the widget with `data`; the answer is ignored.
    virtual uint32_t macroDragEnter(const MacroDropData& data) = 0;
    /// The pointer moves over the widget; the drop effect the widget would take.
    virtual uint32_t macroDragOver(const MacroDropData& data) = 0;
    virtual void macroDragLeave() = 0;
    /// The extended drop; -1 when not handled, so that the plain drop decides.
    virtual intptr_t macroDropEx(const MacroDropData& data) = 0;
    /// The plain drop; non-zero when the drop was taken.
    virtual intptr_t macroDrop(const MacroDropData& data) = 0;
};

/// A drop target that turns the drag channel's callbacks into calls of a MacroDropHandler, with a
/// MacroDropData record. Without a handler the widget takes no drops.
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
    uint32_t dragEnter(QWidget* window, const DragData& data, uint32_t keyState, QPoint point) override;
    uint32_t dragOver(QWidget* window, const DragData& data, uint32_t keyState, QPoint point) override;
    void dragLeave(QWidget* window) override;
    uint32_t drop(QWidget* window, const DragData& data, uint32_t effect, QPoint point) override;

private:
    QPointer<QWidget> m_window;
    MacroDropHandler* m_handler = nullptr;
};

} // namespace vexa
