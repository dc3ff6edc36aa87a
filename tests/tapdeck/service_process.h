#pragma once

#include "core/device/frame_reassembler.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vexa::test {

/// Milliseconds of the steady clock.
int64_t nowMs();

/// How long a test waits for anything the service should do at once; generous, because the
/// tests run under sanitizers on a loaded machine.
constexpr int64_t kWaitMs = 20000;

/// A private runtime folder, removed with everything in it at the end.
class TemporaryRuntime {
public:
    TemporaryRuntime();
    ~TemporaryRuntime();
    const std::string& folder() const { return m_folder; }
    std::string stateFilePath() const { return m_folder + "/VexaTapdeck/service-state"; }
    /// Where the services started with this folder write their standard error.
    std::string logPath() const { return m_folder + "/service.log"; }

private:
    std::string m_folder;
};

/// A run of vexa-tapdeck-service with the given arguments and XDG_RUNTIME_DIR; standard output
/// is collected, standard error goes to a file in the runtime folder.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult runService(const std::string& runtime, const std::vector<std::string>& arguments);

/// The service run in the foreground as a child of the test; `extraEnvironment` holds
/// "NAME=value" entries added to the test's own.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::string& runtime, std::vector<std::string> extraArguments = {},
        const std::vector<std::string>& extraEnvironment = {});
    /// A command that ends by executing the service in its own place (a launcher), so that
    /// pid() is the service's.
    struct Command {
        std::vector<std::string> words;
    };
    ServiceProcess(const std::string& runtime, const Command& command);
    ~ServiceProcess();

    /// Waits until the state file names a port; false when the deadline passes.
    bool waitUntilReady();
    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    /// The most memory the service has held resident so far, in KiB (VmHWM); -1 when unknown.
    int64_t peakResidentKb() const;

    /// Sends a signal and waits for the exit; the exit code, or -1 when the deadline passes.
    int stop(int signal);

private:
    std::string m_runtime;
    pid_t m_pid = -1;
    int m_port = 0;
};

/// A datagram socket in the runtime folder that stands in for systemd's notification socket
/// (the service finds it in NOTIFY_SOCKET).
class NotificationSocket {
public:
    explicit NotificationSocket(const std::string& runtime);
    ~NotificationSocket();
    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }
    /// The next message; nothing when none comes before the deadline.
    std::optional<std::string> receive(int64_t waitMs = kWaitMs);

private:
    std::string m_path;
    int m_fd = -1;
};

/// A client connection with blocking sends and deadline-bound receives.
class ServiceClient {
public:
    ServiceClient() = default;
    /// Connects to the service; a `receiveBuffer` above 0 fixes the socket's receive buffer
    /// (the kernel otherwise lets it grow to many megabytes).
    explicit ServiceClient(int port, int receiveBuffer = 0);
    ~ServiceClient();
    ServiceClient(ServiceClient&& other) noexcept;

    bool isOpen() const { return m_fd >= 0; }
    bool sendBytes(std::span<const uint8_t> bytes);
    bool sendFrame(uint16_t cmd, std::string_view text);
    bool sendFrame(uint16_t cmd, std::span<const uint8_t> data);

    /// The next whole frame, or nothing when the deadline passes or the service closes.
    std::optional<FrameReassembler::Frame> receiveFrame(int64_t waitMs = kWaitMs);
    /// Sends a request and returns the answer's text; fails the test when the answer has
    /// another `cmd` or is empty.
    std::string request(uint16_t cmd, std::string_view text);
    std::string request(uint16_t cmd, std::span<const uint8_t> data);

    /// Reads at most `maxBytes` once they are there, as a slow reader does; the count read, or
    /// nothing when the connection closed or the deadline passed.
    std::optional<size_t> receiveSome(size_t maxBytes, int64_t waitMs = kWaitMs);
    /// True once something can be read (an answer, or the close), without reading it.
    bool waitUntilReadable(int64_t waitMs = kWaitMs);
    /// True when the service closes the connection before the deadline (data still arriving
    /// before the close is read and thrown away).
    bool waitForClose(int64_t waitMs = kWaitMs);
    /// Ends this side's sending (shutdown SHUT_WR); the connection still reads.
    void finishSending();
    /// Every byte the service sends until it closes the connection; nothing when the deadline
    /// passes first.
    std::optional<std::vector<uint8_t>> receiveUntilClosed(int64_t waitMs = kWaitMs);
    void close();

private:
    int m_fd = -1;
    FrameReassembler m_input { 64 * 1024 * 1024 };
};

std::string textOf(const FrameReassembler::Frame& frame);

/// A key-filter payload of `keys` macro keys (positions 0 on, virtual keys 'A' to 'Z' round)
/// with `steps` steps each; kKeyCount keys of kKeyInfoSteps steps make the largest the service
/// takes, whose status answer is about 1 MB.
std::vector<uint8_t> keyFilterPayload(int keys, int steps);

} // namespace vexa::test
