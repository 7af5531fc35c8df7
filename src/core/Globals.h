#pragma once
// Process-wide state shared by the parts of the program, under its own names.
// Everything here is plain data on the one GUI thread; ResetGlobals() puts the
// flags back to their initial values, ResetSettings() the settings (tests).

#include "core/DateTime.h"
#include "core/NoteRect.h"

#include <ctime>
#include <string>

class QWidget;

// --- hand-over of the note a note window opens -----------------------------
struct CurrentNote {
    std::string text;
    DateTime alarm;
    std::string key;   // empty: no note
    NoteRect rect;
    int type = 0;
    int count = 0;
};
extern CurrentNote g_currentNote;

// --- flags ---------------------------------------------------------------------
extern bool g_trayEnabled;       // set
extern bool g_noteWindowOpen;    // clear
extern bool g_noteVisible;       // set
extern bool g_viewMode;          // clear
extern bool g_openExisting;      // clear
extern bool g_repeatArmed;       // clear
extern std::time_t g_repeatTime; // 0
extern bool g_paused;            // clear
extern std::time_t g_pauseReminderTime; // 0
extern int g_pauseReminderHours; // 1
extern bool g_nameDayOpen;       // clear
extern int g_lastNameDay;        // 0
extern bool g_listOpen;          // clear
extern QWidget* g_listWindow;    // none
extern int g_listSortAscending[2]; // {0, 1}: per column of the notes list (Note, Date), non-zero = ascending
extern std::string g_searchText; // empty: the text the search dialog accepted last
extern std::string g_musicPath;  // empty
extern bool g_doubleClickSeen;   // clear
extern int g_iconFrame;          // 1
extern int g_trayIcon;           // icon id last put into the tray (0 = none yet)

// --- settings, filled once at start ---------------------------------------------
// Defined, with their defaults, beside the settings table (settings/SettingsTable.cpp);
// ResetSettings() puts them back.
extern int g_fetesActives;
extern std::time_t g_heureFete;
extern NoteRect g_listRect;
extern unsigned noteColour;      // 0x00BBGGRR
extern int AlarmeSonore;
extern int RepeteAlarme;
extern int NbRepetition;
extern int IconeAnimee;
extern int SonnerieHeure;
extern int DemiHeure;
extern int QuartHeure;
extern bool isFrenchLocale;
extern std::string alarmSoundPath, alarmSoundName;
extern std::string chimeSoundPath, chimeSoundName;
extern std::string backupFilePath, backupFileName;
extern int Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche;
extern int partTimeDays[7];      // index 0 = Monday
// [Agenda]: the calendar server the notes are synced with (none when the address is
// empty), the user name there, and every how many minutes (0: only at start and after
// each change). The password is kept in the desktop's Secret Service, never here.
extern std::string agendaAddress, agendaUser;
extern int agendaMinutes;
extern int agendaAllDayHour;   // the hour at which an all-day event of the calendar rings

void ResetGlobals();
