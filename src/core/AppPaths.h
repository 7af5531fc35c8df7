#pragma once
// Where the notes live: the data file beside the program, in the user's data folder
// (installed program), or in the shared data location (drive X:), its backup copy and
// the legacy file name; where the files shipped with the program are found.
//
// A program in <prefix>/bin beside a <prefix>/share/sablo/ folder is installed: the notes
// are the user's own, in $XDG_DATA_HOME/sablo/. Anywhere else it is portable and keeps
// everything beside itself.

#include <string>
#include <vector>

class Platform;

struct DataPaths {
    std::string base;    // ".../Sablo.": the program's path, or the user's data folder when installed
    std::string data;    // base + "dat", or X:/Sablo.dat
    std::string backup;  // base + "bak", the backup setting, or X:/Sablo.bak
    std::string legacy;  // base + "xpl"
};

// "/opt/sablo/Sablo" -> "/opt/sablo/Sablo.", "/opt/sablo/Sablo.exe" -> "/opt/sablo/Sablo."
std::string BasePath(const std::string& programPath);

// "<prefix>/share/sablo" when the program lies in <prefix>/bin and that folder exists;
// empty for a portable program.
std::string InstalledShareDir(const std::string& programPath);

// 'shared' is the shared-data-location test, made by the caller at the moment of use.
DataPaths ComputeDataPaths(const Platform& platform, bool shared);

// Makes the folder of the data file when the program is installed (mode 0700, as the
// user's data folder should be). False when it is missing and cannot be made.
bool MakeUserDataFolder(const Platform& platform);

// The places a file that ships beside the program ("Fetes.dat", "Fériés.dat", the sounds,
// "Sablo.html") is looked for, first first. Portable: beside the program. Installed: the
// user's data folder (a user's own copy wins), beside the program, <prefix>/share/sablo.
std::vector<std::string> ProgramFileCandidates(const Platform& platform, const std::string& name);
// The first candidate that exists; when none does, the place beside the program.
std::string FindProgramFile(const Platform& platform, const std::string& name);

// Where the sound chooser opens: the folder of the current sound when it has one that exists,
// else the folder where the shipped sounds are.
std::string SoundChooserFolder(const Platform& platform, const std::string& currentSound);
// Where the backup chooser opens: the folder of the backup file when it exists, else the data
// file's. 'shared' as for ComputeDataPaths.
std::string BackupChooserFolder(const Platform& platform, bool shared);

// The resource modules ("res.dll") to try, first first: beside the program, then the
// settings folder; an installed program whose user locale is not French falls back on
// the English module shipped in <prefix>/share/sablo.
std::vector<std::string> ResourceModuleCandidates(const Platform& platform, bool frenchLocale);

// Name of the local socket that the running Sablo of this user and data file listens on.
std::string InstanceSocketName(const std::string& loginName, const std::string& dataPath);
