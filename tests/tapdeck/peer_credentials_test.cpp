// The owner of a loopback connection's far end, asked of the kernel for real connections.
#include "peer_credentials.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa {
namespace {

/// A listening loopback socket on a free port.
class Listener {
public:
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_fd, 8) == 0
            && getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_fd); }
    uint16_t port() const { return m_port; }
    int accept() const { return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

/// A connection to 127.0.0.1:`port`, from an IPv4 socket or from an IPv6 one (the address then
/// mapped, ::ffff:127.0.0.1); -1 when it fails.
int connectTo(uint16_t port, int family)
{
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int result = -1;
    if (family == AF_INET) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in6 address {};
        address.sin6_family = AF_INET6;
        inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
        address.sin6_port = htons(port);
        result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (result != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class PeerCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(owners.open(error)) << error;
    }

    Listener listener;
    PeerCredentials owners;
};

TEST_F(PeerCredentialsTest, OwnConnectionBelongsToUsFromEitherFamily)
{
    for (const int family : { AF_INET, AF_INET6 }) {
        SCOPED_TRACE(family);
        const int client = connectTo(listener.port(), family);
        ASSERT_GE(client, 0);
        const int accepted = listener.accept();
        ASSERT_GE(accepted, 0);
        EXPECT_EQ(owners.peerUid(accepted), geteuid());
        close(accepted);
        close(client);
    }
}

// A peer that closed its socket before it was looked at has no owner left; the kernel keeps
// such sockets as root's, which must not pass for a root service's own.
TEST_F(PeerCredentialsTest, ClosedPeerHasNoOwner)
{
    const int client = connectTo(listener.port(), AF_INET);
    ASSERT_GE(client, 0);
    const int accepted = listener.accept();
    ASSERT_GE(accepted, 0);
    close(client);
    EXPECT_EQ(owners.peerUid(accepted), std::nullopt);
    close(accepted);
    EXPECT_EQ(owners.peerUid(-1), std::nullopt) << "no socket at all";
}

// Needs root to connect as another user; skipped otherwise.
TEST_F(PeerCredentialsTest, ConnectionOfAnotherUserIsHis)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    int done[2];
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    const uint16_t port = listener.port();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a test process.
        if (setgroups(0, nullptr) != 0 || setgid(test::kUnprivilegedId) != 0 || setuid(test::kUnprivilegedId) != 0)
            _exit(2);
        const int fd = connectTo(port, AF_INET);
        char byte;
        close(done[1]);
        [[maybe_unused]] const ssize_t got = read(done[0], &byte, 1); // held until the test has looked
        _exit(fd >= 0 ? 0 : 1);
    }
    close(done[0]);
    const int accepted = listener.accept();
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(owners.peerUid(accepted), uid_t(test::kUnprivilegedId));
    close(done[1]);
    close(accepted);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace vexa
