#pragma once
// The settings store: every persisted setting lives in "Sablo.ini" (in the
// platform's Windows-directory stand-in). LoadSettings fills the settings
// variables of app/Globals.h once at start; the property pages write one key
// per call with the WriteSetting* functions.

#include <string>

class Platform;

inline constexpr const char* kSettingsFile = "Sablo.ini";

// Reads every setting, in the start-up order, with its default for a missing
// key. Shows and reports nothing.
void LoadSettings(const Platform& platform);

// True when the language part of a locale name is French. The language part
// is the text before the first '_', '-', '.', '@' or ':'; it is French when it
// is "fr" or "French" in any case. So "fr_FR.UTF-8", "fr_CA", "fr",
// "fr-BE", "fr_BE@euro" and "French_France.1252" are French; "C", "POSIX",
// "en_US.UTF-8", "" and "frr_DE" (North Frisian) are not.
bool IsFrenchLocaleName(const std::string& localeName);

// Display name of a file: its name without the folder, extension kept. When
// there is no name (empty path, or a path ending with '/'), the stored text.
std::string FileTitle(const std::string& path);

// Shared data location: the upper-cased login name begins with "DORED", or
// [Multi] X in Sablo.ini reads non-zero. The file is read at each call.
bool SharedDataLocation(const Platform& platform);

// One key each. A flag as "1"/"0", an integer in decimal with a leading '-'
// when negative, a text unchanged. False when the file could not be written.
bool WriteSettingFlag(const Platform& platform, const std::string& section, const std::string& key,
                      bool on);
bool WriteSettingInt(const Platform& platform, const std::string& section, const std::string& key,
                     int value);
bool WriteSettingString(const Platform& platform, const std::string& section, const std::string& key,
                        const std::string& value);
