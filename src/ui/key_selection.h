#pragma once

#include "ui/window_painter.h"

#include <QPoint>
#include <QRect>

namespace vexa {

class MainSkin;

/// The lighting page's selection of colour positions and its rubber band, in window client
/// coordinates. It lives only in the window; nothing of it is saved.
class KeySelection {
public:
    void clear();
    void select(int position);
    bool isSelected(int position) const { return m_flags[position]; }
    bool anySelected() const { return m_anySelected; }
    const PositionFlags& flags() const { return m_flags; }

    /// The first position (0..105) whose rectangle contains `point`; -1 when none does.
    static int positionAt(const MainSkin& skin, QPoint point);
    /// Selects every position whose rectangle intersects `rect`; nothing is deselected.
    void selectIntersecting(const MainSkin& skin, const QRect& rect);

    // The rubber band.
    bool bandActive = false;
    QPoint bandStart;
    QPoint bandCorner; // (0, 0) while nothing is drawn

private:
    PositionFlags m_flags {};
    bool m_anySelected = false;
};

} // namespace vexa
