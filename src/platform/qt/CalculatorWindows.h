#pragma once
// Keeps calculator windows above the others through the window manager (X11, EWMH).
// Kept apart from Qt headers: Xlib's macros clash with Qt names.

#include <string>
#include <vector>

class CalculatorWindows {
public:
    // Programs tried in this order.
    static const std::vector<std::string>& candidates();
    // True when a window title counts as a calculator's: its first 8 characters are "Calculat".
    static bool isCalculatorTitle(const std::string& title);
    // The visible top-level windows without owner whose title is a calculator's (empty without
    // an X display).
    static std::vector<unsigned long> find();
    // Asks the window manager to keep these windows above the others. Returns how many windows
    // were asked, or -1 without an X display.
    static int keepOnTop(const std::vector<unsigned long>& windows);
    // True when 'now' holds a window that 'before' does not: a calculator started since.
    static bool hasNewWindow(const std::vector<unsigned long>& before, const std::vector<unsigned long>& now);
};
