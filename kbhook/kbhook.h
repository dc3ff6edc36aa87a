/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The input hook library: reports every key and mouse-button press and release of the desktop
 * session to the configurator's main window while recording a macro. Plain C exports only. */
#ifndef VEXA_KBHOOK_H
#define VEXA_KBHOOK_H

#ifdef __cplusplus
extern "C" {
#endif

#define KBHOOK_WM_HOOK_KEY 0x40A
#define KBHOOK_WM_HOOK_MOUSE 0x1401

/* What the library is given instead of a window handle: a function that hands one numbered
 * message to the window's thread and returns at once. It is called on the library's own thread. */
typedef struct KBHookTarget {
    void* context;
    void (*post)(void* context, unsigned int message, unsigned long wParam, long lParam);
} KBHookTarget;

/* Key events: WM_HOOK_KEY with the Windows virtual-key code and the flags 0/1 (pressed, 1 for
 * extended keys) or 128/129 (released). Mouse buttons: WM_HOOK_MOUSE with 0x201/0x202 (left),
 * 0x204/0x205 (right), 0x207/0x208 (middle), 0x20B/0x20C (extra button, lParam 1 or 2).
 * Nothing is reported until the matching enable call, and nothing after disable or remove.
 * The input itself is never swallowed. The target must stay valid until the remove call. */
void installhook(const KBHookTarget* window);
void installmousehook(const KBHookTarget* window);
void enablehook(int on);
void enablemousehook(int on);
void removehook(void);
void removemousehook(void);

#ifdef __cplusplus
}
#endif

#endif
