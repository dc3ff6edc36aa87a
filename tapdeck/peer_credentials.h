#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace vexa {

/// One end of a TCP connection in IPv6 form (IPv4 addresses as ::ffff:a.b.c.d) and host-order port.
struct TcpEndpoint {
    std::array<uint8_t, 16> address {};
    uint16_t port = 0;
    bool operator==(const TcpEndpoint&) const = default;
};

/// Finds, in the text of /proc/net/tcp or /proc/net/tcp6, the socket whose own end is `local`
/// and whose far end is `remote`, and returns the uid that owns it.
std::optional<uid_t> FindSocketOwner(std::string_view procNetText, const TcpEndpoint& local, const TcpEndpoint& remote);

/// The uid owning the other end of the connected loopback socket `fd`, read from /proc/net/tcp
/// and /proc/net/tcp6; nothing when it cannot be found (then the peer is not trusted).
std::optional<uid_t> PeerUid(int fd);

} // namespace vexa
