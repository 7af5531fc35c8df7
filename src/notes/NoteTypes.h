#pragma once
// The 13 note types and the 5 advance-warning units, in the order of the note
// window's combo boxes (the position is what a note stores), and the month
// lengths used by the monthly and yearly steps.

#include <array>

namespace NoteType {
enum : int {
    Ponctuelle = 0,
    QuotidienneOuvres = 1,      // working days: Friday jumps to Monday
    QuotidienneTempsPartiel = 2, // next part-time working day
    Quotidienne = 3,
    Hebdomadaire = 4,
    Mensuelle = 5,
    Annuelle = 6,
    ToutesLesXMinutes = 7,
    ToutesLesXHeures = 8,
    TousLesXJours = 9,
    ToutesLesXSemaines = 10,
    TousLesXMois = 11,
    ToutesLesXAnnees = 12,
    Count = 13
};
} // namespace NoteType

namespace WarningUnit {
enum : int {
    None = -1,
    Secondes = 0,
    Minutes = 1,
    Heures = 2,
    Jours = 3,
    Semaines = 4,
    Count = 5
};
} // namespace WarningUnit

// French labels; the note window takes the texts of the running language from
// its resources and uses these indices.
extern const std::array<const char*, NoteType::Count> kNoteTypeLabels;
extern const std::array<const char*, WarningUnit::Count> kWarningUnitLabels;

// Seconds in one warning unit; 0 for an index outside the list.
long long WarningUnitSeconds(int unit);

// Days of a month (1..12) of a year. February has 29 days whenever the year is
// divisible by 4; no other leap rule is applied. 0 for a month outside 1..12.
int MonthLength(int year, int month);

// Sum of the lengths of 'months' consecutive months starting with the given
// month of the given year, across year ends; 0 when months <= 0.
long long MonthsSpanDays(int year, int month, long long months);
