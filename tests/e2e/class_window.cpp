// SPDX-License-Identifier: GPL-3.0-or-later
// A small window of a given class for the scenario tests: the application the keyboard's profile
// follows. Usage: class_window TITLE [CLASS [KIND]]; without CLASS the window has no WM_CLASS at
// all. KIND makes it a window no task bar shows: dock, desktop, splash, toolbar, utility or
// notification (its _NET_WM_WINDOW_TYPE), or skip-taskbar (_NET_WM_STATE_SKIP_TASKBAR). It runs
// until it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: class_window TITLE [CLASS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "class_window: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 600, 500, 200, 120, 0,
        BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, argv[1]);
    if (argc >= 3) {
        std::string instance = argv[2];
        for (char& c : instance)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        XClassHint hint;
        hint.res_name = instance.data();
        hint.res_class = argv[2];
        XSetClassHint(display, window, &hint);
    }
    if (argc >= 4) {
        const std::string kind = argv[3];
        if (kind == "skip-taskbar") {
            Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(&skip), 1);
        } else {
            std::string name = "_NET_WM_WINDOW_TYPE_" + kind;
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            Atom type = XInternAtom(display, name.c_str(), False);
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
        }
    }
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint;
    hints->input = True; // the window manager may give it the focus
    XSetWMHints(display, window, hints);
    XFree(hints);
    XMapWindow(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
