#pragma once

#include "widgets/image_slider_thumb.h"

#include <QAbstractSlider>
#include <QImage>
#include <QPoint>

namespace vexa {

/// A slider drawn from skin pictures: the track picture stretched over the whole widget and a
/// thumb picture on it. Horizontal sliders grow to the right; vertical ones have their maximum at
/// the top. The thumb is dragged freely along its travel and turned into a value when it is
/// dropped; a click on the track jumps to the value under the pointer; the keyboard and the mouse
/// wheel step it as on any Qt slider.
///
/// Every value the user chooses is reported by valueChosen(); values set by the program are not,
/// so the owner can show its settings without hearing them back. The range is 0..10 until set.
class ImageSlider : public QAbstractSlider {
    Q_OBJECT

public:
    /// The thumb shows its second picture while the slider is disabled (horizontal) or while the
    /// pointer is over the thumb (vertical). Vertical thumbs are cut to their picture's shape
    /// (ImageSliderThumb::Shape::TopMiddleOnBlack); horizontal ones only on request.
    ImageSlider(Qt::Orientation orientation, const QImage& track, const QImage& thumb, QWidget* parent = nullptr);

    /// The picture under the thumb, drawn stretched over the slider (it may arrive after construction).
    void setTrack(const QImage& track);
    void setThumbSecondImage(const QImage& image) { m_thumb->setSecondImage(image); }
    /// Another picture of the thumb's size (the same thumb for a screen of another scale).
    void setThumbImage(const QImage& image) { m_thumb->setImage(image); }
    void setThumbShape(ImageSliderThumb::Shape shape) { m_thumb->setShape(shape); }
    ImageSliderThumb* thumb() const { return m_thumb; }

    /// Shows `value`, moving the thumb to its place even if the value is the present one (after a
    /// drop between two places). A value outside the range shows the minimum, where setValue()
    /// would take the nearer end.
    void setValueOrMinimum(int value);

Q_SIGNALS:
    /// The user chose `value`: the thumb was dropped (even where it was), the track was clicked,
    /// or a key or the wheel moved the value.
    void valueChosen(int value);

protected:
    // QObject:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    // QAbstractSlider:
    void sliderChange(SliderChange change) override;

private:
    bool handleThumbMouse(QMouseEvent* event);
    void reportIfChanged(int before);
    void placeThumb();
    /// The thumb's top-left corner while it shows `value`.
    QPoint thumbPlace(int value) const;
    /// The value the thumb's present place stands for.
    int valueAtThumb() const;
    /// The value a click at `point` on the track chooses.
    int valueAtPoint(QPoint point) const;

    QImage m_track;
    ImageSliderThumb* m_thumb;
    bool m_dragging = false;
    QPoint m_dragStart; // global, where the drag began
    QPoint m_thumbAtDragStart;
};

} // namespace vexa
