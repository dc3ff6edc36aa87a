// Stands in for the C library's setsockopt in the test program, so that a test can make the one
// option a connection sets after it connected fail: a failure the kernel gives only rarely.
#include "no_delay_failure.h"

#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <utility>

namespace vexa::test {

namespace {

std::mutex armedLock;
std::function<void()> armed; // set while the next TCP_NODELAY is to fail

} // namespace

void failNextNoDelay(std::function<void()> meanwhile)
{
    std::lock_guard guard(armedLock);
    armed = meanwhile ? std::move(meanwhile) : [] {};
}

} // namespace vexa::test

extern "C" int setsockopt(int fd, int level, int name, const void* value, socklen_t length) noexcept
{
    using SetSocketOption = int (*)(int, int, int, const void*, socklen_t);
    static const auto real = reinterpret_cast<SetSocketOption>(dlsym(RTLD_NEXT, "setsockopt"));
    if (level == IPPROTO_TCP && name == TCP_NODELAY) {
        std::function<void()> meanwhile;
        {
            std::lock_guard guard(vexa::test::armedLock);
            meanwhile = std::exchange(vexa::test::armed, nullptr);
        }
        if (meanwhile) {
            meanwhile();
            errno = ENOPROTOOPT;
            return -1;
        }
    }
    return real(fd, level, name, value, length);
}
