#pragma once

#include "widgets/macro_drop_data.h"
#include "widgets/macro_drop_target.h"
#include "platform/window_message.h"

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
/// Notifications go to the parent window: WM_COMMAND on a click (control id, window handle),
/// WM_DRAG_BEGIN / WM_DRAG_FEEDBACK (sent), WM_DROP_VALUE / WM_DRAG_END / WM_MOUSEMOVE (posted).
class SkinnedButton : public QAbstractButton, public MessageReceiver {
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

    void SetText(const QString& text, int offset, int align);
    void SetChecked(bool value);
    /// Sets the one tool tip of the button; a null text does nothing.
    void SetToolTip(const QString& text);
    /// Accepts dropped numbers in [min, max] from now on.
    void SetDropRange(int min, int max);

    /// Draws the button as it looks now (image, frame, caption) with `painter`.
    void paint(QPainter& painter) const;

    int controlId() const { return m_controlId; }
    void setControlId(int id) { m_controlId = id; }
    DrawState drawState() const;
    QFont captionFont() const;

    // Drop-target operations; each answers a drop effect.
    virtual intptr_t OnDrop(const MacroDropData* info);
    virtual intptr_t OnDropEx(const MacroDropData* info);
    virtual intptr_t OnDragEnter(const MacroDropData* info);
    virtual intptr_t OnDragOver(const MacroDropData* info);
    virtual intptr_t OnDragLeave();

    // MessageReceiver:
    intptr_t handleMessage(const WindowMessage& message) override;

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
    std::optional<int> acceptedNumber(const MacroDropData* info) const;
    void finishDrag(uint32_t effect, QPoint releasePos);
    QWidget* notifyWindow() const { return parentWidget(); }

    std::array<QImage, kStateCount> m_images;
    QString m_face;
    bool m_stretchImages;
    int m_controlId = 0;
    MacroDropTarget m_dropTarget;
};

} // namespace vexa
