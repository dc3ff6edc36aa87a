#pragma once

// A plain blocking client of the keyboard service over loopback, for the benchmarks.

#include "core/device/frame_reassembler.h"

#include <arpa/inet.h>
#include <array>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <span>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vexa::bench {

/// A connection to 127.0.0.1:`port` with TCP_NODELAY; -1 when it fails.
inline int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

inline bool sendAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

/// Blocks for the next whole frame; false when the connection ends.
inline bool receiveFrame(int fd, vexa::FrameReassembler& input, vexa::FrameReassembler::Frame& frame)
{
    std::array<uint8_t, 65536> buffer;
    for (;;) {
        const vexa::FrameReassembler::Status status = input.next(frame);
        if (status == vexa::FrameReassembler::Status::Frame)
            return true;
        if (status != vexa::FrameReassembler::Status::NeedMore)
            return false;
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return false;
        input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    }
}

} // namespace vexa::bench
