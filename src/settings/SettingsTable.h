#pragma once
// Every setting of "Sablo.ini", once: its section, key, kind, default and the variable
// of core/Globals.h that holds it. The start-up load, the writers and the reset all read
// this table; the rows are in the order of the start-up load.

#include <ctime>
#include <span>
#include <string>
#include <variant>

enum class SettingId {
    FetesActives, HeureFete,
    ListBottom, ListRight, ListTop, ListLeft,
    NoteColour,
    AlarmeSonore, RepeteAlarme, NbRepetition, IconeAnimee, SonnerieHeure, DemiHeure, QuartHeure,
    Alarme, Carillon, BackupFichier,
    Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche,
    MultiX,
    AgendaAdresse, AgendaUtilisateur, AgendaMinutes, AgendaHeureJournee,
};

struct SettingDef {
    enum Kind { Flag, Integer, Text };
    // The in-memory copy; none for a key read afresh at each use ([Multi] X).
    using Variable = std::variant<std::nullptr_t, int*, unsigned*, std::time_t*, std::string*>;

    SettingId id;
    const char* section; // UTF-8 ("Fêtes" is stored in Windows-1252 by the INI writer)
    const char* key;
    Kind kind;
    int intDefault;
    // Text defaults under an English and under a French user locale.
    const char* textDefaultEnglish;
    const char* textDefaultFrench;
    Variable variable;
    std::string* displayName; // a text's name as shown (file title), or null
};

std::span<const SettingDef> SettingsTable();
const SettingDef& Setting(SettingId id);

// Sets the row's variable (nothing for a row without one); a text also sets its display name.
void SetSettingVariable(const SettingDef& row, int value);
void SetSettingVariable(const SettingDef& row, const std::string& value);
// partTimeDays (Monday first) from the seven day variables.
void UpdatePartTimeDays();

// Every settings variable back to its default, as a start without "Sablo.ini" under a
// French (or another) user locale gives them; isFrenchLocale follows.
void ResetSettings(bool frenchLocale = true);
