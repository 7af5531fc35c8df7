/*
 * Defines the process-wide flags and their initial values. A file-local static object calls
 * ResetGlobals during static initialisation, and later calls of ResetGlobals put the same values
 * back.
 */
#include "core/Globals.h"

CurrentNote g_currentNote;
bool g_trayEnabled;
bool g_noteWindowOpen;
bool g_noteVisible;
bool g_viewMode;
bool g_openExisting;
bool g_repeatArmed;
std::time_t g_repeatTime;
bool g_paused;
std::time_t g_pauseReminderTime;
int g_pauseReminderHours;
bool g_nameDayOpen;
int g_lastNameDay;
bool g_listOpen;
QWidget* g_listWindow;
int g_listSortAscending[2];
std::string g_searchText;
std::string g_musicPath;
bool g_doubleClickSeen;
int g_iconFrame;
int g_trayIcon;

namespace {
// Runs during dynamic initialisation of this file. Until then the globals are zero-initialised, so
// code in other files that reads them during its own static initialisation may see zeros.
struct Init { Init() { ResetGlobals(); } } init;
}

void ResetGlobals()
{
    g_currentNote = CurrentNote{};
    g_trayEnabled = true;
    g_noteWindowOpen = false;
    g_noteVisible = true;
    g_viewMode = false;
    g_openExisting = false;
    g_repeatArmed = false;
    g_repeatTime = 0;
    g_paused = false;
    g_pauseReminderTime = 0;
    g_pauseReminderHours = 1;
    g_nameDayOpen = false;
    g_lastNameDay = 0;
    g_listOpen = false;
    g_listWindow = nullptr;
    g_listSortAscending[0] = 0;
    // Only the Date column starts ascending.
    g_listSortAscending[1] = 1;
    g_searchText.clear();
    g_musicPath.clear();
    g_doubleClickSeen = false;
    g_iconFrame = 1;
    g_trayIcon = 0;
}
