#include "core/AppPaths.h"

#include "core/Globals.h"
#include "platform/Platform.h"

std::string BasePath(const std::string& programPath)
{
    const size_t slash = programPath.rfind('/');
    const size_t dot = programPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? programPath.substr(0, dot) : programPath) + ".";
}

DataPaths ComputeDataPaths(const Platform& platform, bool shared)
{
    DataPaths p;
    p.base = BasePath(platform.programPath());
    p.legacy = p.base + "xpl";
    if (shared) {
        p.data = platform.xDrive() + "/Sablo.dat";
        p.backup = platform.xDrive() + "/Sablo.bak";
    } else {
        p.data = p.base + "dat";
        // The exact text "Sablo.bak" means: beside the program.
        p.backup = backupFilePath != "Sablo.bak" ? backupFilePath : p.base + "bak";
    }
    return p;
}
