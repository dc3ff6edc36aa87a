#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::test {

/// The id of a process that has run and ended (and been waited for), for what must tell a
/// process that no longer runs from one that does.
inline pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace vexa::test
