#pragma once

#include <QPoint>

#include <optional>

namespace vexa {

/// What a drop target hears of a drag of a macro number.
struct MacroDropData {
    /// The number the drag carries; none when the drag carries no text.
    std::optional<int> number;
    Qt::MouseButtons buttons; // enter and over only
    Qt::KeyboardModifiers modifiers; // enter and over only
    Qt::DropAction action = Qt::IgnoreAction; // drop only: the action the last over answered
    QPoint point; // client coordinates of the target window
};

} // namespace vexa
