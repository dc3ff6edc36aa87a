#pragma once

#include <QImage>
#include <QWidget>

namespace vexa {

/// The thumb of a horizontal image slider, a child of its bar. It is dragged along its travel
/// and reports the new value to the bar with WM_SLIDER_CHANGED (value, control id).
class HorizontalSliderThumb : public QWidget {
public:
    /// Which pixel's colour is left out of the thumb's shape (the image over opaque green).
    enum class Shape { None, TopLeft, BottomLeft };

    HorizontalSliderThumb(QWidget* bar, int id, const QImage& normal, const QImage& second, Shape shape);

    /// The travel of the thumb's left edge and the fixed y of its centre.
    void setTravel(int leftLimit, int rightLimit, int centreY);
    void setRange(int min, int max);
    /// Moves the thumb to the value; a value outside the range becomes the minimum.
    void SetPos(int value);
    int value() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    /// The thumb's own enabled flag (the bar passes on its enabling); disabled shows the second image.
    void setThumbEnabled(bool enabled);
    bool isThumbEnabled() const { return m_enabled; }
    /// The value the thumb's present place stands for.
    int valueFromPosition() const;

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int m_id;
    QImage m_normal;
    QImage m_second;
    int m_leftLimit = 0;
    int m_rightLimit = 0;
    int m_centreY = 0;
    int m_min = 0;
    int m_max = 10;
    int m_value = 0;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_leftAtDragStart = 0;
    bool m_draggable = true;
    bool m_enabled = true;
};

} // namespace vexa
