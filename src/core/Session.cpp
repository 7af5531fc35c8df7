/*
 * Decides from environment variables alone whether Qt can show windows and which platform to ask
 * for: current() copies QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, and HasDisplay and
 * PreferredQtPlatform read only that copy.
 */
#include "core/Session.h"

#include <QByteArray>
#include <QtGlobal>

#include <string_view>

const char kNoDisplayMessage[] =
    "Sablo: no display (DISPLAY and WAYLAND_DISPLAY are not set): Sablo needs a desktop session;"
    " start it in one (X11 or Wayland), from the applications menu or at login";

SessionEnvironment SessionEnvironment::current()
{
    return {qgetenv("QT_QPA_PLATFORM").toStdString(), qgetenv("DISPLAY").toStdString(),
            qgetenv("WAYLAND_DISPLAY").toStdString()};
}

bool HasDisplay(const SessionEnvironment& env)
{
    if (env.qtPlatform.empty()) return !env.x11Display.empty() || !env.waylandDisplay.empty();
    // A list "wayland;xcb" is tried in order; "xcb:option=value" carries options.
    std::string_view rest = env.qtPlatform;
    while (!rest.empty()) {
        const size_t semicolon = rest.find(';');
        std::string_view entry = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        entry = entry.substr(0, entry.find(':'));
        // An empty entry, as in "xcb;;wayland" or ":opts", names nothing and is skipped.
        if (entry.empty()) continue;
        if (entry == "xcb") {
            if (!env.x11Display.empty()) return true;
        } else if (entry.substr(0, 7) == "wayland") {
            if (!env.waylandDisplay.empty()) return true;
        } else {
            return true;
        }
    }
    // Every entry named X11 or Wayland lacked its variable, e.g. "wayland;xcb" with neither
    // DISPLAY nor WAYLAND_DISPLAY set.
    return false;
}

std::string PreferredQtPlatform(const SessionEnvironment& env)
{
    // Only with no platform chosen and both variables set, e.g. DISPLAY=":0" and
    // WAYLAND_DISPLAY="wayland-0", is "xcb" returned.
    if (env.qtPlatform.empty() && !env.waylandDisplay.empty() && !env.x11Display.empty()) return "xcb";
    return {};
}
