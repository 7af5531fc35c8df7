#include "browse/NameDays.h"

#include "browse/DataFiles.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"

#include <QDate>
#include <QString>

namespace {

QDate LocalDate(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}   // namespace

std::string FillDay(const Platform& platform, std::time_t t, const QLocale& locale)
{
    const QDate date = LocalDate(t);
    const std::string section = locale.monthName(date.month(), QLocale::LongFormat).toStdString();
    std::string field = ReadDataEntry(platform, DataFilePath(platform, kNameDayFile), section, date.day());
    const std::string holiday = ReadDataEntry(platform, DataFilePath(platform, kHolidayFile), section, date.day());
    if (!holiday.empty()) {
        if (field == holiday)
            field += " (jour férié)";
        else
            field += " (jour férié : " + holiday + ")";
    }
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
    for (const char* month : kMonthSections) {
        for (int day = 1; day <= 31; ++day) {
            const std::string entry = ReadDataEntry(platform, file, month, day);
            if (entry.empty() || !locale.toUpper(QString::fromStdString(entry)).contains(name))
                continue;
            platform.messageBox("Se fête le " + std::to_string(day) + " " + month, entry, MB_OK | MB_ICONINFORMATION,
                                owner);
            found = true;
        }
    }
    if (found)
        return;
    const std::string upper = name.toStdString();
    platform.messageBox("Pas de réponse pour " + upper +
                            ". Essayez avec une partie du nom. Par exemple Ann pour Annie."
                            " Vous pouvez aussi modifier à votre convenance le fichier Fetes.dat."
                            " Mais attention ne modifiez que les prénoms, les mois et les dates sont intangibles...",
                        upper, MB_OK | MB_ICONINFORMATION, owner);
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
    g_nameDayOpen = true;
    if (runWindow)
        runWindow();
    g_nameDayOpen = false;
    g_lastNameDay = day;
}
