#pragma once

#include "core/file_descriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>

namespace vexa {

/// Tells who owns the far end of a loopback TCP connection, by asking the kernel's socket
/// diagnostics (NETLINK_SOCK_DIAG) for that one socket by its addresses. Each question costs
/// the same however many sockets the machine has, so a storm of connections costs the service
/// little per connection.
class PeerCredentials {
public:
    /// Opens the diagnostics socket; false with `error` when the kernel offers none.
    bool open(std::string& error);

    /// The uid owning the other end of the connected socket `fd`. Nothing when the kernel knows
    /// no such socket, or no longer one with an owner (the peer closed it already): such a peer
    /// is not trusted.
    std::optional<uid_t> peerUid(int fd);
    /// The same for a connection between `own` and `peer` (as accept and getsockname give them),
    /// without asking the socket itself.
    std::optional<uid_t> peerUid(const sockaddr_storage& own, const sockaddr_storage& peer);

private:
    FileDescriptor m_diagnostics;
    uint32_t m_sequence = 0;
};

} // namespace vexa
