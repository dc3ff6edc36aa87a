#pragma once

#include "core/device/frame_reassembler.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vexa::test {

using Bytes = std::vector<uint8_t>;

/// A keyboard service played by the test: it listens on 127.0.0.1, numbers its connections in
/// the order they are accepted, keeps every frame each one sends (as its exact bytes) and answers
/// by a script. Its own thread does the accepting and reading; sends come from the test's thread.
class FakeService {
public:
    /// Returns the answer text to a received frame, or nothing for no answer.
    using Script = std::function<std::optional<std::string>(uint16_t cmd, std::string_view data)>;

    FakeService();
    ~FakeService();

    int port() const { return m_port; }
    /// Writes a state file naming this service's port.
    void writeStateFile(const std::string& path) const;

    void setScript(Script script);
    /// Answers every request except the subscription with `{"status":"ok"}` and the same cmd.
    void answerEverything();

    size_t connectionCount() const;
    /// The frames connection `index` has sent so far, each as its exact bytes.
    std::vector<Bytes> frames(size_t index) const;
    /// The data of the frames with `cmd` on connection `index`, as text.
    std::vector<std::string> texts(size_t index, uint16_t cmd) const;
    /// True when connection `index` was closed by the program.
    bool closedByPeer(size_t index) const;

    bool sendBytes(size_t index, const Bytes& bytes);
    bool sendFrame(size_t index, uint16_t cmd, std::string_view text);

    /// Closes every client connection, as a service that stops and starts again would.
    void dropClients();

private:
    struct Client {
        int fd = -1;
        FrameReassembler input { 64 * 1024 * 1024 };
        std::vector<Bytes> frames;
        bool closedByPeer = false;
    };

    void run();
    void readFrom(size_t index);

    int m_listenFd = -1;
    int m_wakeFd = -1;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::vector<Client> m_clients;
    Script m_script;
    bool m_stop = false;
    std::thread m_thread;
};

/// The exact bytes of a frame: header (magic, type 0, `cmd`, `len`) and data.
Bytes frameBytes(uint16_t cmd, std::string_view data = {});

/// Waits for `condition`, running the event loop of this thread meanwhile; false at the deadline.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000);

} // namespace vexa::test
