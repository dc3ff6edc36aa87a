// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile keyboard service: random bytes, frames with huge or negative lengths, a frame split at
// every byte, thousands of frames at once, a flood of the longest frames, and requests it never
// reads or answers. The window must not crash, its memory must stay bounded, it must stay
// responsive, and its shutdown must end within the link's bound.
#include "ui/main_window.h"
#include "faults/fault_support.h"
#include "system/device_session.h"
#include "core/device/service_frame.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vexa {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

/// Detach (its reply wait), the 500 ms pause and the link's longest pass of 2.1 s.
constexpr int64_t kShutdownBoundMs = 300 + 500 + 2100 + (test::kSanitized ? 1000 : 0);

Bytes frameBytes(uint16_t cmd, uint32_t len, const Bytes& data = {})
{
    Bytes bytes(kFrameHeaderSize + data.size(), 0);
    bytes[0] = 0x5D;
    bytes[1] = 0x93;
    bytes[4] = static_cast<uint8_t>(cmd);
    bytes[5] = static_cast<uint8_t>(cmd >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<uint8_t>(len >> (8 * i));
    std::copy(data.begin(), data.end(), bytes.begin() + kFrameHeaderSize);
    return bytes;
}

Bytes frameOf(uint16_t cmd, std::string_view text)
{
    return frameBytes(cmd, static_cast<uint32_t>(text.size()), Bytes(text.begin(), text.end()));
}

/// A service that accepts every connection, reads (and throws away) what it is sent only while
/// told to, and never answers. The test sends its attacks on the newest subscribed connection.
class HostileService {
public:
    HostileService()
    {
        m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listenFd, 16);
        m_thread = std::thread([this] { run(); });
    }
    ~HostileService()
    {
        m_stop = true;
        m_thread.join();
        close(m_listenFd);
        for (const Connection& c : m_connections)
            close(c.fd);
    }

    int port() const { return m_port; }
    void setReading(bool reading) { m_reading = reading; }

    /// The newest connection that subscribed: the link's event connection.
    int eventConnection()
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
            if (it->subscribed)
                return it->fd;
        }
        return -1;
    }
    size_t subscriptions()
    {
        std::lock_guard guard(m_lock);
        return static_cast<size_t>(std::count_if(
            m_connections.begin(), m_connections.end(), [](const Connection& c) { return c.subscribed; }));
    }

private:
    struct Connection {
        int fd = -1;
        Bytes head; // the first bytes it sent, to tell the subscribed one
        bool subscribed = false;
    };

    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> fds { { m_listenFd, POLLIN, 0 } };
            {
                std::lock_guard guard(m_lock);
                for (const Connection& c : m_connections)
                    fds.push_back({ c.fd, static_cast<short>(m_reading ? POLLIN : 0), 0 });
            }
            poll(fds.data(), fds.size(), 20);
            if (fds[0].revents & POLLIN) {
                const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    const int one = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    std::lock_guard guard(m_lock);
                    m_connections.push_back({ fd, {}, false });
                }
            }
            if (!m_reading)
                continue;
            std::lock_guard guard(m_lock);
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                Connection& c = m_connections[i - 1];
                uint8_t buffer[65536];
                const ssize_t got = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got <= 0)
                    continue;
                for (ssize_t b = 0; b < got && c.head.size() < kFrameHeaderSize; ++b)
                    c.head.push_back(buffer[b]);
                if (c.head.size() >= 6 && c.head[4] == kCmdSubscribe && c.head[5] == 0)
                    c.subscribed = true;
            }
        }
    }

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_reading { true };
    std::mutex m_lock;
    std::vector<Connection> m_connections;
    std::thread m_thread;
};

/// Sends every byte on `fd` without blocking the window's thread: while the link does not take
/// more, the window's events run. False when the connection was closed or the deadline passed.
bool sendRunningEvents(int fd, const Bytes& bytes, int64_t deadlineMs = 60000)
{
    const auto start = Clock::now();
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (test::elapsedMs(start) > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd writable { fd, POLLOUT, 0 };
        poll(&writable, 1, 5);
    }
    return true;
}

class FaultHostileService : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dataFolder = m_temp.folder() + "Orvane Vexa/";
        std::filesystem::create_directories(dataFolder);
        MainWindow::Options options;
        options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
        options.dataFolder = dataFolder;
        options.startService = false;
        m_window = std::make_unique<MainWindow>(std::move(options));
        m_window->initialize();
        m_window->show();
        const std::string statePath = m_temp.file("service-state");
        test::writeFile(statePath, "{\"service_port\":" + std::to_string(m_service.port()) + "}");
        ServiceConnection::StartOptions link;
        link.startPause = std::chrono::milliseconds(0);
        link.stateFilePath = statePath;
        ASSERT_TRUE(m_window->session().start(link));
        ASSERT_TRUE(waitForEventConnection(1));
        // The window's responsiveness: the longest gap between ticks of a 20 ms timer, and the
        // highest resident size seen on a tick.
        m_ticks.setInterval(20);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            if (m_sinceTick.isValid())
                m_longestGapMs = std::max<int64_t>(m_longestGapMs, m_sinceTick.elapsed());
            m_sinceTick.start();
            m_peakKb = std::max(m_peakKb, test::residentKb());
        });
        m_ticks.start();
    }

    bool waitForEventConnection(size_t subscriptions)
    {
        return test::waitUntil(
            [&] {
                return m_service.subscriptions() >= subscriptions && m_window->session().link().eventConnectionOpen()
                    && m_window->session().link().commandConnectionOpen();
            },
            30000);
    }

    /// Sends `bytes` on the event connection; the link keeps the connection and reads on: a frame
    /// sent after them arrives. It is sent again every 100 ms until it does, for it may share a
    /// receive with the bytes before it and be taken as their part.
    void expectStillReading(const Bytes& bytes, const char* what)
    {
        const uint32_t connections = m_window->session().link().eventConnectionCount();
        const int fd = m_service.eventConnection();
        ASSERT_TRUE(sendRunningEvents(fd, bytes)) << what;
        const std::string apm = std::to_string(++m_markers);
        const Bytes marker = frameOf(kCmdStat, "{\"apm\":" + apm + "}");
        QElapsedTimer sinceMarker;
        EXPECT_TRUE(test::waitUntil([&] {
            if (m_window->session().currentApmLabel() == apm)
                return true;
            if (!sinceMarker.isValid() || sinceMarker.elapsed() >= 100) {
                sendRunningEvents(fd, marker);
                sinceMarker.start();
            }
            return false;
        })) << what;
        EXPECT_EQ(m_window->session().link().eventConnectionCount(), connections) << what;
    }

    int m_markers = 0;

    test::TempDir m_temp;
    HostileService m_service;
    std::unique_ptr<MainWindow> m_window;
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    int64_t m_longestGapMs = 0;
    int64_t m_peakKb = 0;
};

TEST_F(FaultHostileService, NoCrashBoundedMemoryAResponsiveWindowAndABoundedShutdown)
{
    std::mt19937 random(11);
    // Random bytes behind a header whose length no frame has: taken as one receive, the
    // connection stays.
    for (int round = 0; round < 3; ++round) {
        Bytes noise(4096 + round * 1000);
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random());
        for (int i = 8; i < 12; ++i)
            noise[static_cast<size_t>(i)] = 0xFF;
        expectStillReading(noise, "random bytes");
    }
    // Lengths beyond any answer, among them the ones that read as negative numbers.
    for (const uint32_t len : { 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, ServiceConnection::kMaxReceivedData + 1 })
        expectStillReading(frameBytes(kCmdStat, len), "huge length");

    // A device event split at every byte still arrives whole.
    const Bytes connected = frameOf(kCmdSubscribe, "::KMHID:DEVICE CONNECTED");
    for (const uint8_t byte : connected) {
        ASSERT_TRUE(sendRunningEvents(m_service.eventConnection(), Bytes { byte }));
        QTest::qWait(1); // each byte its own segment
    }
    EXPECT_TRUE(test::waitUntil([&] { return m_window->session().deviceConnected(); }, 30000));

    // Thousands of frames in one send: every one is handled, in order.
    Bytes burst;
    constexpr int kBurst = 5000;
    for (int i = 1; i <= kBurst; ++i) {
        const Bytes frame = frameOf(kCmdStat, "{\"apm\":" + std::to_string(i) + "}");
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(sendRunningEvents(m_service.eventConnection(), burst));
    EXPECT_TRUE(test::waitUntil([&] { return m_window->session().currentApmLabel() == std::to_string(kBurst); }, 60000));
    EXPECT_EQ(m_window->session().highestApmLabel(), std::to_string(kBurst));

    // A flood of the longest frames the link takes: its memory stays bounded.
    const int64_t before = test::residentKb();
    m_peakKb = before;
    const Bytes longest = frameBytes(0x77, ServiceConnection::kMaxReceivedData, Bytes(ServiceConnection::kMaxReceivedData, 'x'));
    // 64 in ./test.sh, 16 under the sanitizers.
    const int floodMb = test::faultCount("megabytes of the longest frames", test::kSanitized ? 16 : 64, 1024);
    for (int i = 0; i < floodMb; ++i)
        ASSERT_TRUE(sendRunningEvents(m_service.eventConnection(), longest));
    const Bytes marker = frameOf(kCmdStat, "{\"apm\":7}");
    ASSERT_TRUE(sendRunningEvents(m_service.eventConnection(), marker));
    EXPECT_TRUE(test::waitUntil([&] { return m_window->session().currentApmLabel() == "7"; }, 120000));
    // AddressSanitizer's quarantine keeps freed blocks, so only the other builds measure this.
    if (!test::kAddressSanitized) {
        EXPECT_LT(m_peakKb - before, 64 * 1024) << "resident KiB before " << before << ", peak " << m_peakKb;
    }
    EXPECT_LT(m_longestGapMs, test::kSanitized ? 4000 : 1000);

    // A service that neither reads nor answers: requests come back after their wait, and even
    // a request connection stuck full does not hold the window or the link for good.
    m_service.setReading(false);
    QTest::qWait(50);
    const Bytes big(ServiceConnection::kMaxReceivedData, 0);
    auto writes = std::async(std::launch::async, [&] {
        for (int i = 0; i < 16; ++i)
            m_window->session().link().send(kKmIoConfigFilter, big.data(), big.size());
    });
    EXPECT_EQ(writes.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "a Write never returned while the service read nothing";
    const auto started = Clock::now();
    m_window.reset();
    EXPECT_LE(test::elapsedMs(started), kShutdownBoundMs);
    if (writes.valid())
        writes.wait(); // joins the writer before the service goes away (hangs only when the test failed)
}

} // namespace
} // namespace vexa
