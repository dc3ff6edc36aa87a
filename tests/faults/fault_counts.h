#pragma once

// What every fault test shares, with or without Qt: the reduced and full counts, and whether a
// sanitizer slows the build down.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vexa::test {

/// The long fault runs take a reduced count by default (what ./test.sh runs) and their full count
/// when VEXA_FAULT_FULL=1 is set. The test's output says which of the two runs, so that a
/// passing reduced run is not taken for a full one.
inline int faultCount(const char* what, int reduced, int full)
{
    const char* value = std::getenv("VEXA_FAULT_FULL");
    const bool isFull = value && std::string(value) == "1";
    if (isFull)
        std::printf("[ count    ] %d %s: the full count\n", full, what);
    else
        std::printf("[ count    ] %d %s: reduced (VEXA_FAULT_FULL=1 runs %d)\n", reduced, what, full);
    std::fflush(stdout);
    return isFull ? full : reduced;
}

#if defined(__has_feature)
#define VEXA_FAULT_HAS_FEATURE(name) __has_feature(name)
#else
#define VEXA_FAULT_HAS_FEATURE(name) 0
#endif

/// Whether AddressSanitizer keeps freed memory in quarantine, which makes the resident size
/// follow the allocations made rather than the memory held.
constexpr bool kAddressSanitized =
#if defined(__SANITIZE_ADDRESS__) || VEXA_FAULT_HAS_FEATURE(address_sanitizer)
    true;
#else
    false;
#endif

constexpr bool kThreadSanitized =
#if defined(__SANITIZE_THREAD__) || VEXA_FAULT_HAS_FEATURE(thread_sanitizer)
    true;
#else
    false;
#endif

/// Whether this build runs under a sanitizer, which makes everything several times slower.
constexpr bool kSanitized = kAddressSanitized || kThreadSanitized;

} // namespace vexa::test
