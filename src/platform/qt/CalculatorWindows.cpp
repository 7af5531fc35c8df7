/*
 * Finds calculator windows on the X display and asks the window manager to keep them above the
 * others. find opens its own display connection, walks the EWMH client list (or the root's
 * children when there is none), skips windows that are not viewable or that name a transient-for
 * owner, and matches titles. keepOnTop sends each window a _NET_WM_STATE request and raises it.
 * Both install an error handler that ignores X errors and restore the previous handler before
 * closing the connection. hasNewWindow compares two results of find to tell whether a window
 * appeared between them.
 */
#include "platform/qt/CalculatorWindows.h"

#include "platform/Calculators.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace {

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a window may vanish between listing and asking
}

// Reads _NET_CLIENT_LIST from the root. The data is used only when it came back in 32-bit format,
// whose items Xlib hands out as unsigned long values.
std::vector<Window> clientList(Display* d, Window root)
{
    std::vector<Window> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    if (XGetWindowProperty(d, root, list, 0, 65536, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success && data && format == 32) {
        auto* ids = reinterpret_cast<unsigned long*>(data);
        out.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    if (out.empty()) {
        // No EWMH window manager: the root's children are the top-level windows.
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, root, &r, &parent, &children, &n) && children) {
            out.assign(children, children + n);
            XFree(children);
        }
    }
    return out;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME through XFetchName when that property
// is missing or empty.
std::string title(Display* d, Window w)
{
    std::string text;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (XGetWindowProperty(d, w, netName, 0, 256, False, utf8, &type, &format, &count, &after,
                           &data) == Success && data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    if (text.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            text = name;
            XFree(name);
        }
    }
    return text;
}

void askAbove(Display* d, Window root, Window w)
{
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1; // add
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_ABOVE", False));
    ev.xclient.data.l[2] = 0;
    ev.xclient.data.l[3] = 1; // asked by a normal application
    // The request goes to the root with these masks, where an EWMH window manager receives it, and
    // the window is then raised directly as well.
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XRaiseWindow(d, w);
}

} // namespace

const std::vector<std::string>& CalculatorWindows::candidates()
{
    return CalculatorPrograms();
}

bool CalculatorWindows::isCalculatorTitle(const std::string& title)
{
    return title.size() >= 8 && title.compare(0, 8, "Calculat") == 0;
}

std::vector<unsigned long> CalculatorWindows::find()
{
    std::vector<unsigned long> found;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return found;
    auto previous = XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(d);
    for (Window w : clientList(d, root)) {
        XWindowAttributes attrs;
        // A window that vanished makes this call fail, and the installed handler swallows the
        // error, so it is just skipped.
        if (!XGetWindowAttributes(d, w, &attrs) || attrs.map_state != IsViewable)
            continue;
        Window owner = 0;
        // Windows that name a transient-for owner are never counted.
        if (XGetTransientForHint(d, w, &owner) && owner != 0)
            continue;
        if (isCalculatorTitle(title(d, w)))
            found.push_back(w);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return found;
}

int CalculatorWindows::keepOnTop(const std::vector<unsigned long>& windows)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return -1;
    auto previous = XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(d);
    for (unsigned long w : windows)
        askAbove(d, root, w);
    // XSync sends every request and collects any errors while the ignoring handler is still
    // installed, before it is restored.
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return int(windows.size());
}

// Linear search for each window: with before {5, 7} and now {7, 9}, the 9 is missing from before,
// so the result is true.
bool CalculatorWindows::hasNewWindow(const std::vector<unsigned long>& before, const std::vector<unsigned long>& now)
{
    for (unsigned long w : now)
        if (std::find(before.begin(), before.end(), w) == before.end())
            return true;
    return false;
}
