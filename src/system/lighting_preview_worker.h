#pragma once

#include "core/device/lighting_requests.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace vexa {

class ServiceConnection;

/// Sends the two lighting requests made from `settings` through `link`, then pauses 100 ms so
/// that the keyboard takes them before anything else.
void sendLightingRequests(ServiceConnection& link, const LightingSettings& settings, Commit commit);
/// The same two requests without the pause, for a caller whose next frame goes through the same
/// link at once (the service handles one connection's frames in the order they came).
void sendLightingFrames(ServiceConnection& link, const LightingSettings& settings, Commit commit);

/// Sends lighting previews away from the user-interface thread. Each preview is a copy of the
/// settings taken when it was asked for, so the worker never reads the configuration the user
/// edits. One thread sends them in the order asked; while it is busy at most kMaxPending wait,
/// and a newer preview pushes out the oldest waiting one (every preview carries the whole state).
class LightingPreviewWorker {
public:
    static constexpr size_t kMaxPending = 4;

    explicit LightingPreviewWorker(ServiceConnection& link);
    ~LightingPreviewWorker();
    LightingPreviewWorker(const LightingPreviewWorker&) = delete;
    LightingPreviewWorker& operator=(const LightingPreviewWorker&) = delete;

    /// Queues a preview; the thread starts with the first one.
    void request(const LightingSettings& settings);

    /// Drops the waiting previews and waits for the one being sent (bounded by the link's wait).
    void stop();

    /// True when nothing waits and nothing is being sent, within `timeout`.
    bool waitIdle(std::chrono::milliseconds timeout);

    /// How many threads this worker has started (one for its whole life).
    int threadsStarted() const;

private:
    void run();

    ServiceConnection& m_link;
    mutable std::mutex m_lock;
    std::condition_variable m_condition;
    std::deque<LightingSettings> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    int m_threadsStarted = 0;
    std::thread m_thread;
};

} // namespace vexa
