#include "system/frame_hand_over.h"

#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vexa {

namespace {

/// Qt's event queue orders a queued call after everything its sender wrote, but with a lock of
/// its own that ThreadSanitizer cannot see (Qt is not instrumented). The sender holds this lock
/// while it queues the call and the call takes it first, which makes that order visible.
std::mutex handOverLock;

} // namespace

std::shared_ptr<FrameHandOver> FrameHandOver::create()
{
    return std::shared_ptr<FrameHandOver>(new FrameHandOver());
}

FrameHandOver::FrameHandOver()
    : m_ready(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

bool FrameHandOver::post(QObject* receiver, std::function<void()> handler)
{
    // Marks the hand-over done when the queued call is destroyed, also when Qt drops it
    // undelivered because its object went away.
    struct Ticket {
        std::shared_ptr<FrameHandOver> handOver;
        std::function<void()> handler;
        ~Ticket()
        {
            if (handOver)
                handOver->finish();
        }
    };
    auto ticket = std::make_shared<Ticket>();
    ticket->handOver = shared_from_this();
    ticket->handler = std::move(handler);
    std::unique_lock ordered(handOverLock);
    const bool queued = QMetaObject::invokeMethod(
        receiver,
        // Everything the call reads is read after it has taken the hand-over lock.
        [ticket] {
            {
                std::lock_guard inOrder(handOverLock);
            }
            FrameHandOver& handOver = *ticket->handOver;
            {
                std::lock_guard guard(handOver.m_lock);
                if (handOver.m_abandoned)
                    return;
                handOver.m_running = true;
            }
            ticket->handler();
            handOver.finish();
        },
        Qt::QueuedConnection);
    ordered.unlock();
    ticket.reset();
    return queued;
}

FrameHandOver::State FrameHandOver::state()
{
    std::lock_guard guard(m_lock);
    if (m_done)
        return State::Done;
    if (m_stopRequested && !m_running) {
        m_abandoned = true;
        return State::Abandoned;
    }
    return m_stopRequested ? State::Finishing : State::Waiting;
}

void FrameHandOver::requestStop()
{
    {
        std::lock_guard guard(m_lock);
        m_stopRequested = true;
    }
    signalReady();
}

void FrameHandOver::finish()
{
    {
        std::lock_guard guard(m_lock);
        m_done = true;
    }
    signalReady();
}

void FrameHandOver::signalReady()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_ready.get(), &one, sizeof one);
}

void FrameHandOver::clearReady()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(m_ready.get(), &count, sizeof count);
}

} // namespace vexa
