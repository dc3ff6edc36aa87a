#pragma once

#include "core/device/frame_reassembler.h"
#include "core/device/service_frame.h"
#include "core/file_descriptor.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

#include <QObject>

namespace vexa {

class FrameHandOver;

/// The link to the keyboard service: two TCP connections to 127.0.0.1 (events first, then
/// requests and their replies), a receive thread that keeps both open and hands every received
/// frame over as frameReceived, and send, which sends one request frame from any thread.
/// The hand-over blocks: frameReceived is emitted on the thread this object lives in (the
/// window's), and the receive thread waits until every receiver has returned before it hands
/// over the next frame. Receivers connect directly (Qt::DirectConnection), so that their work
/// is part of the hand-over.
/// While a frame is being handled the link goes on receiving, so any answer ends a sender's
/// wait; the frames received meanwhile are delivered, in order, after the handler returns.
/// Every new event connection is subscribed, so that a service started anew sends its device events.
/// Received frames are cut by their header's `len` where it fits the bytes that came; a service
/// that fills `len` another way (0, or the header's 16 bytes plus the data) or uses another magic
/// is read as well, a receive at a time (FrameReassembler's tolerant reading). Nothing received
/// closes a connection.
/// Traces go to the logging category "vexa.link" (debug, off unless enabled).
class ServiceConnection : public QObject {
    Q_OBJECT
public:
    /// The longest frame data the link waits for by a header's `len`; a larger `len` is not
    /// waited for (the frame then ends with its receive). The service's answers are far shorter.
    static constexpr uint32_t kMaxReceivedData = 1024 * 1024;
    /// How long send waits for any answer before it returns.
    static constexpr std::chrono::milliseconds kReplyWait { 300 };

    /// How start finds and starts the service. The defaults are the program's own.
    struct StartOptions {
        std::function<void()> startService; // starts the keyboard service; nothing when empty
        std::chrono::milliseconds startPause { 1000 }; // the longest wait for the state file
        std::string stateFilePath; // empty: serviceStateFilePath()
    };

    explicit ServiceConnection(QObject* parent = nullptr);
    ~ServiceConnection() override; // stops the thread if it still runs and closes both connections

    /// Starts the service, reads the port from the state file and starts the receive thread.
    /// Callable from any thread. False when the state file cannot be read: the link then stays
    /// idle for the run and every send returns -1.
    bool start(const StartOptions& options);

    /// Reads the port from the state file at `path` (empty: the path given before). False when
    /// the file cannot be opened; true otherwise, whether or not a port 1..65535 was found (without
    /// one the port stays as it was).
    bool readServicePort(const std::string& path);

    /// Sends one frame on the request connection, then waits until anything is received or
    /// kReplyWait has passed. -1 (nothing sent, no wait) when that connection is not open, else 0.
    /// The send itself ends within one second from the call, the wait for another sender
    /// included; a frame the service has not taken by then is given up and its connection shut.
    int send(uint16_t cmd, const void* data, size_t len);
    int send(uint16_t cmd) { return send(cmd, nullptr, 0); }
    int send(uint16_t cmd, std::string_view text) { return send(cmd, text.data(), text.size()); }

    /// Asks the receive thread to end; returns at once. A frame still waiting to be handed over
    /// is abandoned, so the thread never waits for a window thread that is itself stopping it.
    void requestStop();
    /// requestStop, then waits for the receive thread to end.
    void stop();

    /// Replaces kReplyWait (tests use a long wait to show that an answer ends it).
    void setReplyWait(std::chrono::milliseconds wait) { m_replyWait = wait; }

    int port() const { return m_port.load(); }
    /// True while the receive thread waits for a frame's hand-over to end.
    bool isDelivering();
    bool isRunning() const { return m_thread.joinable(); }
    /// Whether each connection is open now (for tests and traces).
    bool eventConnectionOpen() const { return m_connections[EventSlot].shared.load() >= 0; }
    bool commandConnectionOpen() const { return m_connections[CommandSlot].shared.load() >= 0; }
    /// How many times the event connection has been opened; a new one may lead to a service
    /// that started anew and knows nothing of what was sent before.
    uint32_t eventConnectionCount() const { return m_eventConnections.load(); }

Q_SIGNALS:
    /// One frame with data from the service (a frame without data is not handed over), emitted
    /// on this object's thread while the receive thread waits.
    void frameReceived(const vexa::ServiceFrame& frame);

private:
    enum Slot { EventSlot, CommandSlot };

    /// One of the two connections. The receive thread opens and closes it; the request
    /// connection changes only under m_lock, as senders use it.
    struct Connection {
        FileDescriptor socket; // the receive thread's
        // The descriptor as the other threads see it (-1: closed); senders use it only under
        // m_lock. Atomic as well, since ThreadSanitizer does not see the timed wait for m_lock
        // (pthread_mutex_clocklock) and would take the lock's protection for none.
        std::atomic<int> shared { -1 };
        FrameReassembler input { kMaxReceivedData, FrameReassembler::Reading::Tolerant };
    };

    /// What follows a pass: the next wait for data at once (the pass received bytes, or its wait
    /// ran out), or a pause first (a connection lost or not opened, a failed wait, a stop).
    enum class PassEnd { WaitAgain, Pause };
    /// The receive loop: passes until a stop is asked for.
    void receiveLoop();
    /// One pass: check the connections, wait for data, receive and hand the frames over.
    PassEnd receivePass();
    /// Opens the connection of `slot`, closing the one it held. False when it cannot connect,
    /// and also when TCP_NODELAY cannot be set (the connection then stays in its slot).
    bool connectSocket(Slot slot);
    /// Puts `socket` into the slot; whatever the slot held is closed and its unread frames dropped.
    void takeSocket(Slot slot, FileDescriptor socket);
    bool probe(Slot slot) const;
    void closeSlot(Slot slot);
    /// One receive into the slot's reassembler: the bytes read, 0 when the service closed the
    /// connection, -1 when nothing could be read.
    ssize_t readInto(Slot slot);
    /// Delivers every whole frame received so far, the event connection's first.
    void drainFrames();
    /// Hands one frame over and waits until its receivers return, receiving meanwhile (without
    /// delivering) so that a sender's wait ends when its answer comes.
    void deliver(const FrameReassembler::Frame& frame);
    void waitForDelivery(FrameHandOver& handOver);
    /// Sleeps up to `duration`; false when a stop was asked for meanwhile.
    bool pause(std::chrono::milliseconds duration);
    bool stopRequested();
    int socketOf(Slot slot) const { return m_connections[slot].socket.get(); }

    std::atomic<int> m_port { 0 };
    std::array<Connection, 2> m_connections; // indexed by Slot
    bool m_subscribePending = true; // receive thread only
    std::atomic<uint32_t> m_eventConnections { 0 };
    std::string m_stateFilePath;

    // Keeps request frames apart; guards opening and closing the request connection. Timed, so
    // that a sender waits for another one only within its own send bound.
    std::timed_mutex m_lock;

    std::mutex m_replyLock;
    std::condition_variable m_replyCondition;
    bool m_replyArrived = false;
    std::chrono::milliseconds m_replyWait = kReplyWait;

    std::mutex m_stopLock;
    std::condition_variable m_stopCondition;
    bool m_stop = false;
    std::shared_ptr<FrameHandOver> m_currentDelivery;
    FileDescriptor m_wake; // an eventfd that ends the receive thread's wait at once on a stop

    std::thread m_thread;
};

} // namespace vexa
