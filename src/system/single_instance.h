#pragma once

#include "core/file_descriptor.h"

#include <string>

namespace vexa {

/// The single-instance lock: a lock file held with flock for the whole run. The kernel drops it
/// when the process ends, also when it dies.
class SingleInstanceLock {
public:
    static constexpr const char* kLockName = "OrvaneVexaGamingKeyboardCfg";

    enum class Status {
        Acquired,
        HeldByAnotherCopy, // another running copy holds the lock
        Failed, // the lock could not be made at all (see failure())
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// Takes the lock file `folder` + kLockName (the folder is created when missing).
    Status acquire(const std::string& folder);
    bool isHeld() const { return m_lockFile.isValid(); }
    void release();
    /// Why the last acquire failed, naming the file and the system's reason; empty otherwise.
    const std::string& failure() const { return m_failure; }

private:
    Status fail(const std::string& what, const std::string& path, int error);

    FileDescriptor m_lockFile;
    std::string m_failure;
};

} // namespace vexa
