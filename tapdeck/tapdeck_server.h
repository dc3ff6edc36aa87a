#pragma once

#include "device_backend.h"
#include "request_handler.h"
#include "core/device/frame_reassembler.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

/// The service's network side: a listening socket on 127.0.0.1, any number of client
/// connections (up to a bound), one epoll loop that also serves the device backend and the
/// stop signals. Sockets are non-blocking; each connection's unsent answers are bounded, and a
/// client that lets them grow past the bound, sends a broken frame, or belongs to another user
/// is dropped alone. A client that closes its sending side still gets every answer it is owed
/// before the connection is closed.
class TapdeckServer {
public:
    struct Limits {
        size_t maxConnections = 64;
        size_t maxQueuedOutput = 4 * 1024 * 1024; // a full status answer stays well below this
    };

    TapdeckServer(DeviceBackend& device, RequestHandler& handler, Limits limits);
    ~TapdeckServer();
    TapdeckServer(const TapdeckServer&) = delete;
    TapdeckServer& operator=(const TapdeckServer&) = delete;

    /// Listens on 127.0.0.1 at `port` (0: a free port chosen by the system).
    bool listen(uint16_t port, std::string& error);
    uint16_t port() const { return m_port; }

    /// Runs until SIGTERM or SIGINT arrives on `signalFd` (a signalfd), then closes every client.
    /// Returns 0, or 1 when the loop itself fails.
    int run(int signalFd);

    /// Milliseconds of the steady clock, the time base of the loop and the backends.
    static int64_t nowMs();

private:
    struct Connection {
        int fd = -1;
        FrameReassembler input;
        FrameReassembler::Frame frame; // kept, so a large frame's memory is reused
        std::vector<uint8_t> output;
        size_t outputOffset = 0;
        bool subscribed = false;
        bool readDone = false; // the client sends no more; it is closed once its answers are out
        uint32_t watched = 0; // the epoll events asked for now
        bool closing = false;
    };

    void acceptClients();
    void readFrom(Connection& connection);
    void writeTo(Connection& connection);
    /// Asks epoll for what the connection waits on: requests unless the client sent its last,
    /// room to write while answers are queued.
    void watch(Connection& connection);
    void send(Connection& connection, uint16_t cmd, const std::string& text);
    void broadcastDeviceEvent();
    void drop(Connection& connection, const char* why);
    void removeClosed();
    void closeAll();

    DeviceBackend& m_device;
    RequestHandler& m_handler;
    Limits m_limits;
    int m_epollFd = -1;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::map<int, std::unique_ptr<Connection>> m_connections;
};

} // namespace vexa
