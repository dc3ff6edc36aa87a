#pragma once

#include "widgets/macro_drop_data.h"
#include "widgets/macro_drop_target.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

#include <array>
#include <memory>

namespace vexa {

/// What the skinned buttons have in common: four state images, a caption in one of three colours,
/// a checked look (QAbstractButton's checked state; every skinned button is checkable), toggles,
/// tool tips, and drags and drops of numbers. SkinnedPushButton and KeyButton differ only in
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

    /// The flags the image and the caption colour are chosen from.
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

    /// How a caption turns: not at all, a quarter turn counter-clockwise (reading upwards) or
    /// clockwise (reading downwards). A turned caption is centred on the button.
    enum class CaptionRotation { None, Rotated90, Rotated270 };

    /// Where a measured caption (cx x cy) is written in a W x H button, offset included: left or
    /// centred across, centred down.
    static QPoint captionPosition(
        Qt::Alignment align, CaptionRotation rotation, int width, int height, int cx, int cy, int offset);

    explicit SkinnedButton(QWidget* parent, const QString& face, bool stretchImages);
    ~SkinnedButton() override;

    void setStateImage(StateImage state, QImage image);
    const QImage& stateImage(StateImage state) const { return m_images[state]; }

    /// The caption drawn over the state image (not QAbstractButton's text, which would make a
    /// shortcut of an ampersand in a macro's name).
    void setCaption(const QString& text);
    const QString& caption() const { return m_caption; }
    /// Where the caption sits when no caption rectangle is set: the alignment, moved `offset`
    /// pixels across.
    void setCaptionAlignment(Qt::Alignment align, int offset = 0);
    Qt::Alignment captionAlignment() const { return m_captionAlign; }
    int captionOffset() const { return m_captionOffset; }
    void setCaptionRotation(CaptionRotation rotation);
    CaptionRotation captionRotation() const { return m_captionRotation; }
    /// Draws the caption centred in `rect`, elided to its width; a null rectangle goes back to the
    /// alignment.
    void setCaptionRect(const QRect& rect);
    QRect captionRect() const { return m_captionRect; }
    /// The caption's colour in the normal look, the hot one (hovered, lit, checked toggle) and
    /// pressed.
    void setCaptionColors(const QColor& normal, const QColor& hot, const QColor& pressed);
    QColor captionColor(CaptionColor which) const;
    /// The caption's face: the height of its character cell in pixels and its weight (400
    /// regular, 700 bold).
    void setFontPixelHeight(int height);
    void setFontWeight(int weight);
    QFont captionFont() const;

    /// A toggle flips its checked state on the release of a left press and then reports its
    /// command; other buttons show checked only when the program checks them (setChecked), and a
    /// click leaves that to the program.
    void setToggle(bool toggle);
    bool isToggle() const { return m_toggle; }
    /// The white frame of a marked button.
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    /// In picture mode the button shows its normal or over image only: over while lit.
    void setPictureMode(bool pictureMode);
    void setPictureLit(bool lit);
    /// Whether the pointer is over the button (the over look).
    bool isHovered() const { return m_hover; }

    /// Sets the one tool tip of the button; a null text does nothing.
    void setToolTipText(const QString& text);
    /// Accepts dropped numbers in [min, max] from now on.
    void setDropRange(int min, int max);
    int dropMinimum() const { return m_dropMin; }
    int dropMaximum() const { return m_dropMax; }
    /// The number the button's drag signals carry, and that a drag from it carries.
    void setDropValue(int value) { m_dropValue = value; }
    int dropValue() const { return m_dropValue; }
    /// A drag source starts a drag of its drop value on a left press.
    void setDragSource(bool source) { m_dragSource = source; }
    bool isDragSource() const { return m_dragSource; }
    /// The picture that follows the pointer in a drag from the button; none when empty.
    void setDragImagePath(const QString& path) { m_dragImagePath = path; }

    /// Draws the button as it looks now (image, frame, caption) with `painter`.
    void paint(QPainter& painter) const;

    DrawState drawState() const;

    // MacroDropHandler:
    void macroDragEnter(const MacroDropData& data) override;
    Qt::DropAction macroDragOver(const MacroDropData& data) override;
    void macroDragLeave() override;
    bool macroDrop(const MacroDropData& data) override;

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
    /// Draws the caption in `color`, over the state image and the mark frame.
    virtual void paintCaption(QPainter& painter, const QColor& color) const;

    // QWidget:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    // QAbstractButton:
    void nextCheckState() override;

private:
    std::optional<int> acceptedNumber(const MacroDropData& data) const;
    void finishDrag(Qt::DropAction action, QPoint releasePos);
    void setHovered(bool hover);

    std::array<QImage, kStateCount> m_images;
    QString m_face;
    bool m_stretchImages;
    MacroDropTarget m_dropTarget;

    bool m_toggle = false;
    bool m_marked = false;
    bool m_hover = false;
    bool m_pictureMode = false;
    bool m_pictureLit = false;
    QString m_caption;
    QRect m_captionRect; // null: placed by alignment, offset and rotation
    Qt::Alignment m_captionAlign = Qt::AlignCenter;
    int m_captionOffset = 0;
    CaptionRotation m_captionRotation = CaptionRotation::None;
    QColor m_captionColor { 200, 200, 200 };
    QColor m_hotCaptionColor { 255, 255, 255 };
    QColor m_pressedCaptionColor { 255, 0, 0 };
    int m_fontHeight = 16;
    int m_fontWeight = 400;
    int m_dropMin = 0;
    int m_dropMax = 0;
    int m_dropValue = 0;
    bool m_dragSource = false;
    QString m_dragImagePath;
};

} // namespace vexa
