#pragma once

#include <functional>

namespace vexa::test {

/// Makes the next attempt of this process to set TCP_NODELAY on a socket fail, after running
/// `meanwhile` on the thread that makes the attempt. Every other socket option is set as usual.
void failNextNoDelay(std::function<void()> meanwhile);

} // namespace vexa::test
