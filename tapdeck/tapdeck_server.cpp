#include "tapdeck_server.h"

#include "peer_credentials.h"
#include "service_log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa {

namespace {

constexpr size_t READ_CHUNK = 64 * 1024;
// Bytes read from one client per wake-up, so a fast sender cannot starve the others.
constexpr size_t READ_BUDGET = 1024 * 1024;
constexpr size_t SEND_BUFFER = 256 * 1024;

} // namespace

TapdeckServer::TapdeckServer(DeviceBackend& device, RequestHandler& handler, Limits limits)
    : m_device(device)
    , m_handler(handler)
    , m_limits(limits)
{
    m_device.onConnectionChanged = [this](bool connected) {
        ServiceLog::info(connected ? "keyboard connected" : "keyboard disconnected");
        broadcastDeviceEvent();
    };
}

TapdeckServer::~TapdeckServer()
{
    closeAll();
    if (m_listenFd >= 0)
        close(m_listenFd);
    if (m_epollFd >= 0)
        close(m_epollFd);
    m_device.onConnectionChanged = nullptr;
}

int64_t TapdeckServer::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TapdeckServer::listen(uint16_t port, std::string& error)
{
    m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_epollFd < 0 || m_listenFd < 0) {
        error = std::string("cannot create sockets: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, SOMAXCONN) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t size = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_listenFd;
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &event);
    return true;
}

int TapdeckServer::run(int signalFd)
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = signalFd;
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, signalFd, &event);
    std::vector<int> deviceFds = m_device.pollFds();
    for (int fd : deviceFds) {
        event.data.fd = fd;
        epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event);
    }

    std::array<epoll_event, 64> events;
    for (;;) {
        int timeout = -1;
        if (const std::optional<int64_t> deadline = m_device.nextDeadline())
            timeout = static_cast<int>(std::clamp<int64_t>(*deadline - nowMs(), 0, 60000));
        const int count = epoll_wait(m_epollFd, events.data(), static_cast<int>(events.size()), timeout);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ServiceLog::error(std::string("waiting failed: ") + std::strerror(errno));
            closeAll();
            return 1;
        }
        bool deviceReady = false;
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == signalFd) {
                signalfd_siginfo info {};
                [[maybe_unused]] ssize_t got = read(signalFd, &info, sizeof info);
                ServiceLog::info("stopping on signal " + std::to_string(info.ssi_signo));
                closeAll();
                return 0;
            }
            if (fd == m_listenFd) {
                acceptClients();
                continue;
            }
            if (std::find(deviceFds.begin(), deviceFds.end(), fd) != deviceFds.end()) {
                deviceReady = true;
                continue;
            }
            const auto found = m_connections.find(fd);
            if (found == m_connections.end() || found->second->closing)
                continue;
            Connection& connection = *found->second;
            if (events[i].events & EPOLLOUT)
                writeTo(connection);
            if (connection.closing)
                continue;
            if (!connection.readDone && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                readFrom(connection);
            else if (connection.readDone && (events[i].events & (EPOLLHUP | EPOLLERR)))
                drop(connection, nullptr); // gone altogether: its answers can no longer arrive
        }
        const std::optional<int64_t> deadline = m_device.nextDeadline();
        if (deviceReady || (deadline && *deadline <= nowMs()))
            m_device.process(nowMs());
        removeClosed();
    }
}

void TapdeckServer::acceptClients()
{
    for (;;) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                ServiceLog::warning(std::string("accept failed: ") + std::strerror(errno));
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Only the user who runs the service may talk to it.
        const std::optional<uid_t> peer = PeerUid(fd);
        if (!peer || *peer != geteuid()) {
            ServiceLog::warning(peer ? "closed a connection of user " + std::to_string(*peer)
                                     : std::string("closed a connection whose owner cannot be found"));
            close(fd);
            continue;
        }
        if (m_connections.size() >= m_limits.maxConnections) {
            ServiceLog::warning("closed a connection: too many clients");
            close(fd);
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A fixed kernel send buffer keeps what a client that does not read can hold us to
        // near the queue bound (the kernel would otherwise let it grow to megabytes).
        const int sendBuffer = static_cast<int>(SEND_BUFFER);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->watched = EPOLLIN;
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        ServiceLog::info("client connected");
        m_connections.emplace(fd, std::move(connection));
    }
}

void TapdeckServer::readFrom(Connection& connection)
{
    std::array<uint8_t, READ_CHUNK> buffer;
    size_t budget = READ_BUDGET;
    while (budget > 0 && !connection.closing) {
        const ssize_t got = recv(connection.fd, buffer.data(), buffer.size(), 0);
        if (got == 0) {
            if (connection.input.hasPartialFrame())
                ServiceLog::warning("a client stopped sending in the middle of a frame");
            // The client sends no more, but may still read: what it is owed goes out first.
            connection.readDone = true;
            if (connection.outputOffset < connection.output.size())
                watch(connection);
            else
                drop(connection, nullptr);
            return;
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                drop(connection, "receive failed");
            return;
        }
        budget -= std::min(budget, static_cast<size_t>(got));
        connection.input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
        FrameReassembler::Frame& frame = connection.frame;
        for (;;) {
            const FrameReassembler::Status status = connection.input.next(frame);
            if (status == FrameReassembler::Status::NeedMore)
                break;
            if (status == FrameReassembler::Status::BadMagic) {
                drop(connection, "frame with a wrong magic");
                return;
            }
            if (status == FrameReassembler::Status::TooLong) {
                drop(connection, "frame longer than any request");
                return;
            }
            const RequestHandler::Outcome outcome = m_handler.handle(frame.header.cmd, frame.data);
            send(connection, frame.header.cmd, outcome.answer);
            if (outcome.subscribe)
                connection.subscribed = true;
            if (connection.closing)
                return;
        }
    }
}

void TapdeckServer::send(Connection& connection, uint16_t cmd, const std::string& text)
{
    if (connection.closing)
        return;
    const std::vector<uint8_t> frame = encodeFrame(cmd, text);
    if (connection.output.size() - connection.outputOffset + frame.size() > m_limits.maxQueuedOutput) {
        drop(connection, "client does not read its answers");
        return;
    }
    connection.output.insert(connection.output.end(), frame.begin(), frame.end());
    writeTo(connection);
}

void TapdeckServer::writeTo(Connection& connection)
{
    while (connection.outputOffset < connection.output.size()) {
        const ssize_t sent = ::send(connection.fd, connection.output.data() + connection.outputOffset,
            connection.output.size() - connection.outputOffset, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            drop(connection, nullptr); // the client went away; its reading side notices too
            return;
        }
        connection.outputOffset += static_cast<size_t>(sent);
    }
    const bool pending = connection.outputOffset < connection.output.size();
    if (!pending) {
        connection.output.clear();
        connection.outputOffset = 0;
        if (connection.readDone) {
            drop(connection, nullptr); // everything owed is out
            return;
        }
    } else if (connection.outputOffset > connection.output.size() / 2) {
        connection.output.erase(connection.output.begin(),
            connection.output.begin() + static_cast<std::ptrdiff_t>(connection.outputOffset));
        connection.outputOffset = 0;
    }
    watch(connection);
}

void TapdeckServer::watch(Connection& connection)
{
    const bool pending = connection.outputOffset < connection.output.size();
    const uint32_t wanted = (connection.readDone ? 0u : uint32_t { EPOLLIN }) | (pending ? uint32_t { EPOLLOUT } : 0u);
    if (wanted == connection.watched)
        return;
    epoll_event event {};
    event.events = wanted;
    event.data.fd = connection.fd;
    epoll_ctl(m_epollFd, EPOLL_CTL_MOD, connection.fd, &event);
    connection.watched = wanted;
}

void TapdeckServer::broadcastDeviceEvent()
{
    const std::string text = m_handler.deviceEventText();
    for (auto& [fd, connection] : m_connections) {
        if (connection->subscribed && !connection->closing)
            send(*connection, CMD_SUBSCRIBE, text);
    }
}

void TapdeckServer::drop(Connection& connection, const char* why)
{
    if (connection.closing)
        return;
    if (why)
        ServiceLog::warning(std::string("closed a connection: ") + why);
    else
        ServiceLog::info("client disconnected");
    connection.closing = true;
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, connection.fd, nullptr);
    shutdown(connection.fd, SHUT_RDWR);
}

void TapdeckServer::removeClosed()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->second->closing) {
            close(it->second->fd);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void TapdeckServer::closeAll()
{
    for (auto& [fd, connection] : m_connections)
        close(connection->fd);
    m_connections.clear();
}

} // namespace vexa
