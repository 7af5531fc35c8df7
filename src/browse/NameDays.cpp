/*
 * Answers name-day questions from the data files beside the program, turning time_t values into
 * local dates first. FillDay and FindFirstName read the name-day file by month section and day
 * key. DailyNameDayCheck gates the modal name-day window with the shared globals g_lastNameDay and
 * g_nameDayOpen, so a popup is not repeated for the day last shown and never starts while one is
 * open.
 */
#include "browse/NameDays.h"

#include "browse/DataFiles.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QDate>
#include <QString>

namespace {

// Texts of the string table: the remark after a public holiday's names, and the answers of
// the first-name search.
enum { IDS_CELEBRATED_ON = 32883, IDS_NO_ANSWER = 32884, IDS_HOLIDAY = 32885, IDS_OTHER_HOLIDAY = 32886 };

// A month in the words of the resource module in use: the section name itself in French,
// else the month's name in the module's language.
std::string MonthWord(int month)
{
    const std::string language = ResourceLanguage();
    if (language == "fr")
        return kMonthSections[month - 1];
    return QLocale(QString::fromStdString(language)).monthName(month, QLocale::LongFormat).toStdString();
}

QDate LocalDate(std::time_t t)
{
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
    localtime_r(&t, &local);
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}   // namespace

std::string FillDay(const Platform& platform, std::time_t t, const QLocale& locale)
{
    const QDate date = LocalDate(t);
    // The section is the month's name in this locale's language, so entries are found only where
    // that name matches the file's section names.
    const std::string section = locale.monthName(date.month(), QLocale::LongFormat).toStdString();
    std::string field = ReadDataEntry(platform, DataFilePath(platform, kNameDayFile), section, date.day());
    const std::string holiday = ReadDataEntry(platform, DataFilePath(platform, kHolidayFile), section, date.day());
    if (!holiday.empty())
        field += field == holiday ? LoadString(IDS_HOLIDAY) : FormatString(IDS_OTHER_HOLIDAY, holiday);
    return field;
}

std::string LongDateText(std::time_t t, const QLocale& locale)
{
    return locale.toString(LocalDate(t), QStringLiteral("dddd d MMMM yyyy")).toStdString();
}

void FindFirstName(Platform& platform, const std::string& firstName, const QLocale& locale, QObject* owner)
{
    QString name = QString::fromStdString(firstName);
    name.remove(u' ');
    if (name.isEmpty())
        return;
    name = locale.toUpper(name);
    const std::string file = DataFilePath(platform, kNameDayFile);
    bool found = false;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
            const std::string entry = ReadDataEntry(platform, file, kMonthSections[month - 1], day);
            // A substring match: the name ANNE also matches an entry holding JEANNE.
            if (entry.empty() || !locale.toUpper(QString::fromStdString(entry)).contains(name))
                continue;
            platform.messageBox(FormatString(IDS_CELEBRATED_ON, std::to_string(day), MonthWord(month)), entry,
                                MB_OK | MB_ICONINFORMATION, owner);
            found = true;
        }
    }
    if (found)
        return;
    const std::string upper = name.toStdString();
    platform.messageBox(FormatString(IDS_NO_ANSWER, upper), upper, MB_OK | MB_ICONINFORMATION, owner);
}

void DailyNameDayCheck(int day, int hour, int minute, const std::string& localeName,
                       const RunNameDayWindowFn& runWindow)
{
    const std::time_t at = g_heureFete;
    std::tm local{};
    localtime_r(&at, &local);
    if (g_fetesActives == 0 || !IsFrenchLocaleName(localeName) || day == g_lastNameDay || g_nameDayOpen ||
        hour < local.tm_hour || minute < local.tm_min)
        return;
    // Set before the window runs, so ticks arriving while it is open return early; the day is
    // remembered afterwards even when runWindow is empty.
    g_nameDayOpen = true;
    if (runWindow)
        runWindow();
    g_nameDayOpen = false;
    g_lastNameDay = day;
}
