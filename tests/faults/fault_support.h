#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace vexa::test {

/// The long fault runs take a reduced count by default (what ./test.sh runs) and their full count
/// when VEXA_FAULT_FULL=1 is set. The test's output says which of the two runs, so that a
/// passing reduced run is not taken for a full one.
inline int FaultCount(const char* what, int reduced, int full)
{
    const char* value = std::getenv("VEXA_FAULT_FULL");
    const bool isFull = value && std::string(value) == "1";
    if (isFull)
        std::printf("[ count    ] %d %s: the full count\n", full, what);
    else
        std::printf("[ count    ] %d %s: reduced (VEXA_FAULT_FULL=1 runs %d)\n", reduced, what, full);
    std::fflush(stdout);
    return isFull ? full : reduced;
}

#if defined(__has_feature)
#define VEXA_FAULT_HAS_FEATURE(name) __has_feature(name)
#else
#define VEXA_FAULT_HAS_FEATURE(name) 0
#endif

/// Whether AddressSanitizer keeps freed memory in quarantine, which makes the resident size
/// follow the allocations made rather than the memory held.
constexpr bool kAddressSanitized =
#if defined(__SANITIZE_ADDRESS__) || VEXA_FAULT_HAS_FEATURE(address_sanitizer)
    true;
#else
    false;
#endif

constexpr bool kThreadSanitized =
#if defined(__SANITIZE_THREAD__) || VEXA_FAULT_HAS_FEATURE(thread_sanitizer)
    true;
#else
    false;
#endif

/// Whether this build runs under a sanitizer, which makes everything several times slower.
constexpr bool kSanitized = kAddressSanitized || kThreadSanitized;

/// This process's resident memory in KiB, from /proc.
inline int64_t ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

/// Threads of this process now.
inline int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

inline int64_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

/// Runs this thread's event loop until `condition` holds; false at the deadline. Unlike a wait
/// that sleeps between looks, the loop wakes for every event, so a stream of frames handed over
/// one at a time flows as fast as in the program.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    deadline.start(timeoutMs);
    loop.exec();
    return condition();
}

} // namespace vexa::test
