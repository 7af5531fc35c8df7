// sablo-notes: prints the notes of a data file.
//
//   sablo-notes list FILE         one line per note, fields separated by a tab:
//                                 key, alarm ("YYYY-MM-DD HH:MM:SS" or "-"), type, count,
//                                 left,top,right,bottom, text
//   sablo-notes list --json FILE  the same as a JSON array of objects
//   sablo-notes --help            what this says, with the exit statuses
//
// In the tab-separated text a line break (CR LF) is written \n, a tab \t, a
// backslash \\, a lone CR \r and any other control byte \xHH, so every note is
// one line. Exit status: 0 read in full, 1 missing or damaged file (what could be
// read is still listed), 2 bad usage.

#include "notes/NotesFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: sablo-notes list [--json] FILE\n       sablo-notes --help\n";

const char kHelp[] =
    "usage: sablo-notes list [--json] FILE\n"
    "       sablo-notes --help\n"
    "\n"
    "Lists the notes of a Sablo data file in file order, without changing the file.\n"
    "\n"
    "  list FILE         one line per note, seven fields separated by a tab:\n"
    "                    key (creation moment, YYMMDDhhmmss), alarm (\"YYYY-MM-DD HH:MM:SS\",\n"
    "                    or - when none), type, count, left,top,right,bottom, text.\n"
    "                    In the text \\n is a line break, \\t a tab, \\\\ a backslash,\n"
    "                    \\r a lone carriage return, \\xHH any other control byte.\n"
    "  list --json FILE  the same as a JSON array of objects with the members key,\n"
    "                    alarm (null when none), type, count, rect [l, t, r, b], text.\n"
    "  -h, --help        this text.\n"
    "\n"
    "Data files: ~/.local/share/sablo/Sablo.dat ($XDG_DATA_HOME/sablo/) for an installed\n"
    "Sablo; Sablo.dat beside the program for one run from its own folder.\n"
    "\n"
    "Exit status: 0 the file was read to its end; 1 the file is missing or damaged\n"
    "(what could be read is still listed, the reason goes to standard error);\n"
    "2 bad usage.\n";

void appendHex(std::string& out, const char* prefix, unsigned char c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%s%02x", prefix, c);
    out += buf;
}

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

std::string rectText(const NoteRect& r, const char* sep)
{
    return std::to_string(r.left) + sep + std::to_string(r.top) + sep + std::to_string(r.right) + sep +
        std::to_string(r.bottom);
}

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

} // namespace

int main(int argc, char** argv)
{
    bool json = false;
    const char* file = nullptr;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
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
    if (result.status == LoadResult::Missing) {
        std::fprintf(stderr, "sablo-notes: %s\n", result.detail.c_str());
        return 1;
    }
    if (json)
        printJson(map);
    else
        printTable(map);
    std::fflush(stdout);
    if (!result.ok()) {
        std::fprintf(stderr, "sablo-notes: %s\n", LoadErrorMessage(result, file).c_str());
        std::fprintf(stderr, "sablo-notes: %s\n", result.detail.c_str());
        return 1;
    }
    return 0;
}
