// Prints the text selected on the display (the PRIMARY selection, as a middle click would paste
// it) for the scenario tests: what a user selected in a message box. Exits 1 when nothing is
// selected or the owner does not answer within five seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <poll.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "selection_text: no display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "VEXA_SELECTION", False);
    if (XGetSelectionOwner(display, XA_PRIMARY) == None)
        return 1;
    XConvertSelection(display, XA_PRIMARY, utf8, property, window, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        XEvent event;
        if (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            // Wait for the server's next event, until the deadline.
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd connection { ConnectionNumber(display), POLLIN, 0 };
            if (left.count() <= 0 || ::poll(&connection, 1, static_cast<int>(left.count())) <= 0)
                return 1;
            continue;
        }
        if (event.xselection.property == None)
            return 1;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(
            display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &remaining, &data);
        if (data) {
            std::fwrite(data, 1, count, stdout);
            XFree(data);
        }
        XCloseDisplay(display);
        return 0;
    }
}
