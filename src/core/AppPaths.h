#pragma once
// Where the notes live: the data file beside the program, or in the shared
// data location (drive X:), its backup copy and the legacy file name.

#include <string>

class Platform;

struct DataPaths {
    std::string base;    // program path without its extension, dot kept: ".../Sablo."
    std::string data;    // base + "dat", or X:/Sablo.dat
    std::string backup;  // base + "bak", the backup setting, or X:/Sablo.bak
    std::string legacy;  // base + "xpl"
};

// "/opt/sablo/Sablo" -> "/opt/sablo/Sablo.", "/opt/sablo/Sablo.exe" -> "/opt/sablo/Sablo."
std::string BasePath(const std::string& programPath);

// 'shared' is the shared-data-location test, made by the caller at the moment of use.
DataPaths ComputeDataPaths(const Platform& platform, bool shared);
