#include "system/show_request.h"

#include "system/log_categories.h"

#include <QSocketNotifier>

#include <array>
#include <optional>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexa {

namespace {

constexpr std::string_view kShowLine = "show\n";
constexpr std::string_view kTokenKey = "XDG_ACTIVATION_TOKEN=";
constexpr std::string_view kStartupKey = "DESKTOP_STARTUP_ID=";
constexpr size_t kMaxDatagram = 4096;
constexpr size_t kMaxTokenLength = 1024;

std::string socketPath(const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + kShowRequestSocket;
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

/// A token as the desktop makes them: printable ASCII without spaces; anything else is dropped.
QString tokenOrEmpty(std::string_view value)
{
    if (value.size() > kMaxTokenLength)
        return {};
    for (char c : value) {
        if (c < 0x21 || c > 0x7e)
            return {};
    }
    return QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
}

/// The request in a datagram, or nothing when it is not one.
std::optional<ShowRequest> parseRequest(std::string_view datagram)
{
    if (datagram.substr(0, kShowLine.size()) != kShowLine)
        return std::nullopt;
    datagram.remove_prefix(kShowLine.size());
    ShowRequest request;
    int tokens = 0, startupIds = 0;
    while (!datagram.empty()) {
        const size_t end = datagram.find('\n');
        const std::string_view line = datagram.substr(0, end);
        datagram.remove_prefix(end == std::string_view::npos ? datagram.size() : end + 1);
        if (line.substr(0, kTokenKey.size()) == kTokenKey && ++tokens == 1)
            request.activationToken = tokenOrEmpty(line.substr(kTokenKey.size()));
        else if (line.substr(0, kStartupKey.size()) == kStartupKey && ++startupIds == 1)
            request.startupId = tokenOrEmpty(line.substr(kStartupKey.size()));
    }
    // A field given twice is no token the desktop made.
    if (tokens > 1)
        request.activationToken.clear();
    if (startupIds > 1)
        request.startupId.clear();
    return request;
}

std::string formatRequest(const ShowRequest& request)
{
    std::string datagram(kShowLine);
    const QString token = tokenOrEmpty(request.activationToken.toStdString());
    const QString startupId = tokenOrEmpty(request.startupId.toStdString());
    if (!token.isEmpty())
        datagram.append(kTokenKey).append(token.toStdString()).append("\n");
    if (!startupId.isEmpty())
        datagram.append(kStartupKey).append(startupId.toStdString()).append("\n");
    return datagram;
}

} // namespace

ShowRequestListener::ShowRequestListener(QObject* parent)
    : QObject(parent)
{
}

ShowRequestListener::~ShowRequestListener()
{
    close();
}

bool ShowRequestListener::listen(const std::string& folder)
{
    close();
    m_failure.clear();
    const std::string path = socketPath(folder);
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        m_failure = "the path " + path + " is too long for a socket";
        return false;
    }
    // Only a socket is replaced: whatever else sits under that name is not ours to remove.
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode)) {
            m_failure = path + " exists and is not a socket";
            return false;
        }
        ::unlink(path.c_str());
    }
    FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isValid()) {
        m_failure = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    // The sender's credentials come with each datagram, so that only this user's starts count.
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_PASSCRED, &yes, sizeof yes) != 0
        || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        m_failure = "cannot listen on " + path + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    m_socket = std::move(socket);
    m_path = path;
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ShowRequestListener::receive);
    return true;
}

void ShowRequestListener::receive()
{
    std::array<char, kMaxDatagram> buffer;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(ucred))> control;
    for (;;) {
        iovec data { buffer.data(), buffer.size() };
        msghdr message {};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t length = ::recvmsg(m_socket.get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: all read
        }
        bool fromThisUser = false;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS) {
                ucred sender;
                std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
                fromThisUser = sender.uid == ::getuid();
            }
        }
        if (!fromThisUser || (message.msg_flags & MSG_TRUNC)) {
            qCWarning(lcDesktop) << "ignored a show request that did not come from this user's start";
            continue;
        }
        if (const std::optional<ShowRequest> request
            = parseRequest(std::string_view(buffer.data(), static_cast<size_t>(length))))
            Q_EMIT showRequested(*request);
    }
}

void ShowRequestListener::close()
{
    m_notifier.reset(); // before the socket it watches closes
    m_socket.reset();
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

bool requestShow(const std::string& folder, const ShowRequest& request, std::chrono::milliseconds deadline)
{
    sockaddr_un address;
    if (!fillAddress(socketPath(folder), address))
        return false;
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid())
        return false;
    const std::string datagram = formatRequest(request);
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool sent = false;
    for (;;) {
        sent = ::sendto(socket.get(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&address), sizeof address)
            == static_cast<ssize_t>(datagram.size());
        // A copy that holds the lock but is still starting has no socket yet, or a full queue.
        if (sent || std::chrono::steady_clock::now() >= end)
            break;
        if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return sent;
}

ShowRequest showRequestFromEnvironment()
{
    ShowRequest request;
    request.activationToken = tokenOrEmpty(qgetenv("XDG_ACTIVATION_TOKEN").toStdString());
    request.startupId = tokenOrEmpty(qgetenv("DESKTOP_STARTUP_ID").toStdString());
    return request;
}

} // namespace vexa
