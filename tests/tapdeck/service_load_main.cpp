// tapdeck_load: hostile and broken local clients of the keyboard service, for the fault tests and
// benchmarks. It runs until its standard input closes.
//
//   tapdeck_load strangers PORT COUNT
//       As the user nobody (it must be started as root): opens COUNT connections as fast as the
//       kernel takes them, closes them, and again, on and on.
//   tapdeck_load same-user PORT NONREADERS IDLE
//       NONREADERS connections that ask for statistics until they can send no more and never read
//       an answer, and IDLE connections that send nothing; whichever the service closes is opened
//       again (a batch every 100 ms), so the load stays.
//
// It prints "ready" once the load is underway. Exit codes: 0 after standard input closed, 2 for
// wrong arguments, 77 when it cannot become nobody.

#include "core/device/service_frame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotBecomeNobody = 77;

int connectTo(uint16_t port, bool nonBlocking)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    if (nonBlocking)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

/// True once standard input has closed (or has anything to say).
bool told()
{
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    return poll(&input, 1, 0) > 0;
}

void announce()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

int strangers(uint16_t port, int count)
{
    if (geteuid() != 0)
        return kCannotBecomeNobody;
    // Room for every connection of a round, then nobody.
    const rlimit files { static_cast<rlim_t>(count) + 64, static_cast<rlim_t>(count) + 64 };
    if (setrlimit(RLIMIT_NOFILE, &files) != 0 || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0
        || setuid(kNobody) != 0)
        return kCannotBecomeNobody;
    std::vector<int> open;
    open.reserve(static_cast<size_t>(count));
    bool announced = false;
    for (;;) {
        for (int i = 0; i < count; ++i) {
            const int fd = connectTo(port, false);
            if (fd >= 0)
                open.push_back(fd);
            if (i % 256 == 0 && told())
                return 0;
        }
        if (!announced) {
            announce();
            announced = true;
        }
        for (const int fd : open)
            close(fd);
        open.clear();
    }
}

/// A statistics request, many times over: what a non-reader keeps sending.
std::vector<uint8_t> requests()
{
    const std::vector<uint8_t> one
        = vexa::encodeFrame(vexa::kCmdStat, std::string_view("{\"command\": \"get_history_stat\"}"));
    std::vector<uint8_t> many;
    for (int i = 0; i < 64; ++i)
        many.insert(many.end(), one.begin(), one.end());
    return many;
}

int sameUser(uint16_t port, int nonReaders, int idle)
{
    const std::vector<uint8_t> asking = requests();
    struct Client {
        int fd = -1;
        bool reads = false; // idle ones send nothing; the others send and never read
    };
    std::vector<Client> clients(static_cast<size_t>(nonReaders + idle));
    for (size_t i = 0; i < clients.size(); ++i)
        clients[i].reads = static_cast<int>(i) < nonReaders;
    bool announced = false;
    for (;;) {
        for (Client& client : clients) {
            if (client.fd < 0)
                client.fd = connectTo(port, true);
            if (client.fd < 0 || !client.reads)
                continue;
            // Send until the service stops taking them.
            while (send(client.fd, asking.data(), asking.size(), MSG_NOSIGNAL) > 0) { }
        }
        if (!announced) {
            announce();
            announced = true;
        }
        // Closed by the service: open again in the next batch, 100 ms on.
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        if (poll(&input, 1, 100) != 0)
            return 0;
        std::vector<pollfd> watched;
        for (const Client& client : clients)
            watched.push_back({ client.fd, POLLRDHUP, 0 });
        poll(watched.data(), watched.size(), 0);
        for (size_t i = 0; i < clients.size(); ++i) {
            if (clients[i].fd >= 0 && (watched[i].revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                close(clients[i].fd);
                clients[i].fd = -1;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    auto number = [](const std::string& text) { return std::atoi(text.c_str()); };
    if (arguments.size() == 3 && arguments[0] == "strangers")
        return strangers(static_cast<uint16_t>(number(arguments[1])), number(arguments[2]));
    if (arguments.size() == 4 && arguments[0] == "same-user")
        return sameUser(static_cast<uint16_t>(number(arguments[1])), number(arguments[2]), number(arguments[3]));
    std::fprintf(stderr, "usage: tapdeck_load strangers PORT COUNT | same-user PORT NONREADERS IDLE\n");
    return 2;
}
