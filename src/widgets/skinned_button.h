#pragma once

#include "widgets/macro_drop_data.h"
#include "widgets/macro_drop_target.h"

#include <QAbstractButton>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

#include <array>
#include <cstdint>
#include <memory>

namespace vexa {

/// What the skinned buttons have in common: four state images, a caption in one of three colours,
/// toggles, tool tips, and drags and drops of numbers. SkinnedPushButton and KeyButton differ only in
/// the caption face, whether images are stretched, and how state images are given.
///
/// Notifications are signals. A window that follows a drag the way the button reports it connects
/// activated, dragBegan, dragHovered and dragLeft directly (it answers at once) and numberDropped,
/// dragEnded and pointerMoved queued (they describe what already happened).
class SkinnedButton : public QAbstractButton, public MacroDropHandler {
    Q_OBJECT

public:
    enum StateImage { Normal, Over, Down, Disabled, kStateCount };
    enum class CaptionColor { Text, Hot, Pressed };

    /// The flags DrawItem chooses the image and caption colour from.
    struct DrawState {
        bool pictureMode = false;
        bool pictureLit = false;
        bool toggle = false;
        bool checked = false;
        bool pressed = false;
        bool hover = false;
        bool disabled = false;
    };
    struct Look {
        StateImage image;
        CaptionColor color;
        bool operator==(const Look&) const = default;
    };

    /// The image and caption colour for a state: the first matching row of the caption table.
    static Look chooseLook(const DrawState& state);

    /// Where a measured caption (cx x cy) is written in a W x H button, offset included.
    static QPoint captionPosition(int align, int width, int height, int cx, int cy, int offset);

    explicit SkinnedButton(QWidget* parent, const QString& face, bool stretchImages);
    ~SkinnedButton() override;

    void setStateImage(StateImage state, QImage image);
    const QImage& stateImage(StateImage state) const { return m_images[state]; }

    /// Sets the caption, its offset and alignment (m_textAlign's values).
    void setCaption(const QString& text, int offset, int align);
    /// Shows the button checked or not (the skin's checked look; not QAbstractButton's checked state).
    void setCheckedLook(bool checked);
    /// Sets the one tool tip of the button; a null text does nothing.
    void setToolTipText(const QString& text);
    /// Accepts dropped numbers in [min, max] from now on.
    void setDropRange(int min, int max);

    /// Draws the button as it looks now (image, frame, caption) with `painter`.
    void paint(QPainter& painter) const;

    DrawState drawState() const;
    QFont captionFont() const;

    // MacroDropHandler:
    uint32_t macroDragEnter(const MacroDropData& data) override;
    uint32_t macroDragOver(const MacroDropData& data) override;
    void macroDragLeave() override;
    intptr_t macroDropEx(const MacroDropData& data) override;
    intptr_t macroDrop(const MacroDropData& data) override;

    // Settings the owner sets directly after creation (call update() after changing them).
    bool m_checked = false;
    bool m_toggle = false;
    bool m_marked = false;
    bool m_hover = false;
    bool m_useTextRect = false;
    QRect m_textRect;
    QString m_text;
    int m_fontHeight = 16;
    int m_fontWeight = 400;
    int m_textOffset = 0;
    int m_textAlign = 0; // 2 rotated 90, 3 rotated 270, 4 left, else centred
    bool m_pictureMode = false;
    bool m_pictureLit = false;
    uint32_t m_textColor = 0xC8C8C8; // 0x00BBGGRR
    uint32_t m_hotTextColor = 0xFFFFFF;
    uint32_t m_pressedTextColor = 0x0000FF;
    int m_dropMin = 0;
    int m_dropMax = 0;
    int m_dropValue = 0;
    bool m_dragSource = false;
    QString m_dragImagePath;

Q_SIGNALS:
    /// A click, or the release that flips a toggle: the button's command.
    void activated();
    /// A press on a drag source; `value` is the button's drop value.
    void dragBegan(int value);
    /// A drag carrying the accepted `number` entered or moves over the button (drop value `value`).
    void dragHovered(int number, int value);
    /// A drag left the button (drop value `value`).
    void dragLeft(int value);
    /// `number` was dropped on the button (drop value `value`).
    void numberDropped(int number, int value);
    /// A left press has ended its drag, or started none. `clickFollows`: a drop was taken and the
    /// release the drag took comes back as a click, which is no command.
    void dragEnded(bool clickFollows);
    /// The pointer moved over the button (screen coordinates), not while a press drags past it.
    void pointerMoved(QPoint globalPos);

protected:
    /// Draws the caption m_text in `color`, over the state image and the mark frame.
    virtual void paintCaption(QPainter& painter, const QColor& color) const;

    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    std::optional<int> acceptedNumber(const MacroDropData& data) const;
    void finishDrag(uint32_t effect, QPoint releasePos);

    std::array<QImage, kStateCount> m_images;
    QString m_face;
    bool m_stretchImages;
    MacroDropTarget m_dropTarget;
};

} // namespace vexa
