#pragma once
// The two data files that lie beside the program, read with the private-profile
// functions and never written: the name days ("Fetes.dat") and the public
// holidays of one year ("Fériés.dat"). Both have one section per month, named
// in French whatever the user's language, and one key per day of the month.

#include <QLocale>

#include <cstddef>
#include <string>

class Platform;

inline constexpr const char* kNameDayFile = "Fetes.dat";
inline constexpr const char* kHolidayFile = "Fériés.dat";

// Section names of the months, January first.
extern const char* const kMonthSections[12];

// Only the first 49 characters of an entry are read.
inline constexpr std::size_t kEntryChars = 49;

// Full path of a file in the folder that holds the program file.
std::string DataFilePath(const Platform& platform, const std::string& name);

// The entry of a day ("1" to "31") in a section of one of the data files; empty
// when the file, the section or the key is missing.
std::string ReadDataEntry(const Platform& platform, const std::string& file, const std::string& section,
                          int day);

// The user's locale, whose words name the months and days and whose mapping
// upper-cases the first names.
QLocale UserLocale(const Platform& platform);
