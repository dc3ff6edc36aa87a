// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in hook library with only two of the six exports. enablehook(1) reports, from a thread
// of its own and before it returns, a message the loader does not know, reports that name no key
// flag or no button, and then a key press, an extended key's release and an extra button's release.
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
        target->post(target->context, KBHOOK_WM_HOOK_KEY, 0x42, 77);
        target->post(target->context, KBHOOK_WM_HOOK_MOUSE, 0x200, 0);
        target->post(target->context, KBHOOK_WM_HOOK_MOUSE, 0x20B, 3);
        target->post(target->context, KBHOOK_WM_HOOK_KEY, 0x41, 0);
        target->post(target->context, KBHOOK_WM_HOOK_KEY, 0x27, 129);
        target->post(target->context, KBHOOK_WM_HOOK_MOUSE, 0x20C, 2);
    });
    reporter.join();
}
