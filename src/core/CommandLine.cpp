/*
 * Answers the command line before anything else starts: ReadCommandLine picks an action, and the
 * two text functions give what Help and Version print.
 */
#include "core/CommandLine.h"

#ifndef SABLO_VERSION
// The fallback version is used when the build does not define SABLO_VERSION.
#define SABLO_VERSION "2.0"
#endif

CommandLineAction ReadCommandLine(const std::vector<std::string>& args)
{
    // Arguments are scanned in order and the first recognised one wins, so "--version -h" gives
    // Version. Any other word is skipped.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h")
            return CommandLineAction::Help;
        if (a == "--version")
            return CommandLineAction::Version;
    }
    return CommandLineAction::Run;
}

std::string CommandLineVersion()
{
    // Adjacent literals join at compile time, so the macro must expand to a string literal.
    return "Sablo " SABLO_VERSION "\n";
}

std::string CommandLineHelp()
{
    // The whole text is one literal made of adjacent pieces, each ending in "\n".
    return "usage: Sablo [--help | --version]\n"
           "\n"
           "Sablo is a reminder program that lives in the notification area (tray) of the\n"
           "desktop. A click on its icon shows the menu; notes pop up at their time with an\n"
           "alarm sound. It runs once per user and data file: starting it again while it\n"
           "runs shows the notes list (or, on a desktop without a tray, the window that\n"
           "holds its commands) and ends at once.\n"
           "\n"
           "  -h, --help     this text\n"
           "  --version      the version\n"
           "\n"
           "Trays: XEmbed trays (XFCE, MATE, LXDE, most X11 panels) report clicks, double\n"
           "clicks and the mouse over the icon. StatusNotifierItem trays (KDE Plasma, GNOME\n"
           "with the AppIndicator extension) show the menu on a click or a right click;\n"
           "there a middle click makes a note. Without a tray, a small window holds the\n"
           "menu's commands until a tray starts.\n"
           "\n"
           "Files: the notes in $XDG_DATA_HOME/sablo/Sablo.dat (~/.local/share/sablo/) for an\n"
           "installed Sablo, beside the program otherwise; the settings in\n"
           "$XDG_CONFIG_HOME/sablo/Sablo.ini (~/.config/sablo/). sablo-notes(1) lists, adds\n"
           "and deletes notes from the command line.\n"
           "\n"
           "Environment: DISPLAY or WAYLAND_DISPLAY (a desktop session is needed);\n"
           "QT_QPA_PLATFORM=wayland runs it as a Wayland program (otherwise XWayland where\n"
           "there is one); SABLO_X_DRIVE names the shared data folder (default /mnt/x).\n"
           "\n"
           "Exit status: 0, also after --help and --version; 69 without a display.\n";
}
