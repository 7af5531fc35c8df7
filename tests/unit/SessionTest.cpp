#include "core/Session.h"

#include <gtest/gtest.h>

TEST(Session, DisplayAndPlatformFromTheEnvironment)
{
    struct Case {
        const char* qpa, *display, *wayland;
        bool hasDisplay;
        const char* preferred;
    } cases[] = {
        {"", "", "", false, ""},
        {"", ":0", "", true, ""},
        {"", "", "wayland-0", true, ""},
        // Wayland with XWayland: X11, where windows stay on top and the tray reports the mouse.
        {"", ":0", "wayland-0", true, "xcb"},
        // A platform chosen by the user is kept, and must find its display.
        {"wayland", ":0", "wayland-0", true, ""},
        {"xcb", "", "", false, ""},
        {"xcb", "", "wayland-0", false, ""},
        {"wayland", ":0", "", false, ""},
        {"wayland-egl", "", "wayland-1", true, ""},
        {"wayland;xcb", ":0", "", true, ""},
        {"xcb:nograb", ":1", "", true, ""},
        // Platforms that need no display.
        {"offscreen", "", "", true, ""},
        {"minimal", "", "", true, ""},
        {"vnc:size=800x600", "", "", true, ""},
    };
    for (const Case& c : cases) {
        const SessionEnvironment env{c.qpa, c.display, c.wayland};
        SCOPED_TRACE(std::string("QT_QPA_PLATFORM=") + c.qpa + " DISPLAY=" + c.display + " WAYLAND_DISPLAY=" + c.wayland);
        EXPECT_EQ(HasDisplay(env), c.hasDisplay);
        EXPECT_EQ(PreferredQtPlatform(env), c.preferred);
    }
}
