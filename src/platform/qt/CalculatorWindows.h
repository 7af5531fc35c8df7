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
    // Asks the window manager to keep above every visible top-level window without owner whose
    // title is a calculator's, or that belongs to process 'pid' (when > 0). Returns how many
    // windows were asked, or -1 without an X display.
    static int keepOnTop(long pid);
};
