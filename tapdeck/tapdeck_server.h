#pragma once

#include "core/device/frame_reassembler.h"
#include "core/file_descriptor.h"
#include "device_backend.h"
#include "peer_credentials.h"
#include "request_handler.h"
#include "throttled_warnings.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

/// The service's network side: a listening socket on 127.0.0.1, client connections up to a
/// bound, one epoll loop that also serves the device backend and the stop signals.
///
/// No client can hold up another: a connection of another user is closed at once, before any
/// other work, and each turn of the loop takes only a few new connections, so a storm of them
/// leaves the clients already served their turns. A client's requests get a small share of a
/// turn (a few requests, or half a millisecond) when they arrive; requests left over wait for
/// later turns, where the clients with such requests share a bounded time in rounds, so a turn
/// stays short however many clients flood the service. A client whose unsent answers pile up
/// is not read until it takes them, and is dropped when it takes none for a while. A frame
/// that stays unfinished is dropped with its connection. When every place is taken, a new
/// client takes the place of one that does nothing: one that never sent a byte first, then
/// one that does not read its answers, then the one idle the longest; subscribers keep theirs.
/// A client that closes its sending side still gets every answer it is owed before the
/// connection is closed.
class TapdeckServer {
public:
    struct Limits {
        size_t maxConnections = 64;
        size_t maxQueuedOutput = 4 * 1024 * 1024; // a full status answer stays well below this
        // A client's requests wait while this much of its answers is unsent.
        size_t pauseOutput = 64 * 1024;
        // A frame begun must be whole within this.
        int64_t frameMs = 5000;
        // A client that takes none of its unsent answers for this long is dropped.
        int64_t stallMs = 10000;
        // New connections taken per turn of the loop.
        int acceptsPerTurn = 4;
    };

    TapdeckServer(DeviceBackend& device, RequestHandler& handler, Limits limits);
    ~TapdeckServer();
    TapdeckServer(const TapdeckServer&) = delete;
    TapdeckServer& operator=(const TapdeckServer&) = delete;

    /// Listens on 127.0.0.1 at `port` (0: a free port chosen by the system).
    bool listen(uint16_t port, std::string& error);
    uint16_t port() const { return m_port; }

    /// Runs until SIGTERM or SIGINT arrives on `signalFd` (a signalfd), then closes every client.
    /// Any other input on `signalFd` (a pipe, in tests) ends the loop too. Returns 0, or 1 when
    /// the loop itself fails.
    int run(int signalFd);

    /// Milliseconds of the steady clock, the time base of the loop and the backends.
    static int64_t nowMs();

private:
    struct Connection {
        FileDescriptor fd;
        FrameReassembler input;
        FrameReassembler::Frame frame; // kept, so a large frame's memory is reused
        std::vector<uint8_t> output;
        size_t outputOffset = 0;
        bool subscribed = false;
        bool readDone = false; // the client sends no more; it is closed once its answers are out
        uint32_t watched = 0; // the epoll events asked for now
        bool closing = false;
        bool backlog = false; // whole frames wait that its last turn had no time for
        uint64_t servedInTurn = 0; // the loop's turn in which it last had its share
        bool sentAnything = false;
        uint64_t order = 0; // of acceptance: lower is older
        int64_t lastActiveMs = 0; // a request taken or answer bytes sent
        int64_t frameStartedMs = -1; // the frame in progress began; -1 while none is
        int64_t stalledSinceMs = -1; // its unsent answers have not moved since; -1 while none wait
        int kernelQueued = 0; // bytes in the kernel's send queue then: they move as the client reads

        size_t unsent() const { return output.size() - outputOffset; }
    };

    void acceptClients(int64_t now);
    /// Closes a connection that does nothing to make room for a new one; false when every
    /// connection is busy or subscribed.
    bool makeRoom();
    /// One turn of a client: reads and answers its requests within its share.
    void serve(Connection& connection, int64_t now);
    /// Gives the clients with requests left from earlier turns their shares.
    void serveBacklog(int64_t now);
    void writeTo(Connection& connection);
    /// Asks epoll for what the connection waits on: requests unless the client sent its last or
    /// its answers pile up, room to write while answers are queued.
    void watch(Connection& connection);
    bool isPaused(const Connection& connection) const;
    /// Adds an answer to the connection's output; writeTo sends it.
    void queue(Connection& connection, uint16_t cmd, const std::string& text);
    void broadcastDeviceEvent();
    void drop(Connection& connection, const char* why);
    /// Drops the connections past their time limits.
    void enforceTimeLimits(int64_t now);
    /// When the loop must wake next without any input; -1: not before something arrives.
    int waitTimeoutMs(int64_t now) const;
    void removeClosed();
    void closeAll();
    size_t liveConnections() const { return m_connections.size() - m_closingCount; }

    DeviceBackend& m_device;
    RequestHandler& m_handler;
    Limits m_limits;
    PeerCredentials m_peers;
    ThrottledWarnings m_warnings;
    FileDescriptor m_epoll;
    FileDescriptor m_listener;
    uint16_t m_port = 0;
    sockaddr_storage m_address {}; // 127.0.0.1 at m_port: the own end of every connection
    uid_t m_uid = 0; // the user the service runs as
    uint64_t m_accepted = 0; // connections taken so far, which orders them by age
    std::map<int, std::unique_ptr<Connection>> m_connections;
    size_t m_closingCount = 0;
    int m_nextInRound = 0; // the descriptor whose share comes first in the next turn
    uint64_t m_turn = 1; // turns of the loop so far
    int64_t m_nextLimitCheckMs = 0;
};

} // namespace vexa
