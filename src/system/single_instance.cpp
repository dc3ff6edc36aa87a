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
    path += LOCK_NAME;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail("cannot open the lock file", path, errno);
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int reason = errno;
        ::close(fd);
        // Only a lock that someone holds means another copy; any other refusal (a file system
        // without locks, for one) is a failure of its own.
        if (reason == EWOULDBLOCK)
            return Status::HeldByAnotherCopy;
        return fail("cannot lock the lock file", path, reason);
    }
    m_fd = fd;
    return Status::Acquired;
}

void SingleInstanceLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace vexa
