#pragma once

#include "widgets/shaped_widget.h"

namespace vexa {

class IdTimers;

/// The shaped push button of the recorder and the statistics: four pictures, a hover state that
/// a 50 ms timer (id 0) drops once the pointer has left the shape, and an optional latch. A click
/// inside the shape sends WM_COMMAND (control id, window handle) to the parent.
class ShapedButton : public ShapedWidget {
public:
    enum State { StateNormal = 0, StateHover = 1, StatePressed = 2, StateDisabled = 3 };
    static constexpr int kHoverTimerId = 0;
    static constexpr int kHoverTimerMs = 50;

    explicit ShapedButton(QWidget* parent);

    State state() const { return m_state; }
    void setToggle(bool toggle) { m_toggle = toggle; }
    bool isToggle() const { return m_toggle; }
    bool isLatched() const { return m_latched; }
    void setLatched(bool latched);
    int controlId() const { return m_controlId; }
    void setControlId(int id) { m_controlId = id; }
    /// The picture painting shows now.
    Picture shownPicture() const;
    bool isHoverTimerActive() const;

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void onTimer(int id);

    State m_state = StateNormal;
    bool m_toggle = false;
    bool m_latched = false;
    int m_controlId = 0;
    IdTimers* m_timers;
};

} // namespace vexa
