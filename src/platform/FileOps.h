#pragma once
// File copy, move and status with one meaning for every platform implementation.

#include <string>

class FileOps {
public:
    // Copies a file. With failIfExists the copy fails when 'to' exists; otherwise an existing
    // target is replaced as a whole (new file beside it, then rename), so a failed copy leaves
    // the old target intact.
    static bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
    // Moves a file or folder; never replaces anything: fails when 'to' exists or 'from' does not.
    static bool moveFile(const std::string& from, const std::string& to);
    // True when the path names an existing file or folder.
    static bool fileExists(const std::string& path);
};
