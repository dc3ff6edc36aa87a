#pragma once

#include "widgets/horizontal_slider_thumb.h"
#include "platform/window_message.h"

#include <QImage>
#include <QWidget>

namespace vexa {

/// A horizontal image slider: the track image stretched over the bar and one thumb. A new value
/// reaches the parent as WM_SLIDER_CHANGED (value, the bar's id), from a drag of the thumb or a
/// click on the track.
class HorizontalImageSlider : public QWidget, public MessageReceiver {
public:
    HorizontalImageSlider(QWidget* parent, int id, const QRect& rect, const QImage& track, const QImage& thumb,
        const QImage& thumbSecond = {}, HorizontalSliderThumb::Shape shape = HorizontalSliderThumb::Shape::None);

    void setRange(int min, int max);
    /// The picture under the thumb, drawn stretched over the slider.
    void setTrack(const QImage& track);
    void SetPos(int value) { m_thumb->SetPos(value); }
    int value() const { return m_thumb->value(); }
    int controlId() const { return m_id; }
    HorizontalSliderThumb* thumb() const { return m_thumb; }

    // MessageReceiver:
    intptr_t handleMessage(const WindowMessage& message) override;

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    int m_id;
    QImage m_track;
    HorizontalSliderThumb* m_thumb;
    int m_min = 0;
    int m_max = 10;
};

} // namespace vexa
