#include "system/service_connection.h"

#include "core/device/service_frame.h"
#include "no_delay_failure.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"
#include "system/log_categories.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa {
namespace {

using test::Bytes;
using test::FakeService;
using test::waitFor;
using Clock = std::chrono::steady_clock;

constexpr size_t kEvents = 0; // the first connection the link opens
constexpr size_t kCommands = 1;

const Bytes SUBSCRIBE_FRAME
    = { 0x5D, 0x93, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
const Bytes kAttachFrame
    = { 0x5D, 0x93, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };

/// The window's side of the link: keeps every frame it is handed, and whether each came on the
/// window's thread.
class Window : public QObject {
public:
    struct Received {
        uint16_t cmd;
        std::string text;
        bool operator==(const Received&) const = default;
    };

    void listenTo(ServiceConnection& link)
    {
        connect(&link, &ServiceConnection::frameReceived, this, &Window::take, Qt::DirectConnection);
    }

    void take(const ServiceFrame& frame)
    {
        offThread = offThread || QThread::currentThread() != thread();
        received.push_back({ frame.cmd, std::string(frame.text()) });
        if (onData)
            onData(received.back());
    }

    std::vector<Received> received;
    std::function<void(const Received&)> onData;
    bool offThread = false;
};

class ServiceLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_statePath = m_folder.file("service-state");
        m_window.listenTo(m_link);
    }

    ServiceConnection::StartOptions options() const
    {
        ServiceConnection::StartOptions o;
        o.startPause = std::chrono::milliseconds(0);
        o.stateFilePath = m_statePath;
        return o;
    }

    /// Starts the link against the fake service and waits for both connections and the subscription.
    void startLink()
    {
        m_service.writeStateFile(m_statePath);
        ASSERT_TRUE(m_link.start(options()));
        ASSERT_TRUE(waitFor([&] { return m_service.connectionCount() >= 2 && !m_service.frames(kEvents).empty(); }));
        ASSERT_TRUE(waitFor([&] { return m_link.commandConnectionOpen(); }));
    }

    test::TempDir m_folder;
    std::string m_statePath;
    FakeService m_service;
    Window m_window;
    ServiceConnection m_link;
};

TEST_F(ServiceLinkTest, SubscribesOnTheEventConnectionAndSendsRequestsOnTheCommandConnection)
{
    startLink();
    EXPECT_EQ(m_service.frames(kEvents), std::vector<Bytes> { SUBSCRIBE_FRAME });
    EXPECT_EQ(m_link.port(), m_service.port());

    EXPECT_EQ(m_link.send(kCmdAttach), 0);
    const std::string effect = "{\"mode\":3}";
    EXPECT_EQ(m_link.send(kCmdLightEffect, effect), 0);
    const uint8_t payload[] = { 0, 1, 2, 0, 0xFF };
    EXPECT_EQ(m_link.send(kKmIoConfigFilter, payload, sizeof payload), 0);
    ASSERT_TRUE(waitFor([&] { return m_service.frames(kCommands).size() == 3; }));

    Bytes effectFrame = { 0x5D, 0x93, 0, 0, 0x12, 0, 0, 0, static_cast<uint8_t>(effect.size()), 0, 0, 0, 0, 0, 0, 0 };
    effectFrame.insert(effectFrame.end(), effect.begin(), effect.end());
    const Bytes filterFrame = { 0x5D, 0x93, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0xFF };
    EXPECT_EQ(m_service.frames(kCommands), (std::vector<Bytes> { kAttachFrame, effectFrame, filterFrame }));
    EXPECT_EQ(m_service.frames(kEvents).size(), 1u); // nothing else goes out on the event connection
}

TEST_F(ServiceLinkTest, WithoutStateFileStartFailsAndSendReturnsAtOnce)
{
    EXPECT_EQ(m_link.send(kCmdAttach), -1); // not started
    bool started = false;
    ServiceConnection::StartOptions o = options();
    o.startService = [&] { started = true; };
    EXPECT_FALSE(m_link.start(o));
    EXPECT_TRUE(started);
    EXPECT_FALSE(m_link.isRunning());
    m_link.setReplyWait(std::chrono::minutes(10));
    EXPECT_EQ(m_link.send(kCmdAttach), -1); // would hang the test if it waited
    EXPECT_EQ(m_service.connectionCount(), 0u);
}

TEST_F(ServiceLinkTest, ReadServicePortTakesOnlyTcpPorts)
{
    auto writeState = [&](const std::string& text) { test::writeFile(m_statePath, text); };
    writeState("{\"service_port\": 4242,\"pid\":1}");
    EXPECT_TRUE(m_link.readServicePort(m_statePath));
    EXPECT_EQ(m_link.port(), 4242);
    for (const char* bad : { "{\"service_port\":0}", "{\"service_port\":-1}", "{\"service_port\":65536}",
             "{\"service_port\":4294967377}", "{\"service_port\":junk}", "{}" }) {
        writeState(bad);
        EXPECT_TRUE(m_link.readServicePort({})) << bad; // the file was read: the path given before
        EXPECT_EQ(m_link.port(), 4242) << bad; // no port read: the earlier one stays
    }
    EXPECT_FALSE(m_link.readServicePort(m_folder.file("missing")));
}

TEST_F(ServiceLinkTest, SendEndsWhenAnyAnswerArrives)
{
    m_service.answerEverything();
    m_link.setReplyWait(std::chrono::minutes(10)); // only an answer can end the wait in time
    startLink();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_link.send(kCmdStat, "{\"command\": \"start\"}"), 0);
    // Each sent once, whole.
    EXPECT_EQ(m_service.texts(kCommands, kCmdStat), std::vector<std::string>(5, "{\"command\": \"start\"}"));
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == 5; }));
}

// The window takes each answer before it sends the next request, as a profile switch does after
// the one before. Once a hand-over has ended the receive thread waits for data at once, so each
// request ends on its answer; a thread that paused after each pass would hold every one of them
// for its pause (100 ms each, 2 s for the 20).
TEST_F(ServiceLinkTest, RequestsAfterHandOversEndOnTheirAnswersWithoutAPauseOfTheReceiveThread)
{
    m_service.answerEverything();
    m_link.setReplyWait(std::chrono::minutes(10)); // only an answer can end the wait in time
    startLink();
    constexpr size_t kRequests = 20;
    const auto start = Clock::now();
    for (size_t i = 1; i <= kRequests; ++i) {
        EXPECT_EQ(m_link.send(kCmdStat, "{\"command\": \"start\"}"), 0);
        ASSERT_TRUE(waitFor([&] { return m_window.received.size() == i && !m_link.isDelivering(); }));
    }
    // Half the pause per request: room for a loaded machine, none for the pause.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50 * kRequests));
}

// A service that stops reading holds a sender for the send bound at most, counted from the start
// of the send however many bytes went out before the service stopped taking them.
TEST_F(ServiceLinkTest, SendToAServiceThatReadsNothingEndsWithinItsBound)
{
    // A listener that never accepts: the kernel completes the connections and nobody reads.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    test::writeFile(m_statePath, "{\"service_port\":" + std::to_string(ntohs(address.sin_port)) + "}");
    ASSERT_TRUE(m_link.start(options()));
    ASSERT_TRUE(waitFor([&] { return m_link.commandConnectionOpen(); }));

    // Far more than the socket buffers of both ends hold.
    const std::vector<uint8_t> payload(32 * 1024 * 1024, 0x55);
    const auto start = Clock::now();
    EXPECT_EQ(m_link.send(kKmIoConfigFilter, payload.data(), payload.size()), 0);
    // The bound is one second; the margin is for a loaded machine, not a speed target.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1800));
    m_link.stop();
    close(listener);
}

TEST_F(ServiceLinkTest, SendWithoutAnswerReturnsAfterItsWaitAndSendsOnce)
{
    startLink();
    const auto start = Clock::now();
    EXPECT_EQ(m_link.send(kCmdDetach), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
    ASSERT_TRUE(waitFor([&] { return m_service.frames(kCommands).size() == 1; }));
    EXPECT_EQ(m_service.frames(kCommands)[0][4], kCmdDetach);
}

TEST_F(ServiceLinkTest, FramesAreCutByTheirLength)
{
    startLink();
    // Two frames in one send are two deliveries.
    Bytes two = test::frameBytes(kCmdStat, "{\"apm\":1}");
    const Bytes second = test::frameBytes(kCmdAttach, "ok");
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(m_service.sendBytes(kEvents, two));
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == 2; }));
    EXPECT_EQ(m_window.received[0], (Window::Received { kCmdStat, "{\"apm\":1}" }));
    EXPECT_EQ(m_window.received[1], (Window::Received { kCmdAttach, "ok" }));

    // A frame split by TCP is delivered once, whole: here one split inside the header and one
    // inside the data, each behind a frame whose delivery shows that the first part was read.
    for (size_t cut : { size_t { 5 }, size_t { 20 } }) {
        const size_t before = m_window.received.size();
        const std::string text(9000, 'x'); // longer than any single read of the original link
        const Bytes split = test::frameBytes(kCmdStat, text);
        Bytes first = test::frameBytes(kCmdSubscribe, "marker");
        first.insert(first.end(), split.begin(), split.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_TRUE(m_service.sendBytes(kCommands, first));
        ASSERT_TRUE(waitFor([&] { return m_window.received.size() == before + 1; }));
        ASSERT_TRUE(
            m_service.sendBytes(kCommands, Bytes(split.begin() + static_cast<std::ptrdiff_t>(cut), split.end())));
        ASSERT_TRUE(waitFor([&] { return m_window.received.size() == before + 2; }));
        EXPECT_EQ(m_window.received[before + 1], (Window::Received { kCmdStat, text }));
    }

    // A frame without data is not delivered; one data byte is, with its zero byte after it.
    const size_t before = m_window.received.size();
    ASSERT_TRUE(m_service.sendBytes(kEvents, test::frameBytes(kCmdSubscribe)));
    ASSERT_TRUE(m_service.sendBytes(kEvents, test::frameBytes(kCmdSubscribe, "A")));
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == before + 1; }));
    EXPECT_EQ(m_window.received[before], (Window::Received { kCmdSubscribe, "A" }));
}

TEST_F(ServiceLinkTest, DataEndsWithAZeroByteAndTheTypeIsNotChecked)
{
    startLink();
    Bytes frame = test::frameBytes(kCmdStat, "ab");
    frame[2] = 7; // another type
    ASSERT_TRUE(m_service.sendBytes(kEvents, frame));
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == 1; }));
    EXPECT_EQ(m_window.received[0].text, "ab");
}

TEST_F(ServiceLinkTest, BothConnectionsReadableDeliverTheEventConnectionFirst)
{
    startLink();
    // While the first frame is being handled the receive thread waits, so the two frames sent
    // from inside the handler are both waiting when it reads again.
    m_window.onData = [&](const Window::Received& data) {
        if (data.text != "first")
            return;
        m_service.sendFrame(kCommands, kCmdStat, "command");
        m_service.sendFrame(kEvents, kCmdSubscribe, "event");
    };
    ASSERT_TRUE(m_service.sendFrame(kEvents, kCmdSubscribe, "first"));
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == 3; }));
    EXPECT_EQ(m_window.received[1].text, "event");
    EXPECT_EQ(m_window.received[2].text, "command");
}

TEST_F(ServiceLinkTest, RequestFromInsideTheHandlerEndsOnItsAnswerWhichIsDeliveredAfterwards)
{
    m_service.answerEverything();
    m_link.setReplyWait(std::chrono::minutes(10)); // only the answer can end the wait in time
    startLink();
    size_t seenDuringSend = 0;
    int written = -2;
    m_window.onData = [&](const Window::Received& data) {
        if (data.text != "go")
            return;
        written = m_link.send(kCmdStat, "{\"command\": \"get_realtime_stat\"}");
        seenDuringSend = m_window.received.size();
    };
    ASSERT_TRUE(m_service.sendFrame(kEvents, kCmdSubscribe, "go"));
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == 2; }));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(seenDuringSend, 1u); // the answer waited for the handler to return
    EXPECT_EQ(m_window.received[1], (Window::Received { kCmdStat, "{\"status\":\"ok\"}" }));
}

// The hand-over blocks: the receive thread waits inside it while the frame is handled on the
// window's thread, and the whole frame reaches the receivers, type and data bytes after a zero
// byte included.
TEST_F(ServiceLinkTest, TheHandOverHoldsTheReceiveThreadUntilTheFrameIsHandledOnTheWindowsThread)
{
    startLink();
    QSignalSpy frames(&m_link, &ServiceConnection::frameReceived);
    ASSERT_TRUE(frames.isValid());
    bool deliveringWhileHandled = false;
    m_window.onData = [&](const Window::Received&) { deliveringWhileHandled = m_link.isDelivering(); };
    Bytes frame = test::frameBytes(kCmdStat, std::string("ab\0cd", 5));
    frame[2] = 7; // another type
    ASSERT_TRUE(m_service.sendBytes(kEvents, frame));
    ASSERT_TRUE(waitFor([&] { return frames.size() == 1; }));
    EXPECT_TRUE(deliveringWhileHandled);
    EXPECT_FALSE(m_window.offThread);
    const auto received = frames.at(0).at(0).value<ServiceFrame>();
    EXPECT_EQ(received.cmd, kCmdStat);
    EXPECT_EQ(received.type, 7);
    EXPECT_EQ(received.data, std::string("ab\0cd", 5));
    EXPECT_EQ(received.text(), "ab");
    // Once the handler has returned the receive thread goes on.
    ASSERT_TRUE(waitFor([&] { return !m_link.isDelivering(); }));
}

// Another service's frames: its own magic, and `len` filled its own way (the header counted in,
// or 0). Each reaches the window, and no connection is dropped for them.
TEST_F(ServiceLinkTest, FramesOfAServiceWithAnotherMagicAndLengthReachTheWindowWithoutReconnecting)
{
    startLink();
    auto frame = [](uint16_t cmd, const std::string& text, uint32_t len) {
        Bytes bytes = test::frameBytes(cmd, text);
        bytes[0] = 0x34; // magic 0x1234
        bytes[1] = 0x12;
        for (int i = 0; i < 4; ++i)
            bytes[8 + i] = static_cast<uint8_t>(len >> (8 * i));
        return bytes;
    };
    const std::string connected = "::KMHID:DEVICE CONNECTED";
    const std::string answer = "{\"apm\":3}";
    struct Case {
        const char* name;
        size_t connection;
        Bytes bytes;
        Window::Received expected;
    };
    const Case cases[] = {
        { "len = 16 + n", kEvents, frame(kCmdSubscribe, connected, 16 + static_cast<uint32_t>(connected.size())),
            { kCmdSubscribe, connected } },
        { "len = 0 before data", kCommands, frame(kCmdStat, answer, 0), { kCmdStat, answer } },
        { "len beyond any frame", kCommands, frame(kCmdAttach, "ok", 0xFFFFFFF0), { kCmdAttach, "ok" } },
        { "len = 16 + n again", kEvents, frame(kCmdSubscribe, "::KMHID:DEVICE DISCONNECTED", 16 + 27),
            { kCmdSubscribe, "::KMHID:DEVICE DISCONNECTED" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = m_window.received.size();
        ASSERT_TRUE(m_service.sendBytes(c.connection, c.bytes));
        ASSERT_TRUE(waitFor([&] { return m_window.received.size() == before + 1; }));
        EXPECT_EQ(m_window.received.back(), c.expected);
    }
    EXPECT_EQ(m_link.eventConnectionCount(), 1u);
    EXPECT_EQ(m_service.connectionCount(), 2u);
    EXPECT_FALSE(m_service.closedByPeer(kEvents));
    EXPECT_FALSE(m_service.closedByPeer(kCommands));
}

// A service started anew knows no subscription; without a new one it would send no device events.
TEST_F(ServiceLinkTest, AfterTheServiceRestartsBothConnectionsComeBackAndTheNewEventConnectionIsSubscribed)
{
    startLink();
    m_service.dropClients();
    ASSERT_TRUE(waitFor([&] { return m_service.connectionCount() == 4 && m_link.commandConnectionOpen(); }));
    EXPECT_EQ(m_link.send(kCmdAttach), 0);
    ASSERT_TRUE(waitFor([&] { return m_service.frames(3).size() == 1; }));
    EXPECT_EQ(m_service.frames(3)[0], kAttachFrame);
    ASSERT_TRUE(waitFor([&] { return !m_service.frames(2).empty(); }));
    EXPECT_EQ(m_service.frames(2), std::vector<Bytes> { SUBSCRIBE_FRAME });
    EXPECT_EQ(m_link.eventConnectionCount(), 2u);
    ASSERT_TRUE(m_service.sendFrame(2, kCmdSubscribe, "::KMHID:DEVICE CONNECTED"));
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == 1; }));
}

// A connection whose TCP_NODELAY cannot be set stays in its slot, and the link looks at the state
// file again at once. When that names another port, the connection made there takes the slot:
// the first one is closed then, not left open beside it for the rest of the run.
TEST_F(ServiceLinkTest, AConnectionReplacedAfterItsOptionFailedIsClosed)
{
    FakeService moved; // the service as it listens after it started again on another port
    m_service.writeStateFile(m_statePath);
    test::failNextNoDelay([&] { moved.writeStateFile(m_statePath); });
    ASSERT_TRUE(m_link.start(options()));
    ASSERT_TRUE(waitFor([&] { return moved.connectionCount() >= 2 && !moved.frames(kEvents).empty(); }));
    EXPECT_EQ(moved.frames(kEvents), std::vector<Bytes> { SUBSCRIBE_FRAME });

    EXPECT_TRUE(waitFor([&] { return m_service.closedByPeer(kEvents); })) << "the replaced connection is left open";
    EXPECT_EQ(m_service.connectionCount(), 1u);
    ASSERT_TRUE(waitFor([&] { return m_link.commandConnectionOpen(); }));
    EXPECT_EQ(m_link.send(kCmdAttach), 0);
    ASSERT_TRUE(waitFor([&] { return moved.frames(kCommands).size() == 1; }));
    EXPECT_EQ(moved.frames(kCommands)[0], kAttachFrame);
    EXPECT_EQ(m_link.eventConnectionCount(), 2u);
}

TEST_F(ServiceLinkTest, ServiceThatStartsLaterIsFoundThroughItsStateFile)
{
    // The state file names a port where nothing listens yet.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    test::writeFile(m_statePath, "{\"service_port\":" + std::to_string(ntohs(address.sin_port)) + "}");
    ASSERT_TRUE(m_link.start(options()));
    EXPECT_EQ(m_link.send(kCmdAttach), -1);
    m_service.writeStateFile(m_statePath);
    ASSERT_TRUE(waitFor([&] { return m_service.connectionCount() >= 2 && !m_service.frames(kEvents).empty(); }));
    EXPECT_EQ(m_service.frames(kEvents), std::vector<Bytes> { SUBSCRIBE_FRAME });
}

TEST_F(ServiceLinkTest, StopReturnsWhileADeliveryWaitsForTheWindow)
{
    startLink();
    ASSERT_TRUE(m_service.sendFrame(kEvents, kCmdSubscribe, "never handled"));
    // This thread runs no events now, so the receive thread stays inside the delivery.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!m_link.isDelivering() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(m_link.isDelivering());
    const auto start = Clock::now();
    m_link.stop();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2100));
    EXPECT_FALSE(m_link.isRunning());
    // The abandoned frame never reaches the window, also not later.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window.received.empty());
}

TEST_F(ServiceLinkTest, StopEndsTheWaitForData)
{
    startLink();
    const auto start = Clock::now();
    m_link.stop();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2100));
}

} // namespace
} // namespace vexa

namespace vexa {
namespace {

std::mutex g_traceLock;
std::vector<std::string> g_traces;

void keepTrace(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && std::string_view(context.category) == "vexa.link") {
        std::lock_guard guard(g_traceLock);
        g_traces.push_back(text.toStdString());
    }
}

bool traced(const std::string& text)
{
    std::lock_guard guard(g_traceLock);
    return std::find(g_traces.begin(), g_traces.end(), text) != g_traces.end();
}

TEST_F(ServiceLinkTest, TracesAreOffByDefaultAndKeepTheirFormats)
{
    EXPECT_FALSE(lcLink().isDebugEnabled());
    const QtMessageHandler previous = qInstallMessageHandler(keepTrace);
    QLoggingCategory::setFilterRules("vexa.link.debug=true");
    m_service.answerEverything();
    startLink();
    EXPECT_TRUE(traced("Get Current Port:" + std::to_string(m_service.port())));
    m_link.send(kCmdStat, "{\"command\": \"stop\"}");
    ASSERT_TRUE(waitFor([&] { return m_window.received.size() == 1; }));
    EXPECT_TRUE(traced("Write cmd:6, type:0, Data Len:19"));
    EXPECT_TRUE(traced("Write Data:{\"command\": \"stop\"} "));
    EXPECT_TRUE(traced("GetData cmd:6, type:0, Data:{\"status\":\"ok\"} Len:15"));
    m_link.send(kCmdAttach);
    EXPECT_TRUE(traced("Write cmd:1, type:0, Data Len:0"));
    EXPECT_TRUE(traced("Write Data: "));
    // A link whose service does not listen says why it cannot connect.
    test::writeFile(m_statePath, "{\"service_port\":1}"); // nothing listens on port 1
    ServiceConnection idle;
    ASSERT_TRUE(idle.start(options()));
    ASSERT_TRUE(waitFor([&] { return traced("connect() error:111"); }));
    idle.stop();
    QLoggingCategory::setFilterRules("vexa.link.debug=false");
    qInstallMessageHandler(previous);
}

} // namespace
} // namespace vexa
