#include "peer_credentials.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa {
namespace {

TcpEndpoint v4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    TcpEndpoint endpoint;
    endpoint.address[10] = 0xFF;
    endpoint.address[11] = 0xFF;
    endpoint.address[12] = a;
    endpoint.address[13] = b;
    endpoint.address[14] = c;
    endpoint.address[15] = d;
    endpoint.port = port;
    return endpoint;
}

// Lines as the kernel writes them on a little-endian machine.
constexpr const char* kTcp
    = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:9C47 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1 0 100 0 0 10 0\n"
      "   1: 0100007F:9C47 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 2 1 0 20 4 30 10 -1\n"
      "   2: 0100007F:D431 0100007F:9C47 01 00000000:00000000 00:00000000 00000000  1000        0 3 1 0 20 4 30 10 "
      "-1\n";

constexpr const char* kTcp6
    = "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
      "tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0000000000000000FFFF00000100007F:E001 0000000000000000FFFF00000100007F:9C47 01 00000000:00000000 "
      "00:00000000 00000000   65534        0 4 1 0 20 4 30 10 -1\n";

TEST(PeerCredentials, FindsTheOwnerOfTheMatchingSocket)
{
    const TcpEndpoint service = v4(127, 0, 0, 1, 0x9C47);
    EXPECT_EQ(FindSocketOwner(kTcp, v4(127, 0, 0, 1, 0xD431), service), uid_t(1000));
    // The service's own end of the connection is not the peer.
    EXPECT_EQ(FindSocketOwner(kTcp, service, v4(127, 0, 0, 1, 0xD431)), uid_t(0));
    EXPECT_EQ(FindSocketOwner(kTcp, v4(127, 0, 0, 1, 0xD432), service), std::nullopt);
    EXPECT_EQ(FindSocketOwner(kTcp, v4(127, 0, 0, 2, 0xD431), service), std::nullopt);
    // An IPv6 socket connected to the IPv4 service shows a mapped address.
    EXPECT_EQ(FindSocketOwner(kTcp6, v4(127, 0, 0, 1, 0xE001), service), uid_t(65534));
}

TEST(PeerCredentials, IgnoresMalformedLines)
{
    const TcpEndpoint service = v4(127, 0, 0, 1, 0x9C47);
    for (const char* text : { "", "header only", "h\n   2: 0100007F:D431 0100007F:9C47 01 0:0 00:0 0 x\n",
             "h\n   2: 0100007G:D431 0100007F:9C47 01 0:0 00:0 0 5\n", "h\n   2: 0100007F:D431 0100007F:9C47\n" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FindSocketOwner(text, v4(127, 0, 0, 1, 0xD431), service), std::nullopt);
    }
}

TEST(PeerCredentials, OwnLoopbackConnectionBelongsToUs)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(PeerUid(accepted), geteuid());
    close(accepted);
    close(client);
    close(listener);
}

} // namespace
} // namespace vexa
