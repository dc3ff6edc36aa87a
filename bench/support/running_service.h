#pragma once

// The real keyboard service for a benchmark, and the small waits its set-up needs.
#include "system/service_connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace vexa::bench {

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

/// Handles this thread's events until `condition` holds; false when `timeoutMs` passed first.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// The service built with this tree (VEXA_TAPDECK_SERVICE), in the foreground with its own
/// runtime folder; stopped with the object.
class RunningService {
public:
    explicit RunningService(const std::string& runtimeFolder)
        : statePath(runtimeFolder + "/VexaTapdeck/service-state")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeFolder));
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(VEXA_TAPDECK_SERVICE, { "--foreground" });
        m_process.waitForStarted(30000);
        waitFor([&] { return readWhole(statePath).find("\"service_port\":") != std::string::npos; });
    }
    ~RunningService()
    {
        m_process.terminate();
        m_process.waitForFinished(30000);
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    /// How a session connects to this service at once.
    ServiceConnection::StartOptions connectionOptions() const
    {
        ServiceConnection::StartOptions options;
        options.startPause = std::chrono::milliseconds(0);
        options.stateFilePath = statePath;
        return options;
    }

    const std::string statePath;

private:
    QProcess m_process;
};

} // namespace vexa::bench
