#pragma once
// The private-profile functions of the original platform, over IniFile.
// A bare file name ("Sablo.ini") lies in platform.windowsDir(); a name with a
// '/' is a path used as it stands (the name-day and holiday files).
//
// Reads share a small cache keyed by the file's path, size, modification time
// and inode, so the many reads of one file at start-up parse it once, while a
// file changed since (by this program or another) is read again.

#include "platform/AtomicFile.h"

#include <optional>
#include <string>

class Platform;

// The integer at the start of the value; def when the key is missing or its
// value is empty; 0 when the value does not start with a number.
int GetPrivateProfileInt(const Platform& platform, const std::string& section, const std::string& key,
                         int def, const std::string& file);

// The value (UTF-8), def when the key is missing (a present empty value is the
// empty text), cut to at most 255 characters.
std::string GetPrivateProfileString(const Platform& platform, const std::string& section,
                                    const std::string& key, const std::string& def,
                                    const std::string& file);

// Writes key=value, keeping the rest of the file; creates the file and its
// folder. False when nothing was written (unwritable, not a text file, a value
// with a line break...).
bool WritePrivateProfileString(const Platform& platform, const std::string& section,
                               const std::string& key, const std::string& value,
                               const std::string& file);

// A settings file (Sablo.ini, the registry file) that could not be written, and why. The
// writers note the first failure; the window whose OK wrote the settings takes it to say so.
struct SettingsWriteFailure {
    std::string path;
    FileWriteResult result;
};
void NoteSettingsWriteFailure(const std::string& path, const FileWriteResult& result);
// The first failure noted since the last call (then forgotten), or nullopt.
std::optional<SettingsWriteFailure> TakeSettingsWriteFailure();

// Full path the functions above use for file.
std::string ProfilePath(const Platform& platform, const std::string& file);

// Forgets every cached file (tests).
void ClearProfileCache();
