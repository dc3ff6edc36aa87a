#include "service_state_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {

namespace {

std::string systemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

bool ensureOwnFolder(const std::string& folder, std::string& error, bool setMode)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = systemError("cannot create", folder);
        return false;
    }
    struct stat info { };
    if (lstat(folder.c_str(), &info) != 0) {
        error = systemError("cannot inspect", folder);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    if (info.st_uid != geteuid()) {
        error = folder + " belongs to another user";
        return false;
    }
    if (setMode && (info.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        error = systemError("cannot set mode 0700 on", folder);
        return false;
    }
    return true;
}

} // namespace

bool preparePrivateFolder(const std::string& folder, std::string& error)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        // The parent is the user's runtime folder; only a missing one is created (private).
        const std::string parent = path.substr(0, slash);
        struct stat info { };
        if (stat(parent.c_str(), &info) != 0) {
            if (!ensureOwnFolder(parent, error, false))
                return false;
        } else if (info.st_uid != geteuid() && info.st_uid != 0) {
            // Someone else's folder (say a /tmp/vexa-<uid> made by another user first) could have
            // our folder swapped under us.
            error = parent + " belongs to another user";
            return false;
        }
    }
    return ensureOwnFolder(path, error, true);
}

LockResult takeInstanceLock(const std::string& path, FileDescriptor& lock, std::string& error)
{
    FileDescriptor file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isValid()) {
        error = systemError("cannot open", path);
        return LockResult::Failed;
    }
    if (flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
        lock = std::move(file);
        return LockResult::Taken;
    }
    if (errno == EWOULDBLOCK)
        return LockResult::HeldElsewhere;
    error = systemError("cannot lock", path);
    return LockResult::Failed;
}

bool writePrivateFile(const std::string& path, std::string_view text, std::string& error)
{
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    FileDescriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isValid()) {
        error = systemError("cannot create", temporary);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(file.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == text.size() && fsync(file.get()) == 0;
    if (!file.close() || !written) {
        error = systemError("cannot write", temporary);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = systemError("cannot rename to", path);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool writeServiceStateFile(const std::string& path, int port, int pid, std::string& error)
{
    return writePrivateFile(
        path, "{\"service_port\":" + std::to_string(port) + ",\"pid\":" + std::to_string(pid) + "}\n", error);
}

std::optional<int> parseServicePort(std::string_view text)
{
    constexpr std::string_view key = "\"service_port\":";
    const size_t found = text.find(key);
    if (found == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(found + key.size());
    const size_t end = rest.find_first_of(",}");
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string number(rest.substr(0, end));
    char* stop = nullptr;
    errno = 0;
    const long port = std::strtol(number.c_str(), &stop, 10);
    if (stop == number.c_str() || errno != 0 || port <= 0 || port > 65535)
        return std::nullopt;
    return static_cast<int>(port);
}

} // namespace vexa
