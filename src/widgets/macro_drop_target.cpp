#include "widgets/macro_drop_target.h"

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

uint32_t MacroDropTarget::dragEnter(QWidget*, const DragData& data, uint32_t keyState, QPoint point)
{
    if (!m_handler)
        return kDropEffectNone;
    return m_handler->macroDragEnter(MacroDropData { &data, keyState, 0, 0, point });
}

uint32_t MacroDropTarget::dragOver(QWidget*, const DragData& data, uint32_t keyState, QPoint point)
{
    if (!m_handler)
        return kDropEffectNone;
    return m_handler->macroDragOver(MacroDropData { &data, keyState, 0, 0, point });
}

void MacroDropTarget::dragLeave(QWidget*)
{
    if (m_handler)
        m_handler->macroDragLeave();
}

uint32_t MacroDropTarget::drop(QWidget*, const DragData& data, uint32_t effect, QPoint point)
{
    if (!m_handler)
        return kDropEffectNone;
    // The extended drop is asked first; -1 means "not handled", and the plain drop decides.
    const intptr_t answer = m_handler->macroDropEx(MacroDropData { &data, 0, effect, effect, point });
    if (answer != -1)
        return static_cast<uint32_t>(answer);
    return m_handler->macroDrop(MacroDropData { &data, 0, effect, 0, point }) ? effect : kDropEffectNone;
}

} // namespace vexa
