#pragma once

#include "core/file_descriptor.h"

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace vexa {

/// One received frame handed from the link's receive thread to the thread of the object that
/// takes it (the window's), where a handler runs while the receive thread waits.
///
/// It is a queued call and a wait of the receive thread's own rather than
/// Qt::BlockingQueuedConnection: the receive thread goes on reading while the handler runs (so
/// that a request sent from the handler sees its answer arrive), and a stop abandons a hand-over
/// whose handler has not started, so the window's thread can stop the link without waiting for
/// itself.
class FrameHandOver : public std::enable_shared_from_this<FrameHandOver> {
public:
    enum class State {
        Waiting, // the handler has not returned yet
        Finishing, // a stop came while the handler runs: it is let finish
        Done, // the handler returned, or Qt dropped the call undelivered because its object went away
        Abandoned, // a stop came before the handler started: it never runs
    };

    /// Made shared, as the queued call keeps it until the call is gone.
    static std::shared_ptr<FrameHandOver> create();

    /// Queues `handler` to run on the thread of `receiver`. False when it cannot be queued; then
    /// nothing runs and the hand-over is Done.
    bool post(QObject* receiver, std::function<void()> handler);

    /// The state now. A stop asked for before the handler started abandons the hand-over here,
    /// for good: the handler then finds it abandoned and does not run.
    State state();
    /// Asks the receive thread to stop waiting for the handler; callable from any thread.
    void requestStop();

    /// Readable once the state may have changed (the handler returned, or a stop was asked
    /// for); clearReady() makes it wait again.
    int readyDescriptor() const { return m_ready.get(); }
    void clearReady();

private:
    FrameHandOver();
    void finish();
    void signalReady();

    std::mutex m_lock;
    bool m_running = false; // the handler has started
    bool m_done = false;
    bool m_stopRequested = false;
    bool m_abandoned = false;
    FileDescriptor m_ready; // an eventfd
};

} // namespace vexa
