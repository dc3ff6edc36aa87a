#include "tapdeck_server.h"

#include "service_log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// Bytes read from one client per turn: a frame in progress is read in a few turns at most.
constexpr size_t kReadBudget = 512 * 1024;
// A client's share of a turn: this many requests, or this long, whichever comes first (at least
// one request, whatever it costs).
constexpr int kRequestsPerTurn = 4;
// Requests left over are answered one per share, so that one that arrives meanwhile from
// another client waits for one request at most.
constexpr int kLeftOverPerTurn = 1;
constexpr auto kTurnShare = std::chrono::microseconds(500);
// The time the shares of clients with piled-up requests may take in one turn; the rest have
// theirs in the next turn, which comes at once. Short, so that a request that arrives meanwhile
// waits for little more than one share.
constexpr auto kTurnBudget = std::chrono::microseconds(20);
constexpr size_t kSendBuffer = 256 * 1024;
// How often the time limits are looked at: their granularity.
constexpr int64_t kLimitCheckMs = 100;

/// Bytes the kernel holds for the client, not yet taken by it.
int kernelQueue(int fd)
{
    int queued = 0;
    return ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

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
    m_device.onConnectionChanged = nullptr;
}

int64_t TapdeckServer::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TapdeckServer::listen(uint16_t port, std::string& error)
{
    if (!m_peers.open(error))
        return false;
    m_epoll.reset(epoll_create1(EPOLL_CLOEXEC));
    m_listener.reset(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_epoll.isValid() || !m_listener.isValid()) {
        error = std::string("cannot create sockets: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    setsockopt(m_listener.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener.get(), SOMAXCONN) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t size = sizeof address;
    getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    std::memcpy(&m_address, &address, sizeof address);
    m_uid = geteuid();
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_listener.get();
    epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, m_listener.get(), &event);
    return true;
}

int TapdeckServer::run(int signalFd)
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = signalFd;
    epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, signalFd, &event);
    const std::vector<int> deviceFds = m_device.pollFds();
    for (int fd : deviceFds) {
        event.data.fd = fd;
        epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, fd, &event);
    }

    std::array<epoll_event, 128> events;
    for (;;) {
        const int count
            = epoll_wait(m_epoll.get(), events.data(), static_cast<int>(events.size()), waitTimeoutMs(nowMs()));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ServiceLog::error(std::string("waiting failed: ") + std::strerror(errno));
            closeAll();
            return 1;
        }
        const int64_t now = nowMs();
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
            if (fd == m_listener.get()) {
                acceptClients(now);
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
            // A client with requests left from its last turns waits for its share below.
            const bool gone = events[i].events & (EPOLLHUP | EPOLLERR);
            if (!connection.readDone && (events[i].events & EPOLLIN || gone) && (!connection.backlog || gone))
                serve(connection, now);
            else if (connection.readDone && (events[i].events & (EPOLLHUP | EPOLLERR)))
                drop(connection, nullptr); // gone altogether: its answers can no longer arrive
        }
        serveBacklog(now);
        const std::optional<int64_t> deadline = m_device.nextDeadline();
        if (deviceReady || (deadline && *deadline <= nowMs()))
            m_device.process(nowMs());
        if (now >= m_nextLimitCheckMs) {
            enforceTimeLimits(now);
            m_nextLimitCheckMs = now + kLimitCheckMs;
        }
        m_warnings.flush(now);
        if (m_closingCount > 0)
            removeClosed();
        ++m_turn;
    }
}

int TapdeckServer::waitTimeoutMs(int64_t now) const
{
    for (const auto& [fd, connection] : m_connections) {
        if (connection->backlog && !connection->closing)
            return 0;
    }
    std::optional<int64_t> wake = m_device.nextDeadline();
    auto earliest = [&wake](int64_t at) { wake = wake ? std::min(*wake, at) : at; };
    if (const std::optional<int64_t> flush = m_warnings.nextFlush())
        earliest(*flush);
    for (const auto& [fd, connection] : m_connections) {
        if (connection->closing)
            continue;
        if (connection->frameStartedMs >= 0)
            earliest(std::max(connection->frameStartedMs + m_limits.frameMs, m_nextLimitCheckMs));
        if (connection->stalledSinceMs >= 0)
            earliest(std::max(connection->stalledSinceMs + m_limits.stallMs, m_nextLimitCheckMs));
    }
    if (!wake)
        return -1;
    return static_cast<int>(std::clamp<int64_t>(*wake - now, 0, 60000));
}

void TapdeckServer::acceptClients(int64_t now)
{
    // A few per turn: a storm of connections waits in the kernel's queue while the clients
    // already served have their turns.
    for (int taken = 0; taken < m_limits.acceptsPerTurn; ++taken) {
        sockaddr_storage peerAddress {};
        socklen_t peerSize = sizeof peerAddress;
        FileDescriptor client(accept4(
            m_listener.get(), reinterpret_cast<sockaddr*>(&peerAddress), &peerSize, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client.isValid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                m_warnings.warn("accept", std::string("accept failed: ") + std::strerror(errno), now);
            return;
        }
        // Only the user who runs the service may talk to it; anyone else is refused before the
        // service does anything else for the connection (a storm costs it three system calls per
        // connection besides the accept).
        const std::optional<uid_t> peer = m_peers.peerUid(m_address, peerAddress);
        if (!peer || *peer != m_uid) {
            if (peer)
                m_warnings.warn("stranger", "closed a connection of user " + std::to_string(*peer), now);
            else
                m_warnings.warn("unknown", "closed a connection whose owner cannot be found", now);
            continue;
        }
        if (liveConnections() >= m_limits.maxConnections && !makeRoom()) {
            m_warnings.warn("full", "closed a connection: too many clients, all of them busy", now);
            continue;
        }
        const int fd = client.get();
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A fixed kernel send buffer keeps what a client that does not read can hold us to
        // near the queue bound (the kernel would otherwise let it grow to megabytes).
        const int sendBuffer = static_cast<int>(kSendBuffer);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, fd, &event) != 0)
            continue;
        auto connection = std::make_unique<Connection>();
        connection->fd = std::move(client);
        connection->watched = EPOLLIN;
        connection->order = ++m_accepted;
        connection->lastActiveMs = now;
        ServiceLog::info("client connected");
        m_connections.emplace(fd, std::move(connection));
    }
}

bool TapdeckServer::makeRoom()
{
    // The one that does the least: never sent a byte (the oldest), then does not read its
    // answers (stalled the longest), then idle (the longest).
    for (;;) {
        Connection* silent = nullptr;
        Connection* stalled = nullptr;
        Connection* idle = nullptr;
        for (auto& [fd, entry] : m_connections) {
            Connection* connection = entry.get();
            if (connection->closing || connection->subscribed)
                continue;
            if (!connection->sentAnything && connection->input.pendingBytes() == 0) {
                if (!silent || connection->order < silent->order)
                    silent = connection;
            } else if (connection->stalledSinceMs >= 0) {
                if (!stalled || connection->stalledSinceMs < stalled->stalledSinceMs)
                    stalled = connection;
            } else if (connection->unsent() == 0 && connection->input.pendingBytes() == 0 && !connection->backlog) {
                if (!idle || connection->lastActiveMs < idle->lastActiveMs)
                    idle = connection;
            }
        }
        if (silent) {
            // Its first request may be on its way, not yet read: then it is not silent.
            int waiting = 0;
            if (ioctl(silent->fd.get(), FIONREAD, &waiting) == 0 && waiting > 0) {
                silent->sentAnything = true;
                continue;
            }
        }
        Connection* chosen = silent ? silent : stalled ? stalled : idle;
        if (!chosen)
            return false;
        drop(*chosen, nullptr);
        m_warnings.warn("room", "closed a connection that did nothing to make room for a new client", nowMs());
        return true;
    }
}

void TapdeckServer::serveBacklog(int64_t now)
{
    // One share each, in a round that goes on where the last turn's stopped, for as long as the
    // turn may take: however many clients have piled up requests, a turn stays short.
    const auto turnEnds = std::chrono::steady_clock::now() + kTurnBudget;
    auto next = m_connections.lower_bound(m_nextInRound);
    for (size_t visited = 0, count = m_connections.size(); visited < count; ++visited, ++next) {
        if (next == m_connections.end())
            next = m_connections.begin();
        Connection& connection = *next->second;
        if (!connection.backlog || connection.servedInTurn == m_turn || connection.closing)
            continue;
        serve(connection, now);
        if (std::chrono::steady_clock::now() >= turnEnds) {
            m_nextInRound = next->first + 1;
            break;
        }
    }
}

bool TapdeckServer::isPaused(const Connection& connection) const
{
    return connection.unsent() >= m_limits.pauseOutput;
}

void TapdeckServer::serve(Connection& connection, int64_t now)
{
    const int quota = connection.backlog ? kLeftOverPerTurn : kRequestsPerTurn;
    connection.servedInTurn = m_turn;
    connection.backlog = false;
    const auto shareEnds = std::chrono::steady_clock::now() + kTurnShare;
    std::array<uint8_t, kReadChunk> buffer;
    size_t read = 0;
    int handled = 0;
    bool waitingForBytes = false; // the turn ended because the client has sent no more yet
    for (;;) {
        if (isPaused(connection))
            break; // taken up again once the client reads (see writeTo)
        FrameReassembler::Frame& frame = connection.frame;
        const FrameReassembler::Status status = connection.input.next(frame);
        if (status == FrameReassembler::Status::BadMagic) {
            drop(connection, "frame with a wrong magic");
            return;
        }
        if (status == FrameReassembler::Status::TooLong) {
            drop(connection, "frame longer than any request");
            return;
        }
        if (status == FrameReassembler::Status::Frame) {
            waitingForBytes = false;
            const RequestHandler::Outcome outcome = m_handler.handle(frame.header.cmd, frame.data);
            if (outcome.subscribe)
                connection.subscribed = true;
            queue(connection, frame.header.cmd, outcome.answer);
            if (connection.closing)
                return;
            connection.lastActiveMs = now;
            if (++handled >= quota || std::chrono::steady_clock::now() >= shareEnds) {
                connection.backlog = connection.input.pendingBytes() > 0;
                break;
            }
            continue;
        }
        // Only when no whole frame waits is more read, so at most one frame and one chunk wait.
        waitingForBytes = true;
        if (read >= kReadBudget)
            break; // the rest is still readable next turn
        const ssize_t got = recv(connection.fd.get(), buffer.data(), buffer.size(), 0);
        if (got == 0) {
            if (connection.input.hasPartialFrame())
                ServiceLog::warning("a client stopped sending in the middle of a frame");
            // The client sends no more, but may still read: what it is owed goes out first.
            connection.readDone = true;
            connection.frameStartedMs = -1;
            writeTo(connection);
            return;
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                drop(connection, "receive failed");
                return;
            }
            break;
        }
        read += static_cast<size_t>(got);
        connection.sentAnything = true;
        connection.input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    }
    // The answers of the share go out together.
    if (connection.unsent() > 0)
        writeTo(connection);
    else
        watch(connection);
    if (connection.closing)
        return;
    // The clock of an unfinished frame runs from its first bytes while the service waits for
    // the rest; a client that waits for the service is not timed.
    if (!waitingForBytes || connection.input.pendingBytes() == 0)
        connection.frameStartedMs = -1;
    else if (handled > 0 || connection.frameStartedMs < 0)
        connection.frameStartedMs = now;
}

void TapdeckServer::queue(Connection& connection, uint16_t cmd, const std::string& text)
{
    if (connection.closing)
        return;
    const std::vector<uint8_t> frame = encodeFrame(cmd, text);
    if (connection.unsent() + frame.size() > m_limits.maxQueuedOutput) {
        drop(connection, "client does not read its answers");
        return;
    }
    connection.output.insert(connection.output.end(), frame.begin(), frame.end());
}

void TapdeckServer::writeTo(Connection& connection)
{
    const bool wasPaused = isPaused(connection);
    bool moved = false;
    while (connection.outputOffset < connection.output.size()) {
        const ssize_t sent = ::send(connection.fd.get(), connection.output.data() + connection.outputOffset,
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
        moved = true;
    }
    const int64_t now = nowMs();
    if (moved)
        connection.lastActiveMs = now;
    if (connection.unsent() == 0) {
        connection.output.clear();
        connection.outputOffset = 0;
        connection.stalledSinceMs = -1;
        if (connection.readDone) {
            drop(connection, nullptr); // everything owed is out
            return;
        }
    } else {
        if (moved || connection.stalledSinceMs < 0) {
            connection.stalledSinceMs = now;
            connection.kernelQueued = kernelQueue(connection.fd.get());
        }
        if (connection.outputOffset > connection.output.size() / 2) {
            connection.output.erase(connection.output.begin(),
                connection.output.begin() + static_cast<std::ptrdiff_t>(connection.outputOffset));
            connection.outputOffset = 0;
        }
    }
    // Requests that waited while the answers piled up get their turn again.
    if (wasPaused && !isPaused(connection) && connection.input.pendingBytes() > 0)
        connection.backlog = true;
    watch(connection);
}

void TapdeckServer::watch(Connection& connection)
{
    // Clients with requests left are read again once those are answered.
    const bool reading = !connection.readDone && !isPaused(connection) && !connection.backlog;
    const uint32_t wanted
        = (reading ? uint32_t { EPOLLIN } : 0u) | (connection.unsent() > 0 ? uint32_t { EPOLLOUT } : 0u);
    if (wanted == connection.watched)
        return;
    epoll_event event {};
    event.events = wanted;
    event.data.fd = connection.fd.get();
    epoll_ctl(m_epoll.get(), EPOLL_CTL_MOD, connection.fd.get(), &event);
    connection.watched = wanted;
}

void TapdeckServer::broadcastDeviceEvent()
{
    const std::string text = m_handler.deviceEventText();
    for (auto& [fd, connection] : m_connections) {
        if (connection->subscribed && !connection->closing) {
            queue(*connection, kCmdSubscribe, text);
            if (!connection->closing)
                writeTo(*connection);
        }
    }
}

void TapdeckServer::enforceTimeLimits(int64_t now)
{
    for (auto& [fd, connection] : m_connections) {
        if (connection->closing)
            continue;
        if (connection->frameStartedMs >= 0 && now - connection->frameStartedMs >= m_limits.frameMs) {
            drop(*connection, "a frame did not arrive whole in time");
        } else if (connection->stalledSinceMs >= 0 && now - connection->stalledSinceMs >= m_limits.stallMs) {
            // A client that reads slowly empties the kernel's queue before room shows here.
            const int queued = kernelQueue(connection->fd.get());
            if (queued < connection->kernelQueued) {
                connection->stalledSinceMs = now;
                connection->kernelQueued = queued;
            } else {
                drop(*connection, "client does not read its answers");
            }
        }
    }
}

void TapdeckServer::drop(Connection& connection, const char* why)
{
    if (connection.closing)
        return;
    if (why)
        m_warnings.warn(why, std::string("closed a connection: ") + why, nowMs());
    else
        ServiceLog::info("client disconnected");
    connection.closing = true;
    connection.backlog = false;
    ++m_closingCount;
    epoll_ctl(m_epoll.get(), EPOLL_CTL_DEL, connection.fd.get(), nullptr);
    shutdown(connection.fd.get(), SHUT_RDWR);
}

void TapdeckServer::removeClosed()
{
    std::erase_if(m_connections, [](const auto& entry) { return entry.second->closing; });
    m_closingCount = 0;
}

void TapdeckServer::closeAll()
{
    m_connections.clear();
    m_closingCount = 0;
}

} // namespace vexa
