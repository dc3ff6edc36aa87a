#include "small_file.h"

#include "core/file_descriptor.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {

namespace {

/// Why a file of this type is not read; empty for a regular file.
std::string refusedType(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISLNK(mode))
        return "is a symbolic link, which is not followed";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    return "is a device, not a file";
}

SmallFile refused(std::string why)
{
    return { SmallFile::Outcome::Refused, {}, std::move(why) };
}

std::string tooLarge(size_t maxBytes)
{
    return "is larger than the " + std::to_string(maxBytes) + " bytes it can hold";
}

} // namespace

SmallFile readSmallFile(const std::string& path, size_t maxBytes, Links links)
{
    // A look before the open, so that not even opening touches a device or waits on a FIFO; the
    // descriptor is checked again below, as the name may have changed in between.
    struct stat info { };
    const int looked = links == Links::Refuse ? lstat(path.c_str(), &info) : stat(path.c_str(), &info);
    if (looked != 0) {
        if (errno == ENOENT)
            return {};
        return refused(std::strerror(errno));
    }
    if (std::string why = refusedType(info.st_mode); !why.empty())
        return refused(std::move(why));

    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const FileDescriptor file(open(path.c_str(), flags));
    if (!file.isValid()) {
        if (errno == ENOENT)
            return {};
        if (errno == ELOOP)
            return refused(refusedType(S_IFLNK));
        return refused(std::strerror(errno));
    }
    if (fstat(file.get(), &info) != 0)
        return refused(std::strerror(errno));
    if (std::string why = refusedType(info.st_mode); !why.empty())
        return refused(std::move(why));
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes)
        return refused(tooLarge(maxBytes));

    // The size may change while it is read: room for one byte more than it has tells that it
    // grew, and then it may grow up to one byte past the bound before it is refused.
    SmallFile result { SmallFile::Outcome::Read, std::string(static_cast<size_t>(info.st_size) + 1, '\0'), {} };
    size_t done = 0;
    for (;;) {
        if (done == result.bytes.size()) {
            if (result.bytes.size() > maxBytes)
                break;
            result.bytes.resize(maxBytes + 1);
        }
        const ssize_t got = read(file.get(), result.bytes.data() + done, result.bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(std::strerror(errno));
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done > maxBytes)
        return refused(tooLarge(maxBytes));
    result.bytes.resize(done);
    return result;
}

} // namespace vexa
