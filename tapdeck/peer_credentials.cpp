#include "peer_credentials.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vexa {

namespace {

// The kernel answers within the request's own send; this only bounds a kernel that does not.
constexpr suseconds_t kAnswerWaitUs = 100 * 1000;
// Answers to earlier questions that may still be queued are read past, up to this many reads.
constexpr int kMaxReads = 4;

struct Request {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

/// The socket's address and port as the diagnostics want them (network order), and its family.
bool endpointOf(const sockaddr_storage& storage, sa_family_t& family, __be16& port, __be32 (&address)[4])
{
    std::memset(address, 0, sizeof address);
    if (storage.ss_family == AF_INET) {
        sockaddr_in in;
        std::memcpy(&in, &storage, sizeof in);
        family = AF_INET;
        port = in.sin_port;
        std::memcpy(address, &in.sin_addr, sizeof in.sin_addr);
        return true;
    }
    if (storage.ss_family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, &storage, sizeof in6);
        family = AF_INET6;
        port = in6.sin6_port;
        std::memcpy(address, &in6.sin6_addr, sizeof in6.sin6_addr);
        return true;
    }
    return false;
}

} // namespace

bool PeerCredentials::open(std::string& error)
{
    m_diagnostics.reset(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!m_diagnostics.isValid()) {
        error
            = std::string("cannot ask the kernel who owns a connection (socket diagnostics): ") + std::strerror(errno);
        return false;
    }
    const timeval wait { 0, kAnswerWaitUs };
    setsockopt(m_diagnostics.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return true;
}

std::optional<uid_t> PeerCredentials::peerUid(int fd)
{
    sockaddr_storage own {};
    sockaddr_storage peer {};
    socklen_t ownSize = sizeof own;
    socklen_t peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0
        || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        return std::nullopt;
    return peerUid(own, peer);
}

std::optional<uid_t> PeerCredentials::peerUid(const sockaddr_storage& own, const sockaddr_storage& peer)
{
    if (!m_diagnostics.isValid())
        return std::nullopt;

    // The peer's socket has the peer's end as its source and ours as its destination.
    Request request {};
    sa_family_t peerFamily = 0;
    sa_family_t ownFamily = 0;
    if (!endpointOf(peer, peerFamily, request.body.id.idiag_sport, request.body.id.idiag_src)
        || !endpointOf(own, ownFamily, request.body.id.idiag_dport, request.body.id.idiag_dst)
        || ownFamily != peerFamily)
        return std::nullopt;
    request.body.sdiag_family = static_cast<uint8_t>(peerFamily);
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST; // one socket, looked up by its addresses
    request.header.nlmsg_seq = ++m_sequence;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do
        sent = sendto(
            m_diagnostics.get(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
    while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof request))
        return std::nullopt;

    std::array<char, 8192> buffer;
    for (int read = 0; read < kMaxReads; ++read) {
        const ssize_t got = recv(m_diagnostics.get(), buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        const size_t size = static_cast<size_t>(got);
        for (size_t offset = 0; offset + sizeof(nlmsghdr) <= size;) {
            nlmsghdr header;
            std::memcpy(&header, buffer.data() + offset, sizeof header);
            if (header.nlmsg_len < sizeof header || offset + header.nlmsg_len > size)
                break;
            const size_t dataOffset = offset + NLMSG_ALIGN(sizeof header);
            const size_t end = offset + header.nlmsg_len;
            offset += NLMSG_ALIGN(header.nlmsg_len);
            if (header.nlmsg_seq != request.header.nlmsg_seq)
                continue; // a late answer to an earlier question
            if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY || dataOffset + sizeof(inet_diag_msg) > end)
                return std::nullopt; // NLMSG_ERROR: no such socket
            inet_diag_msg found;
            std::memcpy(&found, buffer.data() + dataOffset, sizeof found);
            // A socket closed by its program (waiting out its last packets) has no inode and is
            // reported as root's: it has no owner left to trust.
            if (found.idiag_inode == 0 || found.id.idiag_sport != request.body.id.idiag_sport
                || found.id.idiag_dport != request.body.id.idiag_dport)
                return std::nullopt;
            return static_cast<uid_t>(found.idiag_uid);
        }
    }
    return std::nullopt;
}

} // namespace vexa
