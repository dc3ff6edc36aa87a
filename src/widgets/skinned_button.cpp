#include "widgets/skinned_button.h"

#include "widgets/macro_drag.h"
#include "platform/colors.h"
#include "core/skin/decimal_text.h"
#include "platform/fonts.h"
#include "platform/pointer.h"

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

QPoint SkinnedButton::captionPosition(int align, int width, int height, int cx, int cy, int offset)
{
    QPoint at;
    switch (align) {
    case 2:
        at = { width / 2 - cy / 2, height / 2 + cx / 2 };
        break;
    case 3:
        at = { width / 2 + cy / 2, height / 2 - cx / 2 };
        break;
    case 4:
        at = { 0, height / 2 - cy / 2 };
        break;
    default:
        at = { width / 2 - cx / 2, height / 2 - cy / 2 };
        break;
    }
    return { at.x() + offset, at.y() };
}

SkinnedButton::SkinnedButton(QWidget* parent, const QString& face, bool stretchImages)
    : QAbstractButton(parent)
    , m_face(face)
    , m_stretchImages(stretchImages)
{
    setFocusPolicy(Qt::NoFocus); // not a tab stop
    setMouseTracking(true);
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

void SkinnedButton::setCaption(const QString& text, int offset, int align)
{
    m_text = text;
    m_textOffset = offset;
    m_textAlign = align;
    update();
}

void SkinnedButton::setCheckedLook(bool value)
{
    if (value == m_checked)
        return;
    m_checked = value;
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
    return { m_pictureMode, m_pictureLit, m_toggle, m_checked, isDown(), m_hover, !isEnabled() };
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
    if (m_text.isEmpty())
        return;
    const uint32_t color = look.color == CaptionColor::Hot ? m_hotTextColor
        : look.color == CaptionColor::Pressed              ? m_pressedTextColor
                                                           : m_textColor;
    paintCaption(painter, fromColorRef(color));
}

void SkinnedButton::paintCaption(QPainter& painter, const QColor& color) const
{
    painter.setPen(color);
    const QFont font = captionFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (m_useTextRect) {
        painter.drawText(m_textRect, Qt::AlignCenter | Qt::TextSingleLine,
            metrics.elidedText(m_text, Qt::ElideRight, m_textRect.width()));
        return;
    }
    const int cx = metrics.horizontalAdvance(m_text);
    const int cy = metrics.height();
    const QPoint at = captionPosition(m_textAlign, width(), height(), cx, cy, m_textOffset);
    // The position is the top-left corner of the (rotated) text cell.
    painter.translate(at);
    if (m_textAlign == 2)
        painter.rotate(-90);
    else if (m_textAlign == 3)
        painter.rotate(90);
    painter.drawText(0, metrics.ascent(), m_text);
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
    const bool started
        = source.doDragDrop(this, m_dropValue, event->globalPosition().toPoint(), [self](uint32_t effect, QPoint pos) {
              if (self)
                  self->finishDrag(effect, pos);
          });
    if (!started)
        Q_EMIT dragEnded(false);
}

void SkinnedButton::finishDrag(uint32_t effect, QPoint releasePos)
{
    if (effect == kDropEffectNone) {
        // The drag took the release: the press ends without a click.
        Q_EMIT dragEnded(false);
        setDown(false);
        return;
    }
    Q_EMIT dragEnded(true);
    if (QWidget* under = widgetUnder(releasePos); under && under != this && m_hover) {
        m_hover = false;
        update();
    }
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
    m_checked = !m_checked;
    update();
    Q_EMIT activated();
}

void SkinnedButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && !m_hover)
        return;
    if (!m_hover) {
        if (rect().contains(event->position().toPoint())) {
            m_hover = true;
            update();
        }
    } else if (!rect().contains(event->position().toPoint())) {
        m_hover = false;
        update();
    }
    Q_EMIT pointerMoved(event->globalPosition().toPoint());
}

void SkinnedButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (m_hover) {
        m_hover = false;
        update();
    }
}

void SkinnedButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_hover = false;
    update();
}

std::optional<int> SkinnedButton::acceptedNumber(const MacroDropData& data) const
{
    if (!data.dataObject || !data.dataObject->unicodeText)
        return std::nullopt;
    const QString& text = *data.dataObject->unicodeText;
    const int n
        = parseLeadingDecimal(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    if (n < m_dropMin || n > m_dropMax)
        return std::nullopt;
    return n;
}

namespace {
bool hasText(const MacroDropData& data)
{
    return data.dataObject && data.dataObject->unicodeText;
}
} // namespace

uint32_t SkinnedButton::macroDragEnter(const MacroDropData& data)
{
    if (!hasText(data))
        return 0;
    if (auto n = acceptedNumber(data))
        Q_EMIT dragHovered(*n, m_dropValue);
    return 0;
}

uint32_t SkinnedButton::macroDragOver(const MacroDropData& data)
{
    auto n = acceptedNumber(data);
    if (!n)
        return kDropEffectNone;
    Q_EMIT dragHovered(*n, m_dropValue);
    return kDropEffectCopy;
}

intptr_t SkinnedButton::macroDrop(const MacroDropData& data)
{
    if (!hasText(data))
        return 0;
    if (auto n = acceptedNumber(data))
        Q_EMIT numberDropped(*n, m_dropValue);
    return 1;
}

intptr_t SkinnedButton::macroDropEx(const MacroDropData&)
{
    return -1;
}

void SkinnedButton::macroDragLeave()
{
    Q_EMIT dragLeft(m_dropValue);
}

} // namespace vexa
