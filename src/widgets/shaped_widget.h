#pragma once

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>

namespace vexa {

/// A child window whose shape is cut out of its picture: every pixel of the colour of the
/// picture's top-left pixel is left out. It shows its pressed picture while the mouse is pressed
/// inside the shape, else its normal one.
class ShapedWidget : public QWidget {
public:
    enum Picture { Normal, Hover, Pressed, Disabled, kPictureCount };

    explicit ShapedWidget(QWidget* parent);

    /// Stores the four picture files and loads them (an unreadable file gives an empty picture),
    /// the @2x variants where the screen scales the window; the window takes the plain normal
    /// picture's shape and size, its top-left corner staying put.
    void setImages(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);
    /// Loads the four picture files again, for the scale of the screen the window is on now.
    void reloadPictures() { setImages(m_files[Normal], m_files[Hover], m_files[Pressed], m_files[Disabled]); }
    const QString& pictureFile(Picture picture) const { return m_files[picture]; }
    const QImage& picture(Picture picture) const { return m_pictures[picture]; }

    /// The shape, in client coordinates.
    const QRegion& shape() const { return m_shape; }
    bool isInsideShape(QPoint point) const { return m_shape.contains(point); }
    bool isCaptured() const { return m_captured; }
    bool isPressedInside() const { return m_pressedInside; }

    /// The shape rule: all pixels of `picture` but those of its top-left pixel's colour.
    static QRegion shapeOf(const QImage& picture);

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

    bool m_captured = false;
    bool m_pressedInside = false;

private:
    std::array<QString, kPictureCount> m_files;
    std::array<QImage, kPictureCount> m_pictures;
    QRegion m_shape;
};

} // namespace vexa
