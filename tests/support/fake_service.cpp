#include "support/fake_service.h"

#include "core/device/service_frame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa::test {

FakeService::FakeService()
{
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(m_listenFd, 16);
    socklen_t length = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

FakeService::~FakeService()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    for (Client& client : m_clients) {
        if (client.fd >= 0)
            close(client.fd);
    }
    close(m_listenFd);
    close(m_wakeFd);
}

void FakeService::writeStateFile(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "{\"service_port\":" << m_port << ",\"pid\":" << getpid() << "}\n";
}

void FakeService::setScript(Script script)
{
    std::lock_guard guard(m_lock);
    m_script = std::move(script);
}

void FakeService::answerEverything()
{
    setScript([](uint16_t cmd, std::string_view) -> std::optional<std::string> {
        if (cmd == kCmdSubscribe)
            return std::nullopt;
        return std::string("{\"status\":\"ok\"}");
    });
}

size_t FakeService::connectionCount() const
{
    std::lock_guard guard(m_lock);
    return m_clients.size();
}

std::vector<Bytes> FakeService::frames(size_t index) const
{
    std::lock_guard guard(m_lock);
    return index < m_clients.size() ? m_clients[index].frames : std::vector<Bytes> {};
}

std::vector<std::string> FakeService::texts(size_t index, uint16_t cmd) const
{
    std::vector<std::string> result;
    for (const Bytes& frame : frames(index)) {
        const ServiceFrameHeader header
            = decodeFrameHeader(std::span<const uint8_t, kFrameHeaderSize>(frame.data(), kFrameHeaderSize));
        if (header.cmd == cmd)
            result.emplace_back(frame.begin() + 16, frame.end());
    }
    return result;
}

bool FakeService::closedByPeer(size_t index) const
{
    std::lock_guard guard(m_lock);
    return index < m_clients.size() && m_clients[index].closedByPeer;
}

bool FakeService::sendBytes(size_t index, const Bytes& bytes)
{
    int fd = -1;
    {
        std::lock_guard guard(m_lock);
        if (index < m_clients.size())
            fd = m_clients[index].fd;
    }
    if (fd < 0)
        return false;
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += static_cast<size_t>(sent);
    }
    return true;
}

bool FakeService::sendFrame(size_t index, uint16_t cmd, std::string_view text)
{
    return sendBytes(index, frameBytes(cmd, text));
}

void FakeService::dropClients()
{
    std::lock_guard guard(m_lock);
    for (Client& client : m_clients) {
        if (client.fd >= 0) {
            shutdown(client.fd, SHUT_RDWR);
            close(client.fd);
            client.fd = -1;
        }
    }
}

void FakeService::run()
{
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<size_t> indexes;
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
            fds.push_back({ m_wakeFd, POLLIN, 0 });
            fds.push_back({ m_listenFd, POLLIN, 0 });
            for (size_t i = 0; i < m_clients.size(); ++i) {
                if (m_clients[i].fd >= 0) {
                    fds.push_back({ m_clients[i].fd, POLLIN, 0 });
                    indexes.push_back(i);
                }
            }
        }
        // The list of clients may change while we wait (dropClients): wake up now and then.
        if (poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        if (fds[0].revents)
            return;
        if (fds[1].revents) {
            const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard guard(m_lock);
                Client client;
                client.fd = fd;
                m_clients.push_back(std::move(client));
            }
        }
        for (size_t k = 0; k < indexes.size(); ++k) {
            if (fds[k + 2].revents)
                readFrom(indexes[k]);
        }
    }
}

void FakeService::readFrom(size_t index)
{
    std::vector<uint8_t> buffer(256 * 1024);
    std::vector<std::pair<uint16_t, std::string>> answers;
    int fd = -1;
    {
        std::lock_guard guard(m_lock);
        Client& client = m_clients[index];
        if (client.fd < 0)
            return;
        fd = client.fd;
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            client.closedByPeer = true;
            close(client.fd);
            client.fd = -1;
            return;
        }
        if (got < 0)
            return;
        client.input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
        FrameReassembler::Frame frame;
        while (client.input.next(frame) == FrameReassembler::Status::Frame) {
            Bytes bytes(16);
            encodeFrameHeader(frame.header, std::span<uint8_t, kFrameHeaderSize>(bytes.data(), kFrameHeaderSize));
            bytes.insert(bytes.end(), frame.data.begin(), frame.data.end());
            client.frames.push_back(std::move(bytes));
            if (m_script) {
                const std::string data(frame.data.begin(), frame.data.end());
                if (std::optional<std::string> answer = m_script(frame.header.cmd, data))
                    answers.emplace_back(frame.header.cmd, std::move(*answer));
            }
        }
    }
    for (const auto& [cmd, text] : answers)
        sendBytes(index, frameBytes(cmd, text));
}

Bytes frameBytes(uint16_t cmd, std::string_view data)
{
    return encodeFrame(cmd, data);
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace vexa::test
