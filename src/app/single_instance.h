#pragma once

#include <string>

namespace vexa {

/// The single-instance lock: a lock file held with flock for the whole run. The kernel drops it
/// when the process ends, also when it dies.
class SingleInstanceLock {
public:
    static constexpr const char* LOCK_NAME = "OrvaneVexaGamingKeyboardCfg";

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// Takes the lock file `folder` + LOCK_NAME (the folder is created when missing). False when
    /// another process holds it, or the file cannot be opened.
    bool acquire(const std::string& folder);
    bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

} // namespace vexa
