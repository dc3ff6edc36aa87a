#include "widgets/macro_drop_target.h"

#include "core/skin/decimal_text.h"
#include "widgets/macro_drop_data.h"

#include <QWidget>

namespace vexa {

MacroDropTarget::~MacroDropTarget()
{
    revoke();
}

bool MacroDropTarget::registerFor(QWidget* window, MacroDropHandler* handler)
{
    if (!window)
        return false;
    revoke();
    m_window = window;
    m_handler = handler;
    DragChannel::instance().registerTarget(window, this);
    return true;
}

void MacroDropTarget::revoke()
{
    if (m_window)
        DragChannel::instance().revokeTarget(m_window);
    m_window = nullptr;
    m_handler = nullptr;
}

namespace {

/// The number a drag's text stands for, read as typed numbers are; none without text.
std::optional<int> numberOf(const DragData& data)
{
    if (!data.unicodeText)
        return std::nullopt;
    const QString& text = *data.unicodeText;
    return parseLeadingDecimal(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

} // namespace

Qt::DropAction MacroDropTarget::dragEnter(
    QWidget*, const DragData& data, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (m_handler)
        m_handler->macroDragEnter(MacroDropData { numberOf(data), buttons, modifiers, Qt::IgnoreAction, point });
    return Qt::IgnoreAction;
}

Qt::DropAction MacroDropTarget::dragOver(
    QWidget*, const DragData& data, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!m_handler)
        return Qt::IgnoreAction;
    return m_handler->macroDragOver(MacroDropData { numberOf(data), buttons, modifiers, Qt::IgnoreAction, point });
}

void MacroDropTarget::dragLeave(QWidget*)
{
    if (m_handler)
        m_handler->macroDragLeave();
}

Qt::DropAction MacroDropTarget::drop(QWidget*, const DragData& data, Qt::DropAction action, QPoint point)
{
    if (!m_handler)
        return Qt::IgnoreAction;
    return m_handler->macroDrop(MacroDropData { numberOf(data), {}, {}, action, point }) ? action : Qt::IgnoreAction;
}

} // namespace vexa
