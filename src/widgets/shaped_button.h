#pragma once

#include "widgets/shaped_widget.h"

namespace vexa {

/// The shaped push button of the recorder and the statistics: four pictures, a hover state while
/// the pointer is over the shape (the window's mask, so entering and leaving follow the shape),
/// and an optional latch. A release inside the shape is the button's command (activated).
class ShapedButton : public ShapedWidget {
    Q_OBJECT

public:
    /// Where the pointer and the left button are with respect to the shape.
    enum class State { Normal, Hover, Pressed, Disabled };

    explicit ShapedButton(QWidget* parent);

    State state() const { return m_state; }
    void setToggle(bool toggle) { m_toggle = toggle; }
    bool isToggle() const { return m_toggle; }
    bool isLatched() const { return m_latched; }
    void setLatched(bool latched);
    /// The picture painting shows now.
    Picture shownPicture() const;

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
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void setState(State state);

    State m_state = State::Normal;
    bool m_toggle = false;
    bool m_latched = false;
};

} // namespace vexa
