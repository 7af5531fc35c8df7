/*
 * Locates and reads the name-day and holiday files that lie beside the program. Paths come from
 * the program file's folder. An entry is looked up by month section and day number with an empty
 * default, then cut to kEntryChars.
 */
#include "browse/DataFiles.h"

#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "platform/Profile.h"

const char* const kMonthSections[12] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

std::string DataFilePath(const Platform& platform, const std::string& name)
{
    const std::string program = platform.programPath();
    const std::size_t slash = program.rfind('/');
    // With no folder in the program path the file is taken from the current directory: "Sablo"
    // gives "./Fetes.dat".
    if (slash == std::string::npos)
        return "./" + name;
    return program.substr(0, slash + 1) + name;
}

std::string ReadDataEntry(const Platform& platform, const std::string& file, const std::string& section, int day)
{
    // The day number is the key ("7"), and the "" default makes a missing file, section or key
    // read as empty.
    const std::string value = GetPrivateProfileString(platform, section, std::to_string(day), "", file);
    return CutToChars(value, kEntryChars);
}

QLocale UserLocale(const Platform& platform)
{
    return QLocale(QString::fromStdString(platform.userLocaleName()));
}
