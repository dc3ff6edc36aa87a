#include "system/single_instance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vexa {

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

SingleInstanceLock::Status SingleInstanceLock::fail(const std::string& what, const std::string& path, int error)
{
    m_failure = what + " " + path + ": " + std::strerror(error);
    return Status::Failed;
}

SingleInstanceLock::Status SingleInstanceLock::acquire(const std::string& folder)
{
    release();
    m_failure.clear();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail("cannot create the folder", folder, error.value());
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kLockName;
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isValid())
        return fail("cannot open the lock file", path, errno);
    int result;
    do {
        result = ::flock(file.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Only a lock that someone holds means another copy; any other refusal (a file system
        // without locks, for one) is a failure of its own.
        if (errno == EWOULDBLOCK)
            return Status::HeldByAnotherCopy;
        return fail("cannot lock the lock file", path, errno);
    }
    m_lockFile = std::move(file);
    return Status::Acquired;
}

void SingleInstanceLock::release()
{
    if (!m_lockFile.isValid())
        return;
    ::flock(m_lockFile.get(), LOCK_UN);
    m_lockFile.reset();
}

} // namespace vexa
