#include "system/service_connection.h"

#include "core/config/data_folders.h"
#include "core/device/service_port.h"
#include "system/frame_hand_over.h"
#include "system/log_categories.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace vexa {

namespace {

constexpr std::chrono::milliseconds kPassPause { 100 };
constexpr std::chrono::milliseconds kConnectRetryPause { 1000 };
constexpr int kReadWaitMs = 2000;
constexpr size_t kReceiveChunk = 64 * 1024;
constexpr size_t kStateFileLimit = 65536;
constexpr size_t kMaxBufferedDuringDelivery = 4 * 1024 * 1024;
// The longest a send may take, counted from its start (the wait for another sender included):
// a service that has not taken the frame by then reads nothing, and the sender (the window's
// thread among them) goes on instead of being held.
constexpr std::chrono::milliseconds kSendBound { 1000 };

/// The data as text for traces: up to the first zero byte.
QString traceText(const void* data, size_t len)
{
    if (!data || len == 0)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    return QString::fromUtf8(bytes, static_cast<qsizetype>(strnlen(bytes, len)));
}

/// Sends header and data as one stream of bytes without copying them into one buffer; false
/// when the connection failed or the deadline passed before every byte was out.
bool sendAll(int fd, std::chrono::steady_clock::time_point deadline, std::span<const uint8_t> header,
    std::span<const uint8_t> data = {})
{
    iovec parts[2] = { { const_cast<uint8_t*>(header.data()), header.size() },
        { const_cast<uint8_t*>(data.data()), data.size() } };
    size_t first = 0;
    while (first < 2) {
        msghdr message {};
        message.msg_iov = parts + first;
        message.msg_iovlen = 2 - first;
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd writable { fd, POLLOUT, 0 };
            poll(&writable, 1, static_cast<int>(left.count()));
            continue;
        }
        size_t left = static_cast<size_t>(sent);
        while (first < 2 && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

} // namespace

ServiceConnection::ServiceConnection(QObject* parent)
    : QObject(parent)
    , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ServiceConnection::~ServiceConnection()
{
    stop();
    closeSlot(EventSlot);
    closeSlot(CommandSlot);
}

bool ServiceConnection::start(const StartOptions& options)
{
    if (m_thread.joinable())
        return true;
    if (options.startService)
        options.startService();
    const std::string path = options.stateFilePath.empty() ? serviceStateFilePath() : options.stateFilePath;
    // The service writes its state file once it listens; wait for it at most the start pause.
    const auto deadline = std::chrono::steady_clock::now() + options.startPause;
    struct stat info { };
    while (stat(path.c_str(), &info) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!readServicePort(path))
        return false;
    {
        std::lock_guard guard(m_stopLock);
        m_stop = false;
    }
    m_thread = std::thread([this] { receiveLoop(); });
    return true;
}

bool ServiceConnection::readServicePort(const std::string& path)
{
    if (!path.empty())
        m_stateFilePath = path;
    if (m_stateFilePath.empty())
        return false;
    const FileDescriptor file(open(m_stateFilePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isValid())
        return false;
    std::string text(kStateFileLimit, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(file.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    if (const std::optional<int> port = parseServicePort(text))
        m_port = *port;
    qCDebug(lcLink, "Get Current Port:%d", m_port.load());
    return true;
}

int ServiceConnection::send(uint16_t cmd, const void* data, size_t len)
{
    if (len > UINT32_MAX || (len > 0 && !data))
        return -1;
    std::array<uint8_t, kFrameHeaderSize> header {};
    ServiceFrameHeader fields;
    fields.cmd = cmd;
    fields.len = static_cast<uint32_t>(len);
    encodeFrameHeader(fields, header);
    const auto deadline = std::chrono::steady_clock::now() + kSendBound;
    {
        std::unique_lock guard(m_lock, deadline);
        if (!guard.owns_lock()) {
            if (!commandConnectionOpen())
                return -1;
            // Another sender is held by a service that reads nothing; this frame would be too.
            qCDebug(lcLink, "Write gave up: another request is still being sent");
            return 0;
        }
        const int fd = m_connections[CommandSlot].shared.load();
        if (fd < 0)
            return -1;
        {
            std::lock_guard reply(m_replyLock);
            m_replyArrived = false;
        }
        // One frame, sent whole; a lost request is carried by the next full push.
        if (!sendAll(fd, deadline, header, std::span(static_cast<const uint8_t*>(data), len))) {
            // Part of the frame may be out: the stream is broken. The receive thread sees the
            // connection end and opens a new one; until then sends fail at once.
            qCDebug(lcLink, "Write gave up: the service takes no more bytes");
            shutdown(fd, SHUT_RDWR);
            return 0;
        }
    }
    {
        std::unique_lock reply(m_replyLock);
        m_replyCondition.wait_for(reply, m_replyWait, [this] { return m_replyArrived; });
    }
    qCDebug(lcLink, "Write cmd:%X, type:%X, Data Len:%d", cmd, 0, static_cast<int>(len));
    qCDebug(lcLink).noquote() << QStringLiteral("Write Data:%1 ").arg(traceText(data, len));
    return 0;
}

void ServiceConnection::requestStop()
{
    std::shared_ptr<FrameHandOver> delivery;
    {
        std::lock_guard guard(m_stopLock);
        m_stop = true;
        delivery = m_currentDelivery;
    }
    m_stopCondition.notify_all();
    if (m_wake.isValid()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake.get(), &one, sizeof one);
    }
    if (delivery)
        delivery->requestStop();
}

void ServiceConnection::stop()
{
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
}

bool ServiceConnection::isDelivering()
{
    std::lock_guard guard(m_stopLock);
    return m_currentDelivery != nullptr;
}

bool ServiceConnection::stopRequested()
{
    std::lock_guard guard(m_stopLock);
    return m_stop;
}

bool ServiceConnection::pause(std::chrono::milliseconds duration)
{
    std::unique_lock guard(m_stopLock);
    return !m_stopCondition.wait_for(guard, duration, [this] { return m_stop; });
}

void ServiceConnection::receiveLoop()
{
    while (!stopRequested()) {
        // After a pass that received, the next one waits for data at once: a request sent
        // meanwhile has its answer read as it comes, not after a pause. Any other pass pauses,
        // so that a service closing every connection is not retried in a tight loop.
        if (receivePass() == PassEnd::WaitAgain)
            continue;
        if (!pause(kPassPause))
            break;
    }
}

bool ServiceConnection::probe(Slot slot) const
{
    char byte;
    const ssize_t got = recv(socketOf(slot), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0)
        return true;
    if (got == 0)
        return false; // the service closed the connection
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void ServiceConnection::closeSlot(Slot slot)
{
    takeSocket(slot, FileDescriptor());
}

void ServiceConnection::takeSocket(Slot slot, FileDescriptor socket)
{
    Connection& connection = m_connections[slot];
    // No request is being sent on the request connection meanwhile.
    std::unique_lock guard(m_lock, std::defer_lock);
    if (slot == CommandSlot)
        guard.lock();
    connection.shared = socket.get();
    connection.socket = std::move(socket);
    connection.input = FrameReassembler(kMaxReceivedData, FrameReassembler::Reading::Tolerant);
}

bool ServiceConnection::connectSocket(Slot slot)
{
    FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid())
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port.load()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        qCDebug(lcLink, "connect() error:%d", errno);
        return false;
    }
    const int fd = socket.get();
    takeSocket(slot, std::move(socket));
    if (slot == EventSlot) {
        // A service that restarted knows no subscription: ask again on every new event connection.
        m_subscribePending = true;
        ++m_eventConnections;
    }
    const int one = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
        qCDebug(lcLink, "setsockopt() error:%d", errno);
        return false;
    }
    return true;
}

ServiceConnection::PassEnd ServiceConnection::receivePass()
{
    for (Slot slot : { EventSlot, CommandSlot }) {
        if (socketOf(slot) >= 0 && !probe(slot))
            closeSlot(slot);
        if (socketOf(slot) < 0 && !connectSocket(slot)) {
            // A service started again may listen on another port: look at its state file anew,
            // and try a new port at once.
            const int tried = m_port.load();
            readServicePort({});
            if (m_port.load() == tried || !connectSocket(slot)) {
                pause(kConnectRetryPause);
                return PassEnd::Pause;
            }
        }
    }
    for (Slot slot : { EventSlot, CommandSlot }) {
        if (socketOf(slot) < 0)
            return PassEnd::Pause;
        if (!probe(slot)) {
            closeSlot(slot);
            return PassEnd::Pause;
        }
    }
    if (m_subscribePending) {
        m_subscribePending = false;
        const std::vector<uint8_t> subscribe = encodeFrame(kCmdSubscribe, std::span<const uint8_t> {});
        sendAll(socketOf(EventSlot), std::chrono::steady_clock::now() + kSendBound, subscribe);
    }

    std::array<pollfd, 3> fds {};
    fds[0] = { socketOf(EventSlot), POLLIN, 0 };
    fds[1] = { socketOf(CommandSlot), POLLIN, 0 };
    fds[2] = { m_wake.get(), POLLIN, 0 };
    const int ready = poll(fds.data(), m_wake.isValid() ? 3 : 2, kReadWaitMs);
    if (ready < 0) {
        if (errno != EINTR) {
            closeSlot(EventSlot);
            closeSlot(CommandSlot);
        }
        return PassEnd::Pause;
    }
    if (ready == 0)
        return PassEnd::WaitAgain;
    if (stopRequested())
        return PassEnd::Pause;
    // Each readable connection, the event connection first; a connection the service closed is
    // closed here after the frames it sent before are delivered.
    const ssize_t eventRead = fds[0].revents != 0 ? readInto(EventSlot) : -1;
    const ssize_t cmdRead = fds[1].revents != 0 ? readInto(CommandSlot) : -1;
    drainFrames();
    if (eventRead == 0)
        closeSlot(EventSlot);
    if (cmdRead == 0)
        closeSlot(CommandSlot);
    const bool bothOpen = eventRead != 0 && cmdRead != 0;
    return bothOpen && (eventRead > 0 || cmdRead > 0) ? PassEnd::WaitAgain : PassEnd::Pause;
}

ssize_t ServiceConnection::readInto(Slot slot)
{
    const int fd = socketOf(slot);
    if (fd < 0)
        return -1;
    std::array<uint8_t, kReceiveChunk> buffer;
    const ssize_t got = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got <= 0)
        return got == 0 ? 0 : -1;
    {
        std::lock_guard reply(m_replyLock);
        m_replyArrived = true;
    }
    m_replyCondition.notify_all();
    m_connections[slot].input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    return got;
}

void ServiceConnection::drainFrames()
{
    for (bool progress = true; progress;) {
        progress = false;
        for (Slot slot : { EventSlot, CommandSlot }) {
            FrameReassembler& input = m_connections[slot].input;
            FrameReassembler::Frame frame;
            for (;;) {
                if (stopRequested())
                    return;
                // Tolerant reading knows no broken frame: only "more bytes" ends the loop.
                if (input.next(frame) != FrameReassembler::Status::Frame)
                    break;
                progress = true;
                // A frame without data carries nothing to deliver.
                if (!frame.data.empty())
                    deliver(frame);
            }
        }
    }
}

void ServiceConnection::deliver(const FrameReassembler::Frame& received)
{
    auto frame = std::make_shared<ServiceFrame>();
    frame->cmd = received.header.cmd;
    frame->type = received.header.type;
    frame->data.assign(received.data.begin(), received.data.end());
    qCDebug(lcLink).noquote() << QString::asprintf("GetData cmd:%X, type:%X, Data:", frame->cmd, frame->type)
            + QString::fromUtf8(frame->data.c_str()) + QString::asprintf(" Len:%d", static_cast<int>(frame->data.size()));

    const std::shared_ptr<FrameHandOver> handOver = FrameHandOver::create();
    {
        std::lock_guard guard(m_stopLock);
        if (m_stop)
            return;
        m_currentDelivery = handOver;
    }
    if (handOver->post(this, [this, frame] { Q_EMIT frameReceived(*frame); }))
        waitForDelivery(*handOver);
    std::lock_guard guard(m_stopLock);
    m_currentDelivery.reset();
}

void ServiceConnection::waitForDelivery(FrameHandOver& handOver)
{
    std::array<bool, 2> ended {}; // a connection the service closed is left to the next pass
    for (;;) {
        const FrameHandOver::State state = handOver.state();
        if (state == FrameHandOver::State::Abandoned)
            return;
        if (state == FrameHandOver::State::Done) {
            // Frames the service sent while the handler ran may still wait in the connections:
            // taking them now lets the event connection go first among everything that arrived.
            for (Slot slot : { EventSlot, CommandSlot }) {
                const FrameReassembler& input = m_connections[slot].input;
                while (!ended[slot] && input.pendingBytes() < kMaxBufferedDuringDelivery && readInto(slot) > 0)
                    continue;
            }
            return;
        }
        std::array<pollfd, 4> fds {};
        nfds_t count = 0;
        fds[count++] = { handOver.readyDescriptor(), POLLIN, 0 };
        // Once a stop is asked for, the wake descriptor stays readable: only the handler is awaited.
        if (state == FrameHandOver::State::Waiting && m_wake.isValid())
            fds[count++] = { m_wake.get(), POLLIN, 0 };
        std::array<Slot, 2> slotAt {};
        const nfds_t firstSocket = count;
        for (Slot slot : { EventSlot, CommandSlot }) {
            const int fd = socketOf(slot);
            // Past the bound of bytes waiting to be delivered the service is made to wait; the
            // bound counts everything not yet delivered, so a service that sends faster than the
            // window takes frames cannot grow the buffer from one delivery to the next.
            if (fd >= 0 && !ended[slot] && m_connections[slot].input.pendingBytes() < kMaxBufferedDuringDelivery) {
                slotAt[count - firstSocket] = slot;
                fds[count++] = { fd, POLLIN, 0 };
            }
        }
        if (poll(fds.data(), count, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            handOver.clearReady();
        for (nfds_t i = firstSocket; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (readInto(slotAt[i - firstSocket]) <= 0)
                ended[slotAt[i - firstSocket]] = true;
        }
    }
}

} // namespace vexa
