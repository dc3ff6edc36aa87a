#include "core/config/safe_file.h"

#include "core/file_descriptor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vexa {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct TemporaryFile {
    std::string path;
    FileDescriptor fd;
    int error = 0;
};

// A new file beside `target` that no one else has: created exclusively under a fresh name.
TemporaryFile createTemporaryBeside(const std::string& target)
{
    static std::atomic<unsigned> serial { 0 };
    const std::string folder = folderOf(target);
    const std::string name = fileNameOf(target);
    TemporaryFile temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.path = folder + "/" + temporaryFileName(name, ::getpid(), serial++);
        temporary.fd.reset(::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (temporary.fd.isValid())
            return temporary;
        if (errno != EEXIST) {
            temporary.error = errno;
            return temporary;
        }
    }
    temporary.error = EEXIST;
    return temporary;
}

// Writes, flushes and closes the temporary file; the error number of the first failure or 0.
int fillTemporary(TemporaryFile& temporary, const FileWriter& write, const struct stat* keepModeOf)
{
    int error = write(temporary.fd.get());
    if (!error && keepModeOf && ::fchmod(temporary.fd.get(), keepModeOf->st_mode & 07777) != 0)
        error = errno;
    if (!error && ::fsync(temporary.fd.get()) != 0)
        error = errno;
    if (!temporary.fd.close() && !error)
        error = errno;
    return error;
}

bool parseNumber(std::string_view text, long& number)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number > 0;
}

bool endsWithIniExtension(std::string_view name)
{
    if (name.size() <= 4)
        return false;
    const std::string_view extension = name.substr(name.size() - 4);
    for (size_t i = 0; i < 4; ++i) {
        const char c = extension[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != ".ini"[i])
            return false;
    }
    return true;
}

// The process id in a temporary file name of a ".ini" file's save; 0 for any other name.
long processOfTemporaryName(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.')
        return 0;
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || !endsWithIniExtension(name.substr(1, mark - 1)))
        return 0;
    const std::string_view numbers = name.substr(mark + kTemporaryMark.size());
    const size_t dash = numbers.find('-');
    long processId = 0;
    long serial = 0;
    if (dash == std::string_view::npos || !parseNumber(numbers.substr(0, dash), processId))
        return 0;
    // The serial number starts at 0.
    const std::string_view serialText = numbers.substr(dash + 1);
    if (serialText != "0" && !parseNumber(serialText, serial))
        return 0;
    return processId;
}

bool processRuns(long processId)
{
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

std::chrono::system_clock::time_point changeTimeOf(const struct stat& info)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

} // namespace

int writeFully(int fd, std::string_view bytes)
{
    return writeFully(fd, std::vector<std::string_view> { bytes });
}

int writeFully(int fd, const std::vector<std::string_view>& parts)
{
    constexpr size_t kMaxPieces = 512;
    std::vector<iovec> pending;
    pending.reserve(kMaxPieces);
    size_t next = 0;
    while (next < parts.size() || !pending.empty()) {
        while (pending.size() < kMaxPieces && next < parts.size()) {
            const std::string_view part = parts[next++];
            if (!part.empty())
                pending.push_back(iovec { const_cast<char*>(part.data()), part.size() });
        }
        if (pending.empty())
            break;
        const ssize_t put = ::writev(fd, pending.data(), static_cast<int>(pending.size()));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        size_t done = static_cast<size_t>(put);
        size_t finished = 0;
        while (finished < pending.size() && done >= pending[finished].iov_len)
            done -= pending[finished++].iov_len;
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(finished));
        if (done > 0) {
            pending.front().iov_base = static_cast<char*>(pending.front().iov_base) + done;
            pending.front().iov_len -= done;
        }
    }
    return 0;
}

FileError readRegularFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // O_NONBLOCK so that opening a FIFO cannot hang; it is refused below as not regular.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.isValid())
        return FileError::system(errno);
    const int fd = file.get();
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return FileError::system(errno);
    if (!S_ISREG(info.st_mode))
        return FileError::of(FileError::Kind::NotRegularFile);
    if (static_cast<uint64_t>(info.st_size) > kMaxReadFileBytes)
        return FileError::of(FileError::Kind::TooLarge);
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The file grew since fstat(): read on, one byte past the bound at most.
            if (done > kMaxReadFileBytes) {
                bytes.clear();
                return FileError::of(FileError::Kind::TooLarge);
            }
            bytes.resize(std::min<size_t>(kMaxReadFileBytes + 1, done + 4096 + done / 2));
        }
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes.clear();
            return FileError::system(errno);
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return {};
}

bool isMissingFile(const FileError& error)
{
    return error.kind == FileError::Kind::System && (error.code == ENOENT || error.code == ENOTDIR);
}

FileError replaceFile(const std::string& path, const FileWriter& write)
{
    // A symbolic link stays a link: the file it points to is the one replaced.
    std::string target = path;
    struct stat info { };
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved)
            return FileError::system(errno);
        target = resolved;
        std::free(resolved);
    }
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return FileError::of(FileError::Kind::NotRegularFile);
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return FileError::system(errno);

    TemporaryFile temporary = createTemporaryBeside(target);
    if (!temporary.fd.isValid())
        return FileError::system(temporary.error);
    int error = fillTemporary(temporary, write, exists ? &info : nullptr);
    if (!error && ::rename(temporary.path.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.path.c_str());
        return FileError::system(error);
    }
    // The folder is not flushed: after a power cut the rename itself may be lost, which leaves
    // the previous complete file, and a save stays about one flushed write.
    return {};
}

FileError writeNewFile(const std::string& path, std::string_view bytes)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) == 0)
        return FileError::system(EEXIST);
    TemporaryFile temporary = createTemporaryBeside(path);
    if (!temporary.fd.isValid())
        return FileError::system(temporary.error);
    int error = fillTemporary(
        temporary, [bytes](int fd) { return writeFully(fd, bytes); }, nullptr);
    // A hard link, unlike a rename, never replaces what another program put there meanwhile.
    if (!error && ::link(temporary.path.c_str(), path.c_str()) != 0)
        error = errno;
    ::unlink(temporary.path.c_str());
    return error ? FileError::system(error) : FileError {};
}

std::string temporaryFileName(std::string_view fileName, long processId, unsigned serial)
{
    std::string name;
    name.reserve(fileName.size() + 24);
    name.append(".").append(fileName).append(kTemporaryMark);
    name.append(std::to_string(processId)).append("-").append(std::to_string(serial));
    return name;
}

int removeStaleTemporaryFiles(const std::string& folder, std::chrono::system_clock::time_point startedAt)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return 0;
    const int folderFd = ::dirfd(listing);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const long processId = processOfTemporaryName(name);
        if (processId <= 0 || processId == ::getpid())
            continue;
        struct stat info { };
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (info.st_uid != ::geteuid() || changeTimeOf(info) >= startedAt || processRuns(processId))
            continue;
        if (::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace vexa
