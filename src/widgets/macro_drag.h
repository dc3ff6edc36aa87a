#pragma once

#include "platform/drag_channel.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

namespace vexa {

/// A drag source with an optional drag image that follows the pointer.
class MacroDrag {
public:
    static constexpr int kMaxImageWidth = 60;
    static constexpr int kMaxImageHeight = 60;
    static constexpr int kCaptionSpacing = 5;

    MacroDrag();

    /// Loads the drag image. A picture wider or higher than 60 x 60 is stretched to exactly that;
    /// a caption, when set, is drawn beside it. False (and no drag image) when the file cannot be
    /// read or decoded; the drag then runs without an image.
    bool setDragImage(const QString& path);
    const QPixmap& dragImage() const { return m_image; }

    void setCaption(const QString& caption) { m_caption = caption; }
    void setCaptionFont(const QFont& font) { m_captionFont = font; }

    /// Runs a drag of the decimal text of `number` from `source`, offering to copy it, through
    /// the drag channel; false when another drag is running. `completion` hears the outcome.
    bool doDragDrop(QWidget* source, int number, QPoint pressPos, DragChannel::Completion completion) const;

private:
    QPixmap m_image;
    QString m_caption;
    QFont m_captionFont;
    QColor m_captionColor;
    QColor m_maskColor { 1, 2, 3 }; // transparent in the drag image
};

} // namespace vexa
