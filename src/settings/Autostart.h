#pragma once
// Start at login: the user's own entry in the desktop's autostart folder
// ($XDG_CONFIG_HOME/autostart/, default ~/.config/autostart/), written or removed from the
// general page. The entry is the setting, not a key of Sablo.ini: the desktop's start-up
// settings change the same file, and the page shows what is there.

#include "platform/AtomicFile.h"

#include <string>

class Platform;

// Named like the menu entry, so that desktops show the two as one program.
inline constexpr const char* kAutostartEntryName = "fr.vantor.Sablo.desktop";

std::string AutostartEntryPath(const Platform& platform);

// The entry is there and not turned off (Hidden=true, or X-GNOME-Autostart-enabled=false, as
// the desktops' start-up settings leave it).
bool AutostartEnabled(const Platform& platform);

// The entry's text: it starts the program at programPath, the running one, wherever it lies
// (a portable copy too); TryExec names it as well, so that the desktop skips the entry once
// that program is gone. The path is quoted and escaped as desktop entries want it.
std::string AutostartEntryText(const std::string& programPath);

// On: writes the entry (atomically, making the folder) unless it is enabled already, so that an
// entry the user edited stays as it is. Off: removes it when it is there.
FileWriteResult SetAutostart(const Platform& platform, bool on);
