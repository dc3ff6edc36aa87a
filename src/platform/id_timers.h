#pragma once

#include <QObject>

#include <functional>
#include <map>

class QTimer;

namespace vexa {

/// Timers of one window, keyed by their ids. Starting an id that runs restarts it with the new
/// period; each expiry calls the handler with the id, on the owner's thread, until the id is stopped.
class IdTimers : public QObject {
public:
    using Handler = std::function<void(int id)>;

    explicit IdTimers(QObject* owner, Handler handler);

    void start(int id, int milliseconds);
    void stop(int id);
    bool isActive(int id) const;

private:
    Handler m_handler;
    std::map<int, QTimer*> m_timers;
};

} // namespace vexa
