#include "platform/id_timers.h"

#include <QTimer>

namespace vexa {

IdTimers::IdTimers(QObject* owner, Handler handler)
    : QObject(owner)
    , m_handler(std::move(handler))
{
}

void IdTimers::start(int id, int milliseconds)
{
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (m_handler)
                m_handler(id);
        });
    }
    timer->start(milliseconds);
}

void IdTimers::stop(int id)
{
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second->stop();
}

bool IdTimers::isActive(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

} // namespace vexa
