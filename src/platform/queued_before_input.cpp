#include "platform/queued_before_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

namespace vexa {

namespace {

/// Qt may deliver a whole batch of input events before the queued calls posted ahead of them; the
/// filter delivers the queued calls before each piece of input.
class QueuedBeforeInput : public QObject {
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

QPointer<QueuedBeforeInput>& installedFilter()
{
    static QPointer<QueuedBeforeInput> installed; // goes with the application it filters
    return installed;
}

} // namespace

void keepQueuedCallsBeforeInput()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return;
    QPointer<QueuedBeforeInput>& installed = installedFilter();
    if (installed)
        return;
    installed = new QueuedBeforeInput;
    installed->setParent(application);
    application->installEventFilter(installed);
}

bool isQueuedBeforeInputInstalled()
{
    return !installedFilter().isNull();
}

} // namespace vexa
