#pragma once
// The settings store: every persisted setting lives in "Sablo.ini" (in the platform's
// Windows-directory stand-in), one row each in settings/SettingsTable.h. LoadSettings fills
// the settings variables of core/Globals.h once at start; the property pages and the notes
// list write one key per call with WriteSetting.

#include "settings/SettingsTable.h"

#include <string>

class Platform;
class QObject;

inline constexpr const char* kSettingsFile = "Sablo.ini";

// Reads every setting, in the start-up order, with its default for a missing key.
// Shows and reports nothing.
void LoadSettings(const Platform& platform);

// One key each: a flag as "1"/"0" (any non-zero value is on), an integer in decimal with a
// leading '-' when negative, a text unchanged. The variable in memory is left alone: each
// caller decides when its change takes effect. False when the file could not be written.
bool WriteSetting(const Platform& platform, SettingId id, int value);
bool WriteSetting(const Platform& platform, SettingId id, const std::string& value);

// Said once at start when the settings cannot be saved in their folder (Sablo.ini and the
// registry file): the folder, the reason and what it means; empty when they can (a missing
// folder that can be made counts: the first write makes it).
std::string SettingsFolderProblemAtStart(const Platform& platform);

// After a window's OK or Apply wrote settings: when one of the files could not be written,
// says which folder and why (a message box owned by owner). Forget earlier failures first
// with TakeSettingsWriteFailure(). True when something was said.
bool TellSettingsNotSaved(Platform& platform, QObject* owner);

// The key as the file holds it now (the text default when missing); for the keys read
// afresh at each use.
int ReadSettingInt(const Platform& platform, SettingId id);

// True when the language part of a locale name is French. The language part
// is the text before the first '_', '-', '.', '@' or ':'; it is French when it
// is "fr" or "French" in any case. So "fr_FR.UTF-8", "fr_CA", "fr",
// "fr-BE", "fr_BE@euro" and "French_France.1252" are French; "C", "POSIX",
// "en_US.UTF-8", "" and "frr_DE" (North Frisian) are not.
bool IsFrenchLocaleName(const std::string& localeName);

// Display name of a file read from the settings: its name without the folder, extension
// kept. When there is no name (empty path, or a path ending with '/'), the stored text.
// A Windows path of an old Sablo.ini ("C:\WINDOWS\Media\tada.wav": no '/', a drive or
// backslashes) shows as Windows showed it: "tada".
std::string FileTitle(const std::string& path);

// Display name of a file just chosen: its name without the folder, cut before its last
// '.' (a name without a dot is kept whole). Backslashes separate a Windows path's folders.
std::string ChosenFileName(const std::string& path);

// Shared data location: the upper-cased login name begins with "DORED", or
// [Multi] X in Sablo.ini reads non-zero. The file is read at each call.
bool SharedDataLocation(const Platform& platform);
