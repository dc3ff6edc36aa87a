#include "control_client.h"

#include "core/config/data_folders.h"
#include "core/device/frame_reassembler.h"
#include "core/file_descriptor.h"
#include "request_handler.h"
#include "service_state_file.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa {

namespace {

constexpr int kReplyTimeoutMs = 10000;
constexpr uint32_t kMaxReply = 16 * 1024 * 1024;

int failure(const std::string& text)
{
    std::fprintf(stderr, "vexa-tapdeck-service: %s\n", text.c_str());
    return 1;
}

std::string requestText(const ServiceOptions& options)
{
    nlohmann::ordered_json request;
    switch (options.action) {
    case ServiceOptions::Action::Plug:
        request["control"] = "plug";
        break;
    case ServiceOptions::Action::Unplug:
        request["control"] = "unplug";
        break;
    case ServiceOptions::Action::Strike:
        request["control"] = "strike";
        request["vk"] = options.strikeKey;
        request["count"] = options.strikeCount;
        break;
    default:
        request["control"] = "status";
        break;
    }
    return request.dump();
}

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

int runControlCommand(const ServiceOptions& options)
{
    std::ifstream file(serviceStateFilePath());
    std::ostringstream text;
    text << file.rdbuf();
    const std::optional<int> port = file ? parseServicePort(text.str()) : std::nullopt;
    if (!port)
        return failure("the service is not running (no state file at " + serviceStateFilePath() + ")");

    const FileDescriptor connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(*port));
    if (!connection.isValid() || connect(connection.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return failure("cannot reach the service at port " + std::to_string(*port) + ": " + std::strerror(errno));
    const std::vector<uint8_t> frame = encodeFrame(kCmdControl, requestText(options));
    size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = send(connection.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR)
            return failure("the service closed the connection");
        if (n > 0)
            sent += static_cast<size_t>(n);
    }

    FrameReassembler input(kMaxReply);
    FrameReassembler::Frame reply;
    const int64_t deadline = nowMs() + kReplyTimeoutMs;
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        const FrameReassembler::Status status = input.next(reply);
        if (status == FrameReassembler::Status::Frame && reply.header.cmd == kCmdControl)
            break;
        if (status == FrameReassembler::Status::BadMagic || status == FrameReassembler::Status::TooLong)
            return failure("the service answered with a broken frame");
        if (status == FrameReassembler::Status::Frame)
            continue; // not the answer to our request
        pollfd wait { connection.get(), POLLIN, 0 };
        const int64_t left = deadline - nowMs();
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0)
            return failure("no answer from the service");
        const ssize_t got = recv(connection.get(), buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return failure("the service closed the connection");
        input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    }

    const std::string answer(reply.data.begin(), reply.data.end());
    if (options.action == ServiceOptions::Action::Status) {
        std::printf("%s\n", answer.c_str());
        return 0;
    }
    const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
    if (parsed.is_object() && parsed.value("status", "") == "ok")
        return 0;
    const std::string message = parsed.is_object() ? parsed.value("message", answer) : answer;
    return failure(message);
}

} // namespace vexa
