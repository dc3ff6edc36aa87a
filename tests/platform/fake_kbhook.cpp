// A stand-in hook library with only two of the six exports. enablehook(1) reports one key
// press and one message the loader does not know, from a thread of its own, before it returns.
#include "kbhook.h"

#include <thread>

namespace {
const KBHookTarget* g_target = nullptr;
}

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT void installhook(const KBHookTarget* window)
{
    g_target = window;
}

FAKE_EXPORT void enablehook(int on)
{
    if (!on || !g_target)
        return;
    std::thread reporter([target = g_target] {
        target->post(target->context, 0x999, 7, 7);
        target->post(target->context, KBHOOK_WM_HOOK_KEY, 0x41, 0);
    });
    reporter.join();
}
