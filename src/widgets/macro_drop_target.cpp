#include "widgets/macro_drop_target.h"

#include "widgets/macro_drop_data.h"
#include "platform/window_message.h"
#include "platform/window_messages.h"

#include <QWidget>

namespace vexa {

MacroDropTarget::~MacroDropTarget()
{
    Revoke();
}

bool MacroDropTarget::Register(QWidget* window)
{
    if (!window)
        return false;
    Revoke();
    m_window = window;
    DragChannel::instance().registerTarget(window, this);
    return true;
}

void MacroDropTarget::Revoke()
{
    if (m_window)
        DragChannel::instance().revokeTarget(m_window);
    m_window = nullptr;
}

uint32_t MacroDropTarget::dragEnter(QWidget* window, const DragData& data, uint32_t keyState, QPoint point)
{
    MacroDropData info { &data, keyState, 0, 0, point };
    return static_cast<uint32_t>(sendMessage(window, WM_DROP_ENTER, reinterpret_cast<intptr_t>(&info), 0));
}

uint32_t MacroDropTarget::dragOver(QWidget* window, const DragData& data, uint32_t keyState, QPoint point)
{
    MacroDropData info { &data, keyState, 0, 0, point };
    return static_cast<uint32_t>(sendMessage(window, WM_DROP_OVER, reinterpret_cast<intptr_t>(&info), 0));
}

void MacroDropTarget::dragLeave(QWidget* window)
{
    sendMessage(window, WM_DROP_LEAVE, 0, 0);
}

uint32_t MacroDropTarget::drop(QWidget* window, const DragData& data, uint32_t effect, QPoint point)
{
    // The extended drop is asked first; -1 means "not handled", and the plain drop decides.
    MacroDropData extended { &data, 0, effect, effect, point };
    const intptr_t answer = sendMessage(window, WM_DROP_DROPEX, reinterpret_cast<intptr_t>(&extended), 0);
    if (answer != -1)
        return static_cast<uint32_t>(answer);
    MacroDropData plain { &data, 0, effect, 0, point };
    return sendMessage(window, WM_DROP_DROP, reinterpret_cast<intptr_t>(&plain), 0) ? effect : DROPEFFECT_NONE;
}

} // namespace vexa
