#pragma once
// The chime and the tray icon animation: the procedure of the 750 ms timer, and the icon
// cycle that the preview pane of the property sheet shows.

#include "platform/Platform.h"

#include <string>

enum ChimeIcon {
    IconPaused = 154,
    IconFixed = 159,
    IconChimeOn = 198,
    IconChimeOff = 208,
};

// How many times the chime sounds at this local minute and second: one for each of
// SonnerieHeure (minute 0), DemiHeure (0, 30) and QuartHeure (0, 15, 30, 45) that is on,
// in the seconds 0 and 1 of the minute only.
int ChimesDue(int minute, int second);

// The tray icon for the next tick: the pause icon, the next animation frame (g_iconFrame is
// moved on first, so the first animated frame is number 2), or the fixed icon.
int NextTrayIcon();

// The same choice for the preview pane, with its own frame counter and its own cycle.
int NextPreviewIcon(int& frameCounter);

// The tray tip, which names the gestures of the tray in use: string 32858 (click, double
// click, right click), cut at 63 characters; on a StatusNotifierItem host, whose right click
// shows the menu and whose double click is three clicks, the click and the middle click.
std::string ChimeTrayTip(Platform::TrayKind tray);

// One tick: sounds the chimes due now (blocking, the standard beep for each one that cannot
// be played), then puts the icon of NextTrayIcon() into the tray when it differs from the one
// shown (g_trayIcon).
void ChimeTick(Platform& platform);
// The icon part of the tick: the pause icon, the next animation frame or the fixed icon.
void RefreshTrayIcon(Platform& platform);
