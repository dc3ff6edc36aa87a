#include "peer_credentials.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>

namespace vexa {

namespace {

std::optional<uint32_t> parseHex32(std::string_view text)
{
    if (text.size() != 8)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

// The kernel prints each 32-bit word of the address as the number the word's bytes make in
// host order, and the port as a host-order number: "0100007F:1F90" is 127.0.0.1:8080 here.
std::optional<TcpEndpoint> parseEndpoint(std::string_view text)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.size() - colon - 1 != 4)
        return std::nullopt;
    const std::string_view address = text.substr(0, colon);
    const std::optional<uint32_t> port = parseHex32("0000" + std::string(text.substr(colon + 1)));
    if (!port)
        return std::nullopt;
    TcpEndpoint endpoint;
    endpoint.port = static_cast<uint16_t>(*port);
    if (address.size() == 8) {
        const std::optional<uint32_t> word = parseHex32(address);
        if (!word)
            return std::nullopt;
        endpoint.address[10] = 0xFF;
        endpoint.address[11] = 0xFF;
        std::memcpy(endpoint.address.data() + 12, &*word, 4);
        return endpoint;
    }
    if (address.size() == 32) {
        for (size_t i = 0; i < 4; ++i) {
            const std::optional<uint32_t> word = parseHex32(address.substr(8 * i, 8));
            if (!word)
                return std::nullopt;
            std::memcpy(endpoint.address.data() + 4 * i, &*word, 4);
        }
        return endpoint;
    }
    return std::nullopt;
}

std::optional<TcpEndpoint> endpointOf(const sockaddr_storage& storage)
{
    TcpEndpoint endpoint;
    if (storage.ss_family == AF_INET) {
        sockaddr_in in;
        std::memcpy(&in, &storage, sizeof in);
        endpoint.address[10] = 0xFF;
        endpoint.address[11] = 0xFF;
        std::memcpy(endpoint.address.data() + 12, &in.sin_addr, 4);
        endpoint.port = ntohs(in.sin_port);
        return endpoint;
    }
    if (storage.ss_family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, &storage, sizeof in6);
        std::memcpy(endpoint.address.data(), &in6.sin6_addr, 16);
        endpoint.port = ntohs(in6.sin6_port);
        return endpoint;
    }
    return std::nullopt;
}

std::string readWhole(const char* path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::optional<uid_t> FindSocketOwner(std::string_view procNetText, const TcpEndpoint& local, const TcpEndpoint& remote)
{
    size_t lineStart = procNetText.find('\n'); // the first line names the columns
    while (lineStart != std::string_view::npos && lineStart < procNetText.size()) {
        ++lineStart;
        const size_t lineEnd = std::min(procNetText.find('\n', lineStart), procNetText.size());
        std::istringstream fields(std::string(procNetText.substr(lineStart, lineEnd - lineStart)));
        std::string slot, localText, remoteText, state, queues, timer, retransmits, uid;
        if (fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> uid) {
            const std::optional<TcpEndpoint> lineLocal = parseEndpoint(localText);
            const std::optional<TcpEndpoint> lineRemote = parseEndpoint(remoteText);
            if (lineLocal && lineRemote && *lineLocal == local && *lineRemote == remote) {
                char* end = nullptr;
                const unsigned long value = std::strtoul(uid.c_str(), &end, 10);
                if (end && *end == '\0' && !uid.empty())
                    return static_cast<uid_t>(value);
            }
        }
        lineStart = lineEnd;
    }
    return std::nullopt;
}

std::optional<uid_t> PeerUid(int fd)
{
    sockaddr_storage own {};
    sockaddr_storage peer {};
    socklen_t ownSize = sizeof own;
    socklen_t peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0
        || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        return std::nullopt;
    const std::optional<TcpEndpoint> ownEnd = endpointOf(own);
    const std::optional<TcpEndpoint> peerEnd = endpointOf(peer);
    if (!ownEnd || !peerEnd)
        return std::nullopt;
    // The peer's socket has the peer's end as its own and ours as its far end.
    for (const char* path : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        if (std::optional<uid_t> uid = FindSocketOwner(readWhole(path), *peerEnd, *ownEnd))
            return uid;
    }
    return std::nullopt;
}

} // namespace vexa
