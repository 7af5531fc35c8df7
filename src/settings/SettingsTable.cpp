/*
 * Defines the settings variables and the table that ties each one to its section, key, kind and
 * default, along with the helpers that set a variable from a row. A static object in this file
 * resets every variable to its defaults while the file's statics are initialised, using the French
 * defaults from ResetSettings' default argument, so LoadSettings later overwrites defaults rather
 * than zeros. Setting finds a row by using its id as an index, so the rows must stay in SettingId
 * order. SetSettingVariable dispatches on the pointer type held in the row's variant. Text rows
 * also refresh their display name through FileTitle. After any change to a day flag,
 * UpdatePartTimeDays must run so that partTimeDays follows it.
 */
#include "settings/SettingsTable.h"

#include "core/Globals.h"
#include "settings/SettingsStore.h"

#include <cassert>

// The settings variables are defined here, beside their table, so that their defaults are
// in place before any other code of the process runs.
int g_fetesActives;
// Its row is Integer, so it is filled from an int through a cast and only ever holds values in the
// range of int.
std::time_t g_heureFete;
// Four separate rows fill this rectangle, one field each, in the order bottom, right, top, left.
NoteRect g_listRect;
unsigned noteColour;
int AlarmeSonore, RepeteAlarme, NbRepetition, IconeAnimee, SonnerieHeure, DemiHeure, QuartHeure;
bool isFrenchLocale;
std::string alarmSoundPath, alarmSoundName;
std::string chimeSoundPath, chimeSoundName;
std::string backupFilePath, backupFileName;
int Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche;
// A copy of the seven day flags, Monday first. Only UpdatePartTimeDays refreshes it, so a direct
// write to Lundi…Dimanche stays invisible here until that call.
int partTimeDays[7];
std::string agendaAddress, agendaUser;
int agendaMinutes;
int agendaAllDayHour;

namespace {

using K = SettingDef;

// Each row's position must equal its SettingId value, because Setting indexes this array by the
// enum and only asserts the match. The MultiX row has no variable, so a reset leaves it alone.
// Rows for unsigned and time_t variables receive their int through a cast.
const SettingDef kTable[] = {
    {SettingId::FetesActives, "Fêtes", "fetesActives", K::Flag, 0, nullptr, nullptr, &g_fetesActives, nullptr},
    {SettingId::HeureFete, "Fêtes", "heureFete", K::Integer, 0, nullptr, nullptr, &g_heureFete, nullptr},
    {SettingId::ListBottom, "ListeNotes", "bottom", K::Integer, 0, nullptr, nullptr, &g_listRect.bottom, nullptr},
    {SettingId::ListRight, "ListeNotes", "right", K::Integer, 0, nullptr, nullptr, &g_listRect.right, nullptr},
    {SettingId::ListTop, "ListeNotes", "top", K::Integer, 0, nullptr, nullptr, &g_listRect.top, nullptr},
    {SettingId::ListLeft, "ListeNotes", "left", K::Integer, 0, nullptr, nullptr, &g_listRect.left, nullptr},
    {SettingId::NoteColour, "Couleur", "Note", K::Integer, 14811135, nullptr, nullptr, &noteColour, nullptr},
    {SettingId::AlarmeSonore, "Son", "AlarmeSonore", K::Flag, 1, nullptr, nullptr, &AlarmeSonore, nullptr},
    {SettingId::RepeteAlarme, "Son", "RepeteAlarme", K::Flag, 1, nullptr, nullptr, &RepeteAlarme, nullptr},
    {SettingId::NbRepetition, "Son", "NbRepetition", K::Integer, 5, nullptr, nullptr, &NbRepetition, nullptr},
    {SettingId::IconeAnimee, "Aspect", "IconeAnimee", K::Flag, 1, nullptr, nullptr, &IconeAnimee, nullptr},
    {SettingId::SonnerieHeure, "Son", "SonnerieHeure", K::Flag, 1, nullptr, nullptr, &SonnerieHeure, nullptr},
    {SettingId::DemiHeure, "Son", "DemiHeure", K::Flag, 0, nullptr, nullptr, &DemiHeure, nullptr},
    {SettingId::QuartHeure, "Son", "QuartHeure", K::Flag, 0, nullptr, nullptr, &QuartHeure, nullptr},
    {SettingId::Alarme, "Son", "Alarme", K::Text, 0, "Alarm.wav", "Alarme.wav", &alarmSoundPath, &alarmSoundName},
    {SettingId::Carillon, "Son", "Carillon", K::Text, 0, "Chime.wav", "Carillon.wav", &chimeSoundPath,
     &chimeSoundName},
    {SettingId::BackupFichier, "Backup", "Fichier", K::Text, 0, "Sablo.bak", "Sablo.bak", &backupFilePath,
     &backupFileName},
    {SettingId::Lundi, "TempsPartiel", "Lundi", K::Flag, 1, nullptr, nullptr, &Lundi, nullptr},
    {SettingId::Mardi, "TempsPartiel", "Mardi", K::Flag, 1, nullptr, nullptr, &Mardi, nullptr},
    {SettingId::Mercredi, "TempsPartiel", "Mercredi", K::Flag, 1, nullptr, nullptr, &Mercredi, nullptr},
    {SettingId::Jeudi, "TempsPartiel", "Jeudi", K::Flag, 1, nullptr, nullptr, &Jeudi, nullptr},
    {SettingId::Vendredi, "TempsPartiel", "Vendredi", K::Flag, 1, nullptr, nullptr, &Vendredi, nullptr},
    {SettingId::Samedi, "TempsPartiel", "Samedi", K::Flag, 1, nullptr, nullptr, &Samedi, nullptr},
    {SettingId::Dimanche, "TempsPartiel", "Dimanche", K::Flag, 1, nullptr, nullptr, &Dimanche, nullptr},
    {SettingId::MultiX, "Multi", "X", K::Integer, 0, nullptr, nullptr, nullptr, nullptr},
    {SettingId::AgendaAdresse, "Agenda", "Adresse", K::Text, 0, "", "", &agendaAddress, nullptr},
    {SettingId::AgendaUtilisateur, "Agenda", "Utilisateur", K::Text, 0, "", "", &agendaUser, nullptr},
    {SettingId::AgendaMinutes, "Agenda", "Minutes", K::Integer, 15, nullptr, nullptr, &agendaMinutes, nullptr},
    {SettingId::AgendaHeureJournee, "Agenda", "HeureJournee", K::Integer, 9, nullptr, nullptr, &agendaAllDayHour, nullptr},
};

// The only object of this type. Its construction runs ResetSettings(true), so before the locale is
// known alarmSoundPath is "Alarme.wav" and chimeSoundPath is "Carillon.wav".
struct Init {
    Init() { ResetSettings(); }
} init;

} // namespace

std::span<const SettingDef> SettingsTable()
{
    return kTable;
}

const SettingDef& Setting(SettingId id)
{
    // For example, NoteColour has the value 6 and picks the seventh row. A row placed out of order
    // trips the assert only in builds that keep asserts.
    const SettingDef& row = kTable[static_cast<int>(id)];
    assert(row.id == id);
    return row;
}

void ResetSettings(bool frenchLocale)
{
    isFrenchLocale = frenchLocale;
    for (const SettingDef& row : kTable) {
        // A Text row takes the text default for the locale, and every other row takes intDefault.
        // For a text, the display name follows through SetSettingVariable.
        if (row.kind == SettingDef::Text)
            SetSettingVariable(row, frenchLocale ? row.textDefaultFrench : row.textDefaultEnglish);
        else
            SetSettingVariable(row, row.intDefault);
    }
    // The loop sets Lundi…Dimanche directly, so without this call partTimeDays would keep the
    // values from before the reset.
    UpdatePartTimeDays();
}

void SetSettingVariable(const SettingDef& row, int value)
{
    std::visit(
        [value](auto variable) {
            // The nullptr alternative, used by the MultiX row, sets nothing.
            if constexpr (!std::is_same_v<decltype(variable), std::nullptr_t>) {
                using T = std::remove_cvref_t<decltype(*variable)>;
                // A string variable ignores an int value. Int, unsigned and time_t take a
                // static_cast, so -1 given to noteColour becomes the largest unsigned.
                if constexpr (!std::is_same_v<T, std::string>)
                    *variable = static_cast<T>(value);
            }
        },
        row.variable);
}

void SetSettingVariable(const SettingDef& row, const std::string& value)
{
    // Only a row holding a std::string* takes text; for a flag or integer row this call does
    // nothing.
    if (auto* const* text = std::get_if<std::string*>(&row.variable)) {
        **text = value;
        // Only Alarme, Carillon and BackupFichier have a display name. For example,
        // "/home/u/Alarme.wav" shows as "Alarme.wav".
        if (row.displayName)
            *row.displayName = FileTitle(value);
    }
}

void UpdatePartTimeDays()
{
    // Monday first, matching the order of partTimeDays that AgendaSync copies into each sync's
    // setup.
    const int days[7] = {Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche};
    for (int i = 0; i < 7; ++i)
        partTimeDays[i] = days[i];
}
