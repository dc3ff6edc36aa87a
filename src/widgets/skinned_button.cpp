#include "widgets/skinned_button.h"

#include "platform/fonts.h"
#include "platform/pointer.h"
#include "widgets/macro_drag.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {

SkinnedButton::Look SkinnedButton::chooseLook(const DrawState& s)
{
    if (s.pictureMode)
        return s.pictureLit ? Look { Over, CaptionColor::Hot } : Look { Normal, CaptionColor::Text };
    if (!s.toggle) {
        if (s.checked)
            return { Down, CaptionColor::Text };
        if (s.pressed)
            return { Down, CaptionColor::Pressed };
        if (s.hover)
            return { Over, CaptionColor::Hot };
        if (s.disabled)
            return { Disabled, CaptionColor::Text };
        return { Normal, CaptionColor::Text };
    }
    if (s.checked)
        return { Down, CaptionColor::Hot };
    if (s.hover)
        return { Over, CaptionColor::Hot };
    if (s.disabled)
        return { Disabled, CaptionColor::Text };
    return { Normal, CaptionColor::Text };
}

QPoint SkinnedButton::captionPosition(
    Qt::Alignment align, CaptionRotation rotation, int width, int height, int cx, int cy, int offset)
{
    QPoint at;
    if (rotation == CaptionRotation::Rotated90)
        at = { width / 2 - cy / 2, height / 2 + cx / 2 };
    else if (rotation == CaptionRotation::Rotated270)
        at = { width / 2 + cy / 2, height / 2 - cx / 2 };
    else if (align & Qt::AlignLeft)
        at = { 0, height / 2 - cy / 2 };
    else
        at = { width / 2 - cx / 2, height / 2 - cy / 2 };
    return { at.x() + offset, at.y() };
}

SkinnedButton::SkinnedButton(QWidget* parent, const QString& face, bool stretchImages)
    : QAbstractButton(parent)
    , m_face(face)
    , m_stretchImages(stretchImages)
{
    setFocusPolicy(Qt::NoFocus); // not a tab stop
    setMouseTracking(true);
    setCheckable(true);
    trackPointer();
    connect(this, &QAbstractButton::clicked, this, &SkinnedButton::activated);
}

SkinnedButton::~SkinnedButton()
{
    m_dropTarget.revoke();
}

void SkinnedButton::setStateImage(StateImage state, QImage image)
{
    m_images[state] = std::move(image);
    update();
}

void SkinnedButton::setCaption(const QString& text)
{
    m_caption = text;
    update();
}

void SkinnedButton::setCaptionAlignment(Qt::Alignment align, int offset)
{
    m_captionAlign = align;
    m_captionOffset = offset;
    update();
}

void SkinnedButton::setCaptionRotation(CaptionRotation rotation)
{
    m_captionRotation = rotation;
    update();
}

void SkinnedButton::setCaptionRect(const QRect& rect)
{
    m_captionRect = rect;
    update();
}

void SkinnedButton::setCaptionColors(const QColor& normal, const QColor& hot, const QColor& pressed)
{
    m_captionColor = normal;
    m_hotCaptionColor = hot;
    m_pressedCaptionColor = pressed;
    update();
}

QColor SkinnedButton::captionColor(CaptionColor which) const
{
    switch (which) {
    case CaptionColor::Hot:
        return m_hotCaptionColor;
    case CaptionColor::Pressed:
        return m_pressedCaptionColor;
    case CaptionColor::Text:
        break;
    }
    return m_captionColor;
}

void SkinnedButton::setFontPixelHeight(int height)
{
    m_fontHeight = height;
    update();
}

void SkinnedButton::setFontWeight(int weight)
{
    m_fontWeight = weight;
    update();
}

void SkinnedButton::setToggle(bool toggle)
{
    m_toggle = toggle;
    update();
}

void SkinnedButton::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void SkinnedButton::setPictureMode(bool pictureMode)
{
    m_pictureMode = pictureMode;
    update();
}

void SkinnedButton::setPictureLit(bool lit)
{
    m_pictureLit = lit;
    update();
}

void SkinnedButton::setHovered(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}

void SkinnedButton::setToolTipText(const QString& text)
{
    if (text.isNull())
        return;
    setToolTip(text);
}

void SkinnedButton::setDropRange(int min, int max)
{
    m_dropMin = min;
    m_dropMax = max;
    m_dropTarget.registerFor(this, this);
}

SkinnedButton::DrawState SkinnedButton::drawState() const
{
    return { m_pictureMode, m_pictureLit, m_toggle, isChecked(), isDown(), m_hover, !isEnabled() };
}

QFont SkinnedButton::captionFont() const
{
    return fontWithCellHeight(m_face, m_fontHeight, m_fontWeight);
}

void SkinnedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter);
}

void SkinnedButton::paint(QPainter& painter) const
{
    const Look look = chooseLook(drawState());
    const QImage& image = m_images[look.image];
    if (!image.isNull()) {
        if (m_stretchImages)
            painter.drawImage(rect(), image);
        else
            painter.drawImage(0, 0, image);
    }
    if (m_marked) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect().adjusted(2, 2, -2, -2)), 1, 1);
    }
    if (hasFocus()) {
        // Only buttons that take the keyboard (those of a dialog) ever have the focus: a dotted
        // frame inside the picture shows which one Return or Space presses.
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5));
    }
    if (m_caption.isEmpty())
        return;
    paintCaption(painter, captionColor(look.color));
}

void SkinnedButton::paintCaption(QPainter& painter, const QColor& color) const
{
    painter.setPen(color);
    const QFont font = captionFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (!m_captionRect.isNull()) {
        painter.drawText(m_captionRect, Qt::AlignCenter | Qt::TextSingleLine,
            metrics.elidedText(m_caption, Qt::ElideRight, m_captionRect.width()));
        return;
    }
    const int cx = metrics.horizontalAdvance(m_caption);
    const int cy = metrics.height();
    const QPoint at = captionPosition(m_captionAlign, m_captionRotation, width(), height(), cx, cy, m_captionOffset);
    // The position is the top-left corner of the (rotated) text cell.
    painter.translate(at);
    if (m_captionRotation == CaptionRotation::Rotated90)
        painter.rotate(-90);
    else if (m_captionRotation == CaptionRotation::Rotated270)
        painter.rotate(90);
    painter.drawText(0, metrics.ascent(), m_caption);
}

void SkinnedButton::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_dragSource) {
        Q_EMIT dragEnded(false);
        return;
    }
    Q_EMIT dragBegan(m_dropValue);
    MacroDrag source;
    if (!m_dragImagePath.isEmpty())
        source.setDragImage(m_dragImagePath);
    QPointer<SkinnedButton> self(this);
    const bool started = source.doDragDrop(
        this, m_dropValue, event->globalPosition().toPoint(), [self](Qt::DropAction action, QPoint pos) {
            if (self)
                self->finishDrag(action, pos);
        });
    if (!started)
        Q_EMIT dragEnded(false);
}

void SkinnedButton::finishDrag(Qt::DropAction action, QPoint releasePos)
{
    if (action == Qt::IgnoreAction) {
        // The drag took the release: the press ends without a click.
        Q_EMIT dragEnded(false);
        setDown(false);
        return;
    }
    Q_EMIT dragEnded(true);
    if (QWidget* under = widgetUnder(releasePos); under && under != this)
        setHovered(false);
    // The release the drag took comes back to the button, after dragEnded, so that a queued
    // receiver knows to ignore the click it makes before it hears of the click.
    QCoreApplication::postEvent(this,
        new QMouseEvent(QEvent::MouseButtonRelease, QPointF(0, 0), mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier));
}

void SkinnedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_toggle || event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    // A toggle flips on the release and reports itself; the platform's click does not happen.
    setDown(false);
    setChecked(!isChecked());
    Q_EMIT activated();
}

void SkinnedButton::nextCheckState()
{
    // A click (QAbstractButton::click) leaves the checked state to the program; a toggle flips
    // on its release instead.
}

void SkinnedButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && !m_hover)
        return;
    // A held press keeps the moves coming once the pointer is out, and the leave is told only
    // at the release: the over look goes with the pointer.
    if (!rect().contains(event->position().toPoint()))
        setHovered(false);
    Q_EMIT pointerMoved(event->globalPosition().toPoint());
}

void SkinnedButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void SkinnedButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void SkinnedButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    setHovered(false);
}

std::optional<int> SkinnedButton::acceptedNumber(const MacroDropData& data) const
{
    if (!data.number || *data.number < m_dropMin || *data.number > m_dropMax)
        return std::nullopt;
    return data.number;
}

void SkinnedButton::macroDragEnter(const MacroDropData& data)
{
    if (auto n = acceptedNumber(data))
        Q_EMIT dragHovered(*n, m_dropValue);
}

Qt::DropAction SkinnedButton::macroDragOver(const MacroDropData& data)
{
    auto n = acceptedNumber(data);
    if (!n)
        return Qt::IgnoreAction;
    Q_EMIT dragHovered(*n, m_dropValue);
    return Qt::CopyAction;
}

bool SkinnedButton::macroDrop(const MacroDropData& data)
{
    if (!data.number)
        return false;
    if (auto n = acceptedNumber(data))
        Q_EMIT numberDropped(*n, m_dropValue);
    return true;
}

void SkinnedButton::macroDragLeave()
{
    Q_EMIT dragLeft(m_dropValue);
}

} // namespace vexa
