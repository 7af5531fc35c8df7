#include "settings/SettingsStore.h"

#include "core/Globals.h"
#include "platform/Platform.h"
#include "platform/Profile.h"

#include <charconv>

namespace {

int readInt(const Platform& p, const char* section, const char* key, int def)
{
    return GetPrivateProfileInt(p, section, key, def, kSettingsFile);
}

std::string readText(const Platform& p, const char* section, const char* key, const std::string& def)
{
    return GetPrivateProfileString(p, section, key, def, kSettingsFile);
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

} // namespace

void LoadSettings(const Platform& p)
{
    g_fetesActives = readInt(p, "Fêtes", "fetesActives", 0);
    g_heureFete = readInt(p, "Fêtes", "heureFete", 0);

    g_listRect.bottom = readInt(p, "ListeNotes", "bottom", 0);
    g_listRect.right = readInt(p, "ListeNotes", "right", 0);
    g_listRect.top = readInt(p, "ListeNotes", "top", 0);
    g_listRect.left = readInt(p, "ListeNotes", "left", 0);

    noteColour = static_cast<unsigned>(readInt(p, "Couleur", "Note", 14811135));

    AlarmeSonore = readInt(p, "Son", "AlarmeSonore", 1);
    RepeteAlarme = readInt(p, "Son", "RepeteAlarme", 1);
    NbRepetition = readInt(p, "Son", "NbRepetition", 5);
    IconeAnimee = readInt(p, "Aspect", "IconeAnimee", 1);
    SonnerieHeure = readInt(p, "Son", "SonnerieHeure", 1);
    DemiHeure = readInt(p, "Son", "DemiHeure", 0);
    QuartHeure = readInt(p, "Son", "QuartHeure", 0);

    isFrenchLocale = IsFrenchLocaleName(p.userLocaleName());
    static const char* const alarmDefaults[2] = {"Alarm.wav", "Alarme.wav"};
    static const char* const chimeDefaults[2] = {"Chime.wav", "Carillon.wav"};

    alarmSoundPath = readText(p, "Son", "Alarme", alarmDefaults[isFrenchLocale ? 1 : 0]);
    alarmSoundName = FileTitle(alarmSoundPath);
    chimeSoundPath = readText(p, "Son", "Carillon", chimeDefaults[isFrenchLocale ? 1 : 0]);
    chimeSoundName = FileTitle(chimeSoundPath);
    backupFilePath = readText(p, "Backup", "Fichier", "Sablo.bak");
    backupFileName = FileTitle(backupFilePath);

    Lundi = readInt(p, "TempsPartiel", "Lundi", 1);
    Mardi = readInt(p, "TempsPartiel", "Mardi", 1);
    Mercredi = readInt(p, "TempsPartiel", "Mercredi", 1);
    Jeudi = readInt(p, "TempsPartiel", "Jeudi", 1);
    Vendredi = readInt(p, "TempsPartiel", "Vendredi", 1);
    Samedi = readInt(p, "TempsPartiel", "Samedi", 1);
    Dimanche = readInt(p, "TempsPartiel", "Dimanche", 1);
    const int days[7] = {Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche};
    for (int i = 0; i < 7; ++i) partTimeDays[i] = days[i];
}

bool IsFrenchLocaleName(const std::string& localeName)
{
    const std::string_view language =
        std::string_view(localeName).substr(0, localeName.find_first_of("_-.@:"));
    return equalsAsciiNoCase(language, "fr") || equalsAsciiNoCase(language, "french");
}

std::string FileTitle(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    if (slash + 1 == path.size()) return path;
    return path.substr(slash + 1);
}

bool SharedDataLocation(const Platform& p)
{
    const std::string login = p.loginName().substr(0, 255);
    if (login.size() >= 5 && equalsAsciiNoCase(std::string_view(login).substr(0, 5), "DORED")) return true;
    return GetPrivateProfileInt(p, "Multi", "X", 0, kSettingsFile) != 0;
}

bool WriteSettingFlag(const Platform& p, const std::string& section, const std::string& key, bool on)
{
    return WritePrivateProfileString(p, section, key, on ? "1" : "0", kSettingsFile);
}

bool WriteSettingInt(const Platform& p, const std::string& section, const std::string& key, int value)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return WritePrivateProfileString(p, section, key, std::string(buf, res.ptr), kSettingsFile);
}

bool WriteSettingString(const Platform& p, const std::string& section, const std::string& key,
                        const std::string& value)
{
    return WritePrivateProfileString(p, section, key, value, kSettingsFile);
}
