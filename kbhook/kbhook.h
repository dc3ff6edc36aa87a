/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The input hook library: reports every key and mouse-button press and release of the desktop
 * session to the configurator's main window while recording a macro. Plain C exports only. */
#ifndef VEXA_KBHOOK_H
#define VEXA_KBHOOK_H

#ifdef __cplusplus
extern "C" {
#endif

/* The two numbered messages the library posts. */
#define KBHOOK_WM_HOOK_KEY 0x40A
#define KBHOOK_WM_HOOK_MOUSE 0x1401

/* The flags of KBHOOK_WM_HOOK_KEY (its lParam); a press of an ordinary key has none. */
#define KBHOOK_KEY_EXTENDED 0x01
#define KBHOOK_KEY_RELEASED 0x80

/* The mouse messages of KBHOOK_WM_HOOK_MOUSE (its wParam), and for the extra buttons their
 * number (its lParam). */
#define KBHOOK_WM_LBUTTONDOWN 0x201
#define KBHOOK_WM_LBUTTONUP 0x202
#define KBHOOK_WM_RBUTTONDOWN 0x204
#define KBHOOK_WM_RBUTTONUP 0x205
#define KBHOOK_WM_MBUTTONDOWN 0x207
#define KBHOOK_WM_MBUTTONUP 0x208
#define KBHOOK_WM_XBUTTONDOWN 0x20B
#define KBHOOK_WM_XBUTTONUP 0x20C
#define KBHOOK_XBUTTON1 1
#define KBHOOK_XBUTTON2 2

/* Where the library reports: a function that hands one numbered message to the window's thread
 * and returns at once. It is called on the library's own thread. */
typedef struct KBHookTarget {
    void* context;
    void (*post)(void* context, unsigned int message, unsigned long wParam, long lParam);
} KBHookTarget;

/* Key events: KBHOOK_WM_HOOK_KEY with the Windows virtual-key code and the key flags 0/1
 * (pressed, 1 for extended keys) or 128/129 (released). Mouse buttons: KBHOOK_WM_HOOK_MOUSE with
 * the button's mouse message (down or up) and, for the two extra buttons, their number.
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
