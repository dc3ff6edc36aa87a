#include "macros/ole_drop_target.h"

#include "macros/ole_drop_info.h"
#include "platform/window_message.h"
#include "platform/window_messages.h"

#include <QWidget>

namespace vexa {

COleDropTargetEx::~COleDropTargetEx()
{
    Revoke();
}

bool COleDropTargetEx::Register(QWidget* window)
{
    if (!window)
        return false;
    Revoke();
    m_window = window;
    DragChannel::instance().registerTarget(window, this);
    return true;
}

void COleDropTargetEx::Revoke()
{
    if (m_window)
        DragChannel::instance().revokeTarget(m_window);
    m_window = nullptr;
}

uint32_t COleDropTargetEx::dragEnter(QWidget* window, const DragData& data, uint32_t keyState, QPoint point)
{
    COleDropInfo info { &data, keyState, 0, 0, point };
    return static_cast<uint32_t>(sendMessage(window, WM_DROP_ENTER, reinterpret_cast<intptr_t>(&info), 0));
}

uint32_t COleDropTargetEx::dragOver(QWidget* window, const DragData& data, uint32_t keyState, QPoint point)
{
    COleDropInfo info { &data, keyState, 0, 0, point };
    return static_cast<uint32_t>(sendMessage(window, WM_DROP_OVER, reinterpret_cast<intptr_t>(&info), 0));
}

void COleDropTargetEx::dragLeave(QWidget* window)
{
    sendMessage(window, WM_DROP_LEAVE, 0, 0);
}

uint32_t COleDropTargetEx::drop(QWidget* window, const DragData& data, uint32_t effect, QPoint point)
{
    // The extended drop is asked first; -1 means "not handled", and the plain drop decides.
    COleDropInfo extended { &data, 0, effect, effect, point };
    const intptr_t answer = sendMessage(window, WM_DROP_DROPEX, reinterpret_cast<intptr_t>(&extended), 0);
    if (answer != -1)
        return static_cast<uint32_t>(answer);
    COleDropInfo plain { &data, 0, effect, 0, point };
    return sendMessage(window, WM_DROP_DROP, reinterpret_cast<intptr_t>(&plain), 0) ? effect : DROPEFFECT_NONE;
}

} // namespace vexa
