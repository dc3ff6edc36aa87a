#pragma once

#include <QImage>
#include <QWidget>

namespace vexa {

/// The thumb of the vertical image slider, a child of its bar; the maximum is at the top. Its
/// shape leaves out the colour of the top pixel of its middle column (the image over opaque black).
class VerticalSliderThumb : public QWidget {
public:
    VerticalSliderThumb(QWidget* bar, int id, const QImage& normal, const QImage& second);

    /// The travel of the thumb's top edge and the fixed x of its centre.
    void setTravel(int topLimit, int bottomLimit, int centreX);
    void setRange(int min, int max);
    /// Moves the thumb to the value; a value outside the range becomes the minimum.
    void SetPos(int value);
    int value() const { return m_value; }
    bool isHover() const { return m_hover; }
    int valueFromPosition() const;

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    int m_id;
    QImage m_normal;
    QImage m_second;
    int m_topLimit = 0;
    int m_bottomLimit = 0;
    int m_centreX = 0;
    int m_min = 0;
    int m_max = 10;
    int m_value = 0;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_topAtDragStart = 0;
    bool m_hover = false;
};

} // namespace vexa
