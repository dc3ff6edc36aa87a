#pragma once

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace vexa {

/// The owner of one file descriptor: it is closed exactly once, when the owner is destroyed or
/// given another one, unless it was released first. Moving hands the descriptor on; copying is
/// not possible. Header-only, so that the hook library uses it without linking the core.
///
/// Like a plain int it is not thread-safe: a descriptor shared between threads is guarded by the
/// same lock as before.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    /// Takes `fd` (any negative value: none, as the system calls return on failure).
    explicit FileDescriptor(int fd) noexcept
        : m_fd(fd < 0 ? -1 : fd)
    {
    }
    ~FileDescriptor() { reset(); }

    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    /// The descriptor, still owned by this; -1 when there is none.
    int get() const noexcept { return m_fd; }
    bool isValid() const noexcept { return m_fd >= 0; }

    /// Gives the descriptor up without closing it; the caller closes it.
    [[nodiscard]] int release() noexcept { return std::exchange(m_fd, -1); }

    /// Closes the descriptor held (if any) and takes `fd`. A failure to close is not reported
    /// (use close() where it matters) and leaves errno as it was, so that a failure being
    /// reported meanwhile keeps its reason.
    void reset(int fd = -1) noexcept
    {
        const int old = std::exchange(m_fd, fd < 0 ? -1 : fd);
        if (old < 0)
            return;
        const int saved = errno;
        ::close(old);
        errno = saved;
    }

    /// Closes the descriptor now; false with errno set when the system reports a failure (a
    /// write that has not reached the disk may then be lost). Either way it is closed: Linux
    /// releases the descriptor even when close fails, so it is never closed twice.
    bool close() noexcept
    {
        const int old = std::exchange(m_fd, -1);
        return old < 0 || ::close(old) == 0;
    }

private:
    int m_fd = -1;
};

/// Both ends of a pipe.
struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;

    /// A new pipe made with pipe2 and `flags` (O_CLOEXEC, O_NONBLOCK); nothing, with errno set,
    /// when the system refuses one.
    static std::optional<Pipe> open(int flags)
    {
        int ends[2];
        if (::pipe2(ends, flags) != 0)
            return std::nullopt;
        return Pipe { FileDescriptor(ends[0]), FileDescriptor(ends[1]) };
    }
};

} // namespace vexa
