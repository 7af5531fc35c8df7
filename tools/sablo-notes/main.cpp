// sablo-notes: prints the notes of a data file, and holiday files.
//
//   sablo-notes list FILE         one line per note, fields separated by a tab:
//                                 key, alarm ("YYYY-MM-DD HH:MM:SS" or "-"), type, count,
//                                 left,top,right,bottom, text
//   sablo-notes list --json FILE  the same as a JSON array of objects
//   sablo-notes --help            what this says, with the exit statuses
//
//   sablo-notes add, delete       change one note (see kHelp)
//   sablo-notes export --ics FILE the notes as an iCalendar file
//   sablo-notes holidays YEAR     a "Fériés.dat" for that year (Windows-1252, CR LF)
//                                 on standard output
//
// In the tab-separated text a line break (CR LF) is written \n, a tab \t, a
// backslash \\, a lone CR \r and any other control byte \xHH, so every note is
// one line. Exit status as kHelp tells it: 0 done, 1 a file that is missing
// (list), damaged, or cannot be locked or written, 2 bad usage or bad input.

#include "browse/Holidays.h"
#include "notes/NextAlarm.h"
#include "ical/LocalZone.h"
#include "ical/NotesCalendar.h"
#include "notes/NoteTypes.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/IniFile.h"
#include "sync/CalendarSync.h"
#include "sync/SecretStore.h"

#include <QCoreApplication>
#include <QLocale>

#include <ctime>
#include <fstream>
#include <sstream>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Printed to standard error, with status 2, when the arguments fit no command; kHelp starts with
// the same lines and adds the descriptions.
const char kUsage[] =
    "usage: sablo-notes list [--json] FILE\n"
    "       sablo-notes add FILE --text TEXT [--at \"YYYY-MM-DD HH:MM\"] [--type N] [--count N]\n"
    "       sablo-notes delete FILE KEY\n"
    "       sablo-notes export --ics FILE\n"
    "       sablo-notes sync FILE [--url URL] [--user NAME]\n"
    "       sablo-notes holidays YEAR\n"
    "       sablo-notes --help\n";

const char kHelp[] =
    "usage: sablo-notes list [--json] FILE\n"
    "       sablo-notes add FILE --text TEXT [--at \"YYYY-MM-DD HH:MM\"] [--type N] [--count N]\n"
    "       sablo-notes delete FILE KEY\n"
    "       sablo-notes export --ics FILE\n"
    "       sablo-notes sync FILE [--url URL] [--user NAME]\n"
    "       sablo-notes holidays YEAR\n"
    "       sablo-notes --help\n"
    "\n"
    "Lists, adds and deletes the notes of a Sablo data file. add and delete are safe\n"
    "while Sablo runs: they lock FILE.lock, take in what others saved and change only\n"
    "their one note; a running Sablo sees the change within its next tick.\n"
    "\n"
    "  list FILE         one line per note, seven fields separated by a tab:\n"
    "                    key (creation moment, YYMMDDhhmmss), alarm (\"YYYY-MM-DD HH:MM:SS\",\n"
    "                    or - when none), type, count, left,top,right,bottom, text.\n"
    "                    In the text \\n is a line break, \\t a tab, \\\\ a backslash,\n"
    "                    \\r a lone carriage return, \\xHH any other control byte.\n"
    "  list --json FILE  the same as a JSON array of objects with the members key,\n"
    "                    alarm (null when none), type, count, rect [l, t, r, b], text.\n"
    "  add FILE          stores a new note and prints its key (the next free second,\n"
    "                    YYMMDDhhmmss). FILE must exist. --text is the note's text (a\n"
    "                    line break in it stays one); --at the date and time set in the\n"
    "                    note window (none: no date); --type the note type, 0 to 12\n"
    "                    (0 once, 1 working days, 2 part-time days, 3 daily, 4 weekly,\n"
    "                    5 monthly, 6 yearly, 7..12 every x minutes, hours, days, weeks,\n"
    "                    months, years); --count the x of types 7 to 12 (0 to 10000).\n"
    "                    The alarm is computed as the note window's Save computes it:\n"
    "                    the date and time plus one step of the type. The part-time days\n"
    "                    come from [TempsPartiel] in the Sablo.ini beside FILE.\n"
    "  delete FILE KEY   removes the note with that key.\n"
    "  export --ics FILE an iCalendar file (RFC 5545) on standard output: one event per\n"
    "                    note (text as summary and description, the alarm as start in\n"
    "                    local time with the zone's offsets of every year exported, the\n"
    "                    advance warning as an alarm that rings when Sablo rings), with a\n"
    "                    rule for types whose dates a calendar can repeat (month and year\n"
    "                    rules end before February 2100, which Sablo counts as a leap\n"
    "                    month); other repeating notes (a month step from the 29th, a\n"
    "                    yearly note after February, a working-day note on a weekend) are\n"
    "                    single events at their next alarm. X-SABLO- properties keep each\n"
    "                    note's own fields.\n"
    "  sync FILE         two-way sync of the notes with a calendar on a CalDAV server:\n"
    "                    --url the server's address (the calendar named \"Sablo\" of the\n"
    "                    user is used, made when missing) or a calendar's own address;\n"
    "                    --user the user name there. Without them, [Agenda] Adresse and\n"
    "                    Utilisateur of Sablo.ini ($XDG_CONFIG_HOME/sablo/). The password\n"
    "                    comes from $SABLO_DAV_PASSWORD, else the desktop's Secret Service.\n"
    "                    http:// only to this machine (127.0.0.1, localhost), else https://.\n"
    "                    What the last sync left is kept in FILE.sync. When a note changed\n"
    "                    on both sides, the server's version wins and the local text is\n"
    "                    kept as a new note that says so.\n"
    "  holidays YEAR     a \"F\xC3\xA9ri\xC3\xA9s.dat\" for that year (1583 to 9999) on standard\n"
    "                    output, in Windows-1252 with CR LF, the eleven French public\n"
    "                    holidays: sablo-notes holidays 2028 > F\xC3\xA9ri\xC3\xA9s.dat beside the program.\n"
    "  -h, --help        this text.\n"
    "\n"
    "Data files: ~/.local/share/sablo/Sablo.dat ($XDG_DATA_HOME/sablo/) for an installed\n"
    "Sablo; Sablo.dat beside the program for one run from its own folder.\n"
    "\n"
    "Exit status: 0 the file was read to its end (list, export) or changed (add,\n"
    "delete); 1 list: the file is missing or damaged (what could be read is still\n"
    "listed, the reason goes to standard error); add, delete, export: the file is\n"
    "damaged, or could not be locked or written (nothing is changed or exported, the\n"
    "reason goes to standard error); 2 bad usage or bad input (a missing file, a\n"
    "date that does not exist, an unknown type, a count above 10000, a text that is\n"
    "not UTF-8, a key not in the file): the file is left untouched.\n"
    "sync: 0 in sync; 1 the server could not be reached or refused (the reason on\n"
    "standard error: unreachable, authentication, not a calendar, refused) or the\n"
    "file is damaged or cannot be written; 2 bad input (a missing file, no address,\n"
    "http:// to another machine). A sync that fails before it received anything\n"
    "leaves the file unchanged; one cut off later resumes at the next sync.\n";

// The whole argument must be a decimal year in range: ptr != end refuses trailing characters, so
// "2028x" stops at 'x' and gets status 2, and from_chars refuses leading blanks or '+'. Status 1
// only when standard output cannot be written.
int printHolidays(const char* yearText)
{
    int year = 0;
    const char* end = yearText + std::strlen(yearText);
    const auto [ptr, ec] = std::from_chars(yearText, end, year);
    if (ec != std::errc() || ptr != end || year < kFirstHolidayYear || year > kLastHolidayYear) {
        std::fprintf(stderr, "sablo-notes: the year must be a whole number from %d to %d, not \"%s\"\n",
                     kFirstHolidayYear, kLastHolidayYear, yearText);
        return 2;
    }
    const std::string text = HolidayFileText(year);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The flush is checked first, and ferror then also catches a failure left by the earlier
    // fwrite.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// Appends the prefix and two lowercase hex digits; eight bytes hold the longest prefix used here
// (four characters) plus the digits and the terminating NUL.
void appendHex(std::string& out, const char* prefix, unsigned char c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%s%02x", prefix, c);
    out += buf;
}

// Turns a note text into one line so the tab-separated output can be split on tabs and newlines.
// The CR LF test must come before the lone CR test, and ++i consumes the LF: "a\r\nb\rc" becomes
// a\nb\rc. A lone LF is a control byte and becomes \x0a. Bytes from 0x80 up pass unchanged, so
// UTF-8 text stays readable.
std::string escapeLine(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            // Doubling the backslash keeps the escaping reversible: a literal backslash followed
            // by n cannot be read back as a line break.
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            appendHex(out, "\\x", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                appendHex(out, "\\u00", c);
            else
                out += ch;
        }
    }
    return out + "\"";
}

// The separator gives "200,150,706,597" for the tab-separated table and "200, 150, 706, 597"
// inside the JSON brackets.
std::string rectText(const NoteRect& r, const char* sep)
{
    return std::to_string(r.left) + sep + std::to_string(r.top) + sep + std::to_string(r.right) + sep +
        std::to_string(r.bottom);
}

// Builds the whole listing in memory and writes it in one fwrite, one row per note in the map's
// iteration order; the key is escaped like the text, and a zero alarm is shown as "-".
void printTable(const NotesMap& map)
{
    std::string out;
    for (const auto& [key, note] : map) {
        out += escapeLine(key);
        out += '\t';
        out += note.m_alarm.isZero() ? std::string("-") : note.m_alarm.toIso();
        out += '\t' + std::to_string(note.type()) + '\t' + std::to_string(note.count()) + '\t';
        out += rectText(note.m_rect, ",");
        out += '\t';
        out += escapeLine(note.m_text);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// first decides the separator: the first object follows "[\n", each later one ",\n". An empty map
// prints "[]\n"; otherwise the array closes with "\n]\n".
void printJson(const NotesMap& map)
{
    std::string out = "[";
    bool first = true;
    for (const auto& [key, note] : map) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "  {\"key\": " + jsonString(key) + ", \"alarm\": ";
        out += note.m_alarm.isZero() ? std::string("null") : jsonString(note.m_alarm.toIso());
        out += ", \"type\": " + std::to_string(note.type()) + ", \"count\": " + std::to_string(note.count());
        out += ", \"rect\": [" + rectText(note.m_rect, ", ") + "], \"text\": " + jsonString(note.m_text) + "}";
    }
    out += first ? "]\n" : "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Returns 2, the status for bad usage or bad input, so callers can write return badInput(...).
int badInput(const std::string& what)
{
    std::fprintf(stderr, "sablo-notes: %s\n", what.c_str());
    return 2;
}

// Accepts only text that is entirely a decimal number from lo to hi. out may already hold the
// parsed value when the range test fails (for example 13 for a month), so callers must not use it
// after false.
bool parseInt(const std::string& text, int lo, int hi, int& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

// Gregorian rule: 2028 and 2000 are leap years, 1900 and 2100 are not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD HH:MM", a date of the Gregorian calendar from 1900 to 9999.
bool parseAt(const std::string& text, NextAlarmInput& in)
{
    // The layout is fixed at 16 characters, e.g. "2026-03-01 09:05", with '-' at positions 4 and
    // 7, a blank at 10 and ':' at 13. The fields are parsed into locals, so in is left untouched
    // when false is returned.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':')
        return false;
    if (!parseInt(text.substr(0, 4), 1900, 9999, y) || !parseInt(text.substr(5, 2), 1, 12, mo) ||
        !parseInt(text.substr(11, 2), 0, 23, h) || !parseInt(text.substr(14, 2), 0, 59, mi))
        return false;
    // The day is checked last because its upper bound needs the year and month: "2028-02-29"
    // passes, "2026-02-29" is refused.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = days[mo - 1] + (mo == 2 && isLeap(y) ? 1 : 0);
    if (!parseInt(text.substr(8, 2), 1, length, d))
        return false;
    in.date = DateTime::fromFields(y, mo, d);
    in.hour = h;
    in.minute = mi;
    return true;
}

// Only '/' counts as a separator: "data/Sablo.dat" gives "data", "/Sablo.dat" keeps the root "/",
// and a bare name gives ".".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// [TempsPartiel] of the Sablo.ini beside the data file; every day set when absent.
void readPartTimeDays(const std::string& dataFile, int (&days)[7])
{
    // Index 0 is the Lundi key and 6 the Dimanche key. An absent or unreadable ini yields an empty
    // IniFile, so every day is set to 1; a present key goes through ProfileTextToInt.
    static const char* const names[7] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    std::ifstream f(folderOf(dataFile) + "/Sablo.ini", std::ios::binary);
    std::ostringstream bytes;
    if (f)
        bytes << f.rdbuf();
    const IniFile ini(bytes.str());
    for (int i = 0; i < 7; ++i) {
        const auto v = ini.value("TempsPartiel", names[i]);
        days[i] = v ? ProfileTextToInt(*v) : 1;
    }
}

// True when the path can be opened for reading, so a file that exists but cannot be read counts as
// missing.
bool fileExists(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return static_cast<bool>(f);
}

// For CannotRead the load error is printed before the detail. NoSuchKey and Missing give status 2,
// as the help text says for bad input; every other failure gives 1.
int changeFailed(const NotesTransactionResult& r, const std::string& file)
{
    if (r.status == NotesTransactionResult::CannotRead)
        std::fprintf(stderr, "sablo-notes: %s\n", LoadErrorMessage(r.load, file).c_str());
    std::fprintf(stderr, "sablo-notes: %s\n", r.detail.c_str());
    return r.status == NotesTransactionResult::NoSuchKey || r.status == NotesTransactionResult::Missing ? 2 : 1;
}

// A file that cannot be read to its end: nothing is changed or exported (status 1).
int damagedFile(const LoadResult& r, const std::string& file)
{
    // The load error message is followed by the detail in parentheses on the same line.
    std::fprintf(stderr, "sablo-notes: %s (%s)\n", LoadErrorMessage(r, file).c_str(), r.detail.c_str());
    return 1;
}

// Loads the file for add and delete: a missing file is bad input, a damaged one is
// left as it is.
int loadForChange(const std::string& file, NotesMap& map)
{
    // Existence is checked before loading so that a missing file gives status 2, while a file that
    // loads badly gives 1 through damagedFile. Success returns 0, which lets callers write if
    // (const int rc = ...) return rc.
    if (!fileExists(file))
        return badInput(file + ": no such file");
    const LoadResult r = LoadNotesFileTracked(file, map);
    if (!r.ok())
        return damagedFile(r, file);
    return 0;
}

// Every option is checked before the file is opened, so bad input returns 2 without reading or
// locking anything. argv[2] is FILE, since main calls this only when there are at least three
// arguments.
int addNote(int argc, char** argv)
{
    const std::string file = argv[2];
    std::string text;
    bool haveText = false;
    NextAlarmInput in;
    in.type = 0;
    // Options come in name and value pairs from argv[3]; a repeated option overwrites the earlier
    // value, so the last --text wins.
    for (int i = 3; i < argc; i += 2) {
        const std::string opt = argv[i];
        // A trailing option with no value is bad usage.
        if (i + 1 >= argc)
            return badInput(opt + " needs a value");
        const std::string value = argv[i + 1];
        if (opt == "--text") {
            // Stored as typed: bytes that are not UTF-8 would become replacement characters.
            if (!IsValidUtf8(value))
                return badInput("--text must be UTF-8 text (the locale's encoding is not UTF-8?)");
            text = value;
            haveText = true;
        } else if (opt == "--at") {
            if (!parseAt(value, in))
                return badInput("--at takes an existing date and time as \"YYYY-MM-DD HH:MM\", not \"" + value + "\"");
        } else if (opt == "--type") {
            // The type is bounded by NoteType::Count - 1, which the message gives as 12.
            if (!parseInt(value, 0, NoteType::Count - 1, in.type))
                return badInput("unknown note type \"" + value + "\" (0 to 12)");
        } else if (opt == "--count") {
            if (!parseInt(value, 0, kMaxNoteCount, in.count))
                return badInput("--count takes a whole number from 0 to " + std::to_string(kMaxNoteCount) +
                                ", not \"" + value + "\"");
        } else {
            return badInput("unknown option \"" + opt + "\"");
        }
    }
    // --text is the only required option; the type defaults to 0 and the other fields keep
    // NextAlarmInput's defaults.
    if (!haveText)
        return badInput("add needs --text TEXT");
    NotesMap map;
    if (const int rc = loadForChange(file, map))
        return rc;

    // The part-time days are read only after the data file has loaded, from the Sablo.ini in the
    // same folder.
    int partTime[7];
    readPartTimeDays(file, partTime);
    const std::time_t now = std::time(nullptr);
    // The lambda only prints a warning and the note is still stored.
    const NextAlarmResult alarm = NextAlarm(in, now, partTime, [] {
        std::fputs("sablo-notes: no part-time day is set in [TempsPartiel]: the alarm is not moved\n", stderr);
    });

    NoteChange change;
    change.kind = NoteChange::AddNew;
    change.created = now;
    change.mode = OpenMode::ExistingOnly;
    // The file keeps line breaks as CR LF.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            change.note.m_text += '\r';
        change.note.m_text += text[i];
    }
    change.note.m_alarm = DateTime(alarm.alarm.m_dt, DateTime::Valid);
    // A fixed window rectangle for every note added here; these four numbers then appear in list
    // output.
    change.note.m_rect = {200, 150, 706, 597};
    // The type sits in the last two digits and the count above them: type 8 with count 3 is stored
    // as 308, type 4 with count 0 as 4. Types go up to 12, so they never reach into the count.
    change.note.m_typeCount = in.count * 100 + in.type;
    // ExistingOnly refuses to create FILE. The key printed next is the one the transaction
    // reports, not the current time directly.
    const NotesTransactionResult r = ChangeNotesFile(map, file, change);
    if (!r.ok())
        return changeFailed(r, file);
    std::printf("%s\n", r.key.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Uses the plain LoadNotesFile, and the calendar text is only built after a complete load, so a
// damaged file exports nothing and gives status 1.
int exportCalendar(const std::string& file)
{
    if (!fileExists(file))
        return badInput(file + ": no such file");
    NotesMap map;
    const LoadResult r = LoadNotesFile(file, map);
    if (!r.ok())
        return damagedFile(r, file);
    int partTime[7];
    readPartTimeDays(file, partTime);
    const std::string text = NotesToICalendar(map, partTime, LocalTimeZoneName());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int deleteNote(const std::string& file, const std::string& key)
{
    NotesMap map;
    if (const int rc = loadForChange(file, map))
        return rc;
    NoteChange change;
    change.kind = NoteChange::Remove;
    change.key = key;
    // mustExist makes an absent key a failure, which changeFailed turns into status 2.
    change.mustExist = true;
    change.mode = OpenMode::ExistingOnly;
    const NotesTransactionResult r = ChangeNotesFile(map, file, change);
    return r.ok() ? 0 : changeFailed(r, file);
}

// [Agenda] of the settings file, Sablo.ini in $XDG_CONFIG_HOME/sablo/.
std::string agendaSetting(const char* key)
{
    // Unlike readPartTimeDays this reads the Sablo.ini of the XDG configuration folder, not the
    // one beside the data file. A missing file or key gives an empty string, the same as an empty
    // value.
    std::ifstream f(XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/sablo/Sablo.ini", std::ios::binary);
    std::ostringstream bytes;
    if (f)
        bytes << f.rdbuf();
    const IniFile ini(bytes.str());
    const auto v = ini.value("Agenda", key);
    return v ? *v : std::string();
}

int syncNotes(int argc, char** argv)
{
    const std::string file = argv[2];
    std::optional<std::string> url, user;
    // Options are parsed like those of add; a value given on the command line replaces the
    // [Agenda] setting, and an empty --url is refused like a missing address.
    for (int i = 3; i < argc; i += 2) {
        const std::string opt = argv[i];
        if (i + 1 >= argc)
            return badInput(opt + " needs a value");
        if (opt == "--url")
            url = argv[i + 1];
        else if (opt == "--user")
            user = argv[i + 1];
        else
            return badInput("unknown option \"" + opt + "\"");
    }
    if (!fileExists(file))
        return badInput(file + ": no such file");
    SyncSetup setup;
    setup.dataPath = file;
    setup.url = url ? *url : agendaSetting("Adresse");
    setup.user = user ? *user : agendaSetting("Utilisateur");
    if (setup.url.empty())
        return badInput("sync needs the server's address: --url URL, or [Agenda] Adresse in Sablo.ini");
    setup.mode = OpenMode::ExistingOnly;
    readPartTimeDays(file, setup.events.partTimeDays);
    setup.events.tzid = LocalTimeZoneName();
    const std::string allDayHour = agendaSetting("HeureJournee");
    // HeureJournee is applied only when set; atoi gives 0 for text that is not a number.
    if (!allDayHour.empty())
        setup.events.allDayHour = AllDayHour(std::atoi(allDayHour.c_str()));

    // argcQt must outlive app because QCoreApplication keeps a reference to it; a count of 1
    // passes only the program name, so Qt sees none of the command's arguments.
    int argcQt = 1;
    QCoreApplication app(argcQt, argv);
    // Read after the application object exists; any system language other than French selects
    // English.
    setup.english = QLocale::system().language() != QLocale::French;
    NotesMap map;
    const LoadResult loaded = LoadNotesFileTracked(file, map);
    if (!loaded.ok())
        return damagedFile(loaded, file);

    // Stays 1 unless the outcome callback sets it, so a sync that ends without reporting is a
    // failure.
    int status = 1;
    // Both objects live in this frame so they outlive run and the lookup callback until app.exec()
    // returns; the lambdas capture them by reference.
    std::unique_ptr<CalendarSync> sync;
    std::unique_ptr<SecretStore> secrets;
    auto run = [&](std::string password) {
        setup.password = std::move(password);
        sync = std::make_unique<CalendarSync>(setup, map);
        sync->start([&](const SyncOutcome& o) {
            if (o.ok()) {
                std::printf("in sync: %d received, %d sent, %d deleted here, %d deleted there, %d conflicts kept as "
                            "new notes (%d requests)\n",
                            o.received, o.sent, o.deletedHere, o.deletedThere, o.conflicts, o.requests);
                if (o.unreadable)
                    std::printf("%d events of the calendar hold nothing Sablo can read; they are left there\n",
                                o.unreadable);
                status = std::fflush(stdout) == 0 ? 0 : 1;
            } else {
                std::fprintf(stderr, "sablo-notes: sync: %s\n", SyncOutcomeText(o).c_str());
                status = o.status == SyncOutcome::BadAddress ? 2 : 1;
            }
            // Ends app.exec(); the exit code passed here is not used, since the function returns
            // status.
            QCoreApplication::exit(0);
        });
    };
    // A password from the environment is used as given and the secret store is not asked.
    if (const char* password = std::getenv("SABLO_DAV_PASSWORD")) {
        run(password);
    } else {
        secrets = DesktopSecretStore();
        // A failed lookup with an error prints a warning; with or without one, the sync still
        // runs, with an empty password when none came.
        secrets->lookup(setup.url, setup.user, [&](std::optional<std::string> password, std::string error) {
            if (!password && !error.empty())
                std::fprintf(stderr, "sablo-notes: no password from the Secret Service (%s); trying without\n",
                             error.c_str());
            run(password.value_or(std::string()));
        });
    }
    // Runs until the outcome callback calls QCoreApplication::exit.
    app.exec();
    return status;
}

} // namespace

// Dispatches on argv[1] and on exact argument counts; add and sync accept three or more because
// options follow FILE. Help is recognised only as the sole argument.
int main(int argc, char** argv)
{
    bool json = false;
    const char* file = nullptr;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "holidays") == 0)
        return printHolidays(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "add") == 0)
        return addNote(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "export") == 0 && std::strcmp(argv[2], "--ics") == 0)
        return exportCalendar(argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "sync") == 0)
        return syncNotes(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "delete") == 0)
        return deleteNote(argv[2], argv[3]);
    // The two list forms; any other command line prints kUsage to standard error with status 2.
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) {
        file = argv[2];
    } else if (argc == 4 && std::strcmp(argv[1], "list") == 0 && std::strcmp(argv[2], "--json") == 0) {
        json = true;
        file = argv[3];
    } else {
        std::fputs(kUsage, stderr);
        return 2;
    }

    NotesMap map;
    const LoadResult result = LoadNotesFile(file, map);
    // For list a missing file gives status 1 and prints nothing, unlike add, delete and export,
    // where it gives 2.
    if (result.status == LoadResult::Missing) {
        std::fprintf(stderr, "sablo-notes: %s\n", result.detail.c_str());
        return 1;
    }
    // A damaged file is still listed as far as it was read; the flush puts the listing out before
    // the error lines.
    if (json)
        printJson(map);
    else
        printTable(map);
    std::fflush(stdout);
    // A damaged file gives status 1 after the partial listing; the flush result is not checked for
    // list.
    if (!result.ok()) {
        std::fprintf(stderr, "sablo-notes: %s\n", LoadErrorMessage(result, file).c_str());
        std::fprintf(stderr, "sablo-notes: %s\n", result.detail.c_str());
        return 1;
    }
    return 0;
}
