#pragma once

#include <QImage>
#include <QWidget>

namespace vexa {

/// The thumb of an ImageSlider: a child widget showing the thumb picture, optionally cut to the
/// picture's shape so that the track shows around it. The slider places it and drags it; the
/// thumb only paints itself and knows when the pointer is over it.
class ImageSliderThumb : public QWidget {
    Q_OBJECT

public:
    /// When the second picture replaces the normal one.
    enum class SecondImageShows { WhileDisabled, WhileHovered };
    /// Which pixel's colour drops out of the thumb's shape, and the opaque colour the picture is
    /// laid over first (so that transparent pixels take that colour).
    enum class Shape { Rectangle, TopLeftOnGreen, BottomLeftOnGreen, TopMiddleOnBlack };

    ImageSliderThumb(const QImage& normal, SecondImageShows when, QWidget* slider);

    void setSecondImage(const QImage& image);
    /// Replaces the normal picture, keeping the shape rule; the thumb takes the picture's size.
    void setImage(const QImage& image);
    /// Cuts the thumb to its picture's shape; Rectangle takes the cut away again.
    void setShape(Shape shape);
    bool isHovered() const { return m_hovered; }

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool showsSecondImage() const;

    QImage m_normal;
    QImage m_second;
    Shape m_shape = Shape::Rectangle;
    SecondImageShows m_when;
    bool m_hovered = false;
};

} // namespace vexa
