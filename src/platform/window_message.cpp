#include "platform/window_message.h"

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

/// A window system hands out the messages posted to a thread before the input that follows
/// them. Qt may deliver a whole batch of input events first, so that a click on a list row and an
/// immediate click on a button would reach the window in the wrong order; the filter delivers the
/// posted messages before each piece of input.
class PostedBeforeInput : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!m_flushing) {
                m_flushing = true;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                m_flushing = false;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool m_flushing = false;
};

void keepPostedMessagesBeforeInput()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return;
    static QPointer<PostedBeforeInput> installed; // goes with the application it filters
    if (installed)
        return;
    installed = new PostedBeforeInput;
    installed->setParent(application);
    application->installEventFilter(installed);
}

} // namespace

void postMessage(QObject* receiver, uint32_t number, intptr_t wParam, intptr_t lParam)
{
    if (!receiver)
        return;
    keepPostedMessagesBeforeInput();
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
