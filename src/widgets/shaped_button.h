#pragma once

#include "widgets/shaped_widget.h"

class QTimer;

namespace vexa {

/// The shaped push button of the recorder and the statistics: four pictures, a hover state that
/// a 50 ms timer drops once the pointer has left the shape, and an optional latch. A release
/// inside the shape is the button's command (activated).
class ShapedButton : public ShapedWidget {
    Q_OBJECT

public:
    /// Where the pointer and the left button are with respect to the shape.
    enum class State { Normal, Hover, Pressed, Disabled };
    static constexpr int kHoverTimerMs = 50;

    explicit ShapedButton(QWidget* parent);

    State state() const { return m_state; }
    void setToggle(bool toggle) { m_toggle = toggle; }
    bool isToggle() const { return m_toggle; }
    bool isLatched() const { return m_latched; }
    void setLatched(bool latched);
    /// The picture painting shows now.
    Picture shownPicture() const;
    bool isHoverTimerActive() const;

Q_SIGNALS:
    /// A left release inside the shape.
    void activated();

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    /// Drops the hover once the pointer has left the shape.
    void checkHover();

    State m_state = State::Normal;
    bool m_toggle = false;
    bool m_latched = false;
    QTimer* m_hoverTimer;
};

} // namespace vexa
