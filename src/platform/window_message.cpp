#include "platform/window_message.h"

#include "platform/queued_before_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace vexa {

namespace {

intptr_t deliver(QObject* receiver, const WindowMessage& message)
{
    auto* handler = dynamic_cast<MessageReceiver*>(receiver);
    return handler ? handler->handleMessage(message) : 0;
}

} // namespace

void postMessage(QObject* receiver, uint32_t number, intptr_t wParam, intptr_t lParam)
{
    if (!receiver)
        return;
    keepQueuedCallsBeforeInput();
    const WindowMessage message { number, wParam, lParam };
    // The queued call is dropped with the receiver if it is destroyed before delivery.
    QMetaObject::invokeMethod(
        receiver, [receiver, message] { deliver(receiver, message); }, Qt::QueuedConnection);
}

intptr_t sendMessage(QObject* receiver, uint32_t number, intptr_t wParam, intptr_t lParam)
{
    if (!receiver)
        return 0;
    const WindowMessage message { number, wParam, lParam };
    if (receiver->thread() == QThread::currentThread())
        return deliver(receiver, message);
    intptr_t result = 0;
    // A blocking call whose event is destroyed undelivered still releases the caller.
    QMetaObject::invokeMethod(
        receiver, [receiver, message, &result] { result = deliver(receiver, message); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace vexa
