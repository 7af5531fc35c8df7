#pragma once
// What the start needs from the desktop session, decided from the environment alone,
// before Qt is asked to open a display (it aborts when it cannot).

#include <string>

struct SessionEnvironment {
    std::string qtPlatform;   // QT_QPA_PLATFORM: "xcb", "wayland", "offscreen", "wayland;xcb"...
    std::string x11Display;   // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY

    static SessionEnvironment current();
};

// True when one of the platforms Qt will try can show windows: X11 needs DISPLAY, Wayland
// needs WAYLAND_DISPLAY; any other platform named in QT_QPA_PLATFORM (offscreen, minimal,
// vnc, eglfs...) brings its own.
bool HasDisplay(const SessionEnvironment& env);

// The Qt platform to set before the start, or empty to leave the choice to Qt. A Wayland
// session that also offers X11 (XWayland), with no platform chosen, runs Sablo on X11:
// there windows can keep themselves on top and the tray reports the mouse.
std::string PreferredQtPlatform(const SessionEnvironment& env);

// The one line said on standard error when there is no display, and the exit status then.
extern const char kNoDisplayMessage[];
constexpr int kNoDisplayExitStatus = 69;
