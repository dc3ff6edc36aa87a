#pragma once

#include "widgets/vertical_slider_thumb.h"
#include "platform/window_message.h"

#include <QImage>
#include <QWidget>

namespace vexa {

/// The vertical image slider (the colour bar's LedAlpha slider). Its window id is always 10007.
/// Values reach the parent as WM_SLIDER_CHANGED (value, 10007), limited to the range with an
/// unsigned comparison.
class VerticalImageSlider : public QWidget, public MessageReceiver {
public:
    static constexpr int kControlId = 10007;

    VerticalImageSlider(
        QWidget* parent, const QRect& rect, const QImage& track, const QImage& thumb, const QImage& thumbSecond = {});

    void setRange(int min, int max);
    /// The picture under the thumb, drawn stretched over the slider.
    void setTrack(const QImage& track);
    void SetPos(int value) { m_thumb->SetPos(value); }
    int value() const { return m_thumb->value(); }
    VerticalSliderThumb* thumb() const { return m_thumb; }

    // MessageReceiver:
    intptr_t handleMessage(const WindowMessage& message) override;

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    QImage m_track;
    VerticalSliderThumb* m_thumb;
    int m_min = 0;
    int m_max = 10;
};

} // namespace vexa
