#include "service_process.h"

#include "core/device/key_filter_payload.h"
#include "service_state_file.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::test {

namespace {

/// Runs `command` (its first word the program) with the runtime folder as XDG_RUNTIME_DIR and
/// `extraEnvironment` ("NAME=value") added to the test's own environment.
pid_t spawn(const std::string& runtime, const std::vector<std::string>& command, int outputFd,
    const std::vector<std::string>& extraEnvironment = {})
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    // The service's own config file is looked for here, never in the user's folder.
    environment.push_back("XDG_CONFIG_HOME=" + runtime);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string logPath = runtime + "/service.log";

    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0)
            dup2(log, STDERR_FILENO);
        if (outputFd >= 0)
            dup2(outputFd, STDOUT_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

/// waitpid with a deadline; the exit code, 128 + signal, or -1 when the child is still running.
int waitForExit(pid_t pid, int64_t waitMs)
{
    const int64_t deadline = nowMs() + waitMs;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (nowMs() > deadline)
            return -1;
        // No event to wait on for a child's exit without a signal handler; poll in short steps.
        poll(nullptr, 0, 5);
    }
}

} // namespace

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TemporaryRuntime::TemporaryRuntime()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tapdeck-test-XXXXXX").string();
    m_folder = mkdtemp(pattern.data());
}

TemporaryRuntime::~TemporaryRuntime()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

NotificationSocket::NotificationSocket(const std::string& runtime)
    : m_path(runtime + "/notify")
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (m_path.size() >= sizeof address.sun_path)
        return;
    m_path.copy(address.sun_path, m_path.size());
    m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

NotificationSocket::~NotificationSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::string> NotificationSocket::receive(int64_t waitMs)
{
    pollfd wait { m_fd, POLLIN, 0 };
    if (m_fd < 0 || poll(&wait, 1, static_cast<int>(waitMs)) != 1)
        return std::nullopt;
    char message[256];
    const ssize_t got = recv(m_fd, message, sizeof message, 0);
    if (got <= 0)
        return std::nullopt;
    return std::string(message, static_cast<size_t>(got));
}

CommandResult runService(const std::string& runtime, const std::vector<std::string>& arguments)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    std::vector<std::string> command { VEXA_TAPDECK_SERVICE };
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = spawn(runtime, command, output[1]);
    ::close(output[1]);
    CommandResult result;
    char buffer[65536];
    const int64_t deadline = nowMs() + kWaitMs;
    for (;;) {
        pollfd wait { output[0], POLLIN, 0 };
        const int64_t left = deadline - nowMs();
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0)
            break;
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    ::close(output[0]);
    result.exitCode = waitForExit(pid, std::max<int64_t>(0, deadline - nowMs()));
    if (result.exitCode < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return result;
}

ServiceProcess::ServiceProcess(const std::string& runtime, std::vector<std::string> extraArguments,
    const std::vector<std::string>& extraEnvironment)
    : m_runtime(runtime)
{
    std::vector<std::string> command { VEXA_TAPDECK_SERVICE, "--foreground" };
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    m_pid = spawn(runtime, command, -1, extraEnvironment);
}

ServiceProcess::ServiceProcess(const std::string& runtime, const Command& command)
    : m_runtime(runtime)
{
    m_pid = spawn(runtime, command.words, -1);
}

int64_t ServiceProcess::peakResidentKb() const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

ServiceProcess::~ServiceProcess()
{
    if (m_pid > 0)
        stop(SIGKILL);
}

bool ServiceProcess::waitUntilReady()
{
    const std::string path = m_runtime + "/VexaTapdeck/service-state";
    const int64_t deadline = nowMs() + kWaitMs;
    while (nowMs() < deadline) {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        if (const std::optional<int> port = parseServicePort(text.str())) {
            m_port = *port;
            return true;
        }
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        // The service writes the file once; nothing to wait on but the file itself.
        poll(nullptr, 0, 5);
    }
    return false;
}

int ServiceProcess::stop(int signal)
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, signal);
    const int code = waitForExit(m_pid, kWaitMs);
    if (code >= 0)
        m_pid = -1;
    return code;
}

ServiceClient::ServiceClient(int port, int receiveBuffer)
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    const int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

ServiceClient::~ServiceClient()
{
    close();
}

ServiceClient::ServiceClient(ServiceClient&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_input(std::move(other.m_input))
{
}

void ServiceClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ServiceClient::sendBytes(std::span<const uint8_t> bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ServiceClient::sendFrame(uint16_t cmd, std::string_view text)
{
    return sendBytes(encodeFrame(cmd, text));
}

bool ServiceClient::sendFrame(uint16_t cmd, std::span<const uint8_t> data)
{
    return sendBytes(encodeFrame(cmd, data));
}

std::optional<FrameReassembler::Frame> ServiceClient::receiveFrame(int64_t waitMs)
{
    const int64_t deadline = nowMs() + waitMs;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        FrameReassembler::Frame frame;
        const FrameReassembler::Status status = m_input.next(frame);
        if (status == FrameReassembler::Status::Frame)
            return frame;
        if (status != FrameReassembler::Status::NeedMore)
            return std::nullopt;
        pollfd wait { m_fd, POLLIN, 0 };
        const int64_t left = deadline - nowMs();
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0)
            return std::nullopt;
        const ssize_t got = recv(m_fd, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return std::nullopt;
        m_input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    }
}

std::string ServiceClient::request(uint16_t cmd, std::string_view text)
{
    return request(cmd, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ServiceClient::request(uint16_t cmd, std::span<const uint8_t> data)
{
    EXPECT_TRUE(sendFrame(cmd, data));
    const std::optional<FrameReassembler::Frame> answer = receiveFrame();
    if (!answer) {
        ADD_FAILURE() << "no answer to cmd " << cmd;
        return {};
    }
    EXPECT_EQ(answer->header.cmd, cmd);
    EXPECT_EQ(answer->header.magic, kFrameMagic);
    EXPECT_FALSE(answer->data.empty()) << "every answer carries at least one byte";
    return textOf(*answer);
}

std::optional<size_t> ServiceClient::receiveSome(size_t maxBytes, int64_t waitMs)
{
    if (!waitUntilReadable(waitMs))
        return std::nullopt;
    std::vector<uint8_t> buffer(maxBytes);
    const ssize_t got = recv(m_fd, buffer.data(), buffer.size(), 0);
    if (got <= 0)
        return std::nullopt;
    m_input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    return static_cast<size_t>(got);
}

bool ServiceClient::waitUntilReadable(int64_t waitMs)
{
    pollfd wait { m_fd, POLLIN, 0 };
    return poll(&wait, 1, static_cast<int>(waitMs)) == 1;
}

bool ServiceClient::waitForClose(int64_t waitMs)
{
    const int64_t deadline = nowMs() + waitMs;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        pollfd wait { m_fd, POLLIN, 0 };
        const int64_t left = deadline - nowMs();
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t got = recv(m_fd, buffer.data(), buffer.size(), 0);
        if (got == 0 || (got < 0 && errno == ECONNRESET))
            return true;
        if (got < 0 && errno != EINTR)
            return false;
    }
}

void ServiceClient::finishSending()
{
    shutdown(m_fd, SHUT_WR);
}

std::optional<std::vector<uint8_t>> ServiceClient::receiveUntilClosed(int64_t waitMs)
{
    const int64_t deadline = nowMs() + waitMs;
    std::vector<uint8_t> received;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        pollfd wait { m_fd, POLLIN, 0 };
        const int64_t left = deadline - nowMs();
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0)
            return std::nullopt;
        const ssize_t got = recv(m_fd, buffer.data(), buffer.size(), 0);
        if (got == 0)
            return received;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt; // reset: the service did not close in order
        received.insert(received.end(), buffer.begin(), buffer.begin() + got);
    }
}

std::string textOf(const FrameReassembler::Frame& frame)
{
    return std::string(frame.data.begin(), frame.data.end());
}

std::vector<uint8_t> keyFilterPayload(int keys, int steps)
{
    std::vector<MacroKeyRecord> records;
    for (int position = 0; position < keys; ++position) {
        MacroKeyRecord key { position, static_cast<uint16_t>(0x41 + position % 26), {} };
        for (int step = 0; step < steps; ++step)
            key.steps.push_back({ static_cast<uint32_t>(1 + step % 5), static_cast<uint32_t>(step) });
        records.push_back(std::move(key));
    }
    return encodeKeyFilterPayload(records);
}

} // namespace vexa::test
