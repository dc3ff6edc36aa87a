#include "system/lighting_preview_worker.h"

#include "core/device/service_frame.h"
#include "system/service_connection.h"

namespace vexa {

void sendLightingFrames(ServiceConnection& link, const LightingSettings& settings, Commit commit)
{
    link.send(kCmdLightEffect, lightingEffectRequest(settings, commit));
    link.send(kCmdLightKeys, lightingKeysRequest(settings));
}

void sendLightingRequests(ServiceConnection& link, const LightingSettings& settings, Commit commit)
{
    sendLightingFrames(link, settings, commit);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

LightingPreviewWorker::LightingPreviewWorker(ServiceConnection& link)
    : m_link(link)
{
}

LightingPreviewWorker::~LightingPreviewWorker()
{
    stop();
}

void LightingPreviewWorker::request(const LightingSettings& settings)
{
    {
        std::lock_guard guard(m_lock);
        if (m_stop)
            return;
        if (m_pending.size() >= kMaxPending)
            m_pending.pop_front();
        m_pending.push_back(settings);
        if (!m_thread.joinable()) {
            ++m_threadsStarted;
            m_thread = std::thread([this] { run(); });
        }
    }
    m_condition.notify_all();
}

void LightingPreviewWorker::stop()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
        m_pending.clear();
    }
    m_condition.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool LightingPreviewWorker::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_lock);
    return m_condition.wait_for(guard, timeout, [this] { return m_pending.empty() && !m_busy; });
}

int LightingPreviewWorker::threadsStarted() const
{
    std::lock_guard guard(m_lock);
    return m_threadsStarted;
}

void LightingPreviewWorker::run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_condition.wait(guard, [this] { return m_stop || !m_pending.empty(); });
        if (m_stop)
            return;
        const LightingSettings settings = m_pending.front();
        m_pending.pop_front();
        m_busy = true;
        guard.unlock();
        sendLightingRequests(m_link, settings, Commit::No);
        guard.lock();
        m_busy = false;
        m_condition.notify_all();
    }
}

} // namespace vexa
