#pragma once
// File copy, move and status with one meaning for every platform implementation.

#include <ctime>
#include <string>

class FileOps {
public:
    // Copies a file, keeping its modification time. With failIfExists the copy fails when 'to'
    // exists; otherwise the target is saved by the atomic writer (platform/AtomicFile.h), so a
    // failed copy leaves the old target intact (and keeps its permissions); a target that is
    // read-only or not a file is left alone.
    static bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
    // Moves a file or folder; never replaces anything: fails when 'to' exists or 'from' does not.
    static bool moveFile(const std::string& from, const std::string& to);
    // True when the path names an existing file or folder.
    static bool fileExists(const std::string& path);
};

// A file the shell would start as a program: a regular, executable file that holds machine
// code (ELF) or a script ("#!"); so a music file on a file system that marks everything
// executable is still a music file.
bool IsProgramFile(const std::string& path);

// "YYYYmmdd-HHMMSS", now in local time: the stamp in the names of files kept aside.
std::string FileNameTimeStamp(std::time_t now);

// A folder of the XDG base directories: $variable when it is an absolute path, else
// "<home>/<fallback>" (home: $HOME, else the account's), without trailing slashes; empty
// for "/". XdgBaseFolder("XDG_CONFIG_HOME", ".config") holds Sablo's settings folder.
std::string XdgBaseFolder(const char* variable, const char* fallback);
