/*
 * Holds the French labels of the note types and warning units, the seconds of a warning unit, and
 * the month arithmetic of the monthly and yearly steps. Each table is indexed by the combo
 * position a note stores.
 */
#include "notes/NoteTypes.h"

const std::array<const char*, NoteType::Count> kNoteTypeLabels = {
    "Ponctuelle",
    "Quotidienne (ouvrés)",
    "Quotidienne (temps partiel)",
    "Quotidienne",
    "Hebdomadaire",
    "Mensuelle",
    "Annuelle",
    "Toutes les x minutes",
    "Toutes les x heures",
    "Tous les x jours",
    "Toutes les x semaines",
    "Tous les x mois",
    "Toutes les x années",
};

const std::array<const char*, WarningUnit::Count> kWarningUnitLabels = {
    "Secondes",
    "Minute(s)",
    "Heure(s)",
    "Jour(s)",
    "Semaine(s)",
};

long long WarningUnitSeconds(int unit)
{
    static constexpr long long seconds[WarningUnit::Count] = {1, 60, 3600, 86400, 7 * 86400};
    // Out of range, including WarningUnit::None (-1), gives 0 seconds.
    return unit >= 0 && unit < WarningUnit::Count ? seconds[unit] : 0;
}

int MonthLength(int year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Every year divisible by 4 counts as a leap year here, including years like 1900 and 2100.
    if (month == 2 && year % 4 == 0)
        return 29;
    return lengths[month - 1];
}

long long MonthsSpanDays(int year, int month, long long months)
{
    if (months <= 0 || month < 1 || month > 12)
        return 0;
    // With February's rule depending only on year % 4, any 48 consecutive months
    // hold exactly 4 x 365 + 1 days, wherever they start; only the remainder is
    // walked, so a huge count costs no time.
    constexpr long long cycleMonths = 48, cycleDays = 4 * 365 + 1;
    // Example: 50 months give one cycle of 1461 days plus 2 months walked from the start month of
    // the same year. That year has the same February as the year four years later.
    long long days = months / cycleMonths * cycleDays;
    long long rest = months % cycleMonths;
    int y = year, m = month;
    for (long long i = 0; i < rest; ++i) {
        days += MonthLength(y, m);
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return days;
}
