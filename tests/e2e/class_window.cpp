// SPDX-License-Identifier: GPL-3.0-or-later
// A small window of a given class for the scenario tests: the application the keyboard's profile
// follows. Usage: class_window TITLE [CLASS]; without CLASS the window has no WM_CLASS at all.
// It runs until it is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cctype>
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
