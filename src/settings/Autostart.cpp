/*
 * Builds, reads and removes the user's autostart desktop entry. AutostartEnabled reads the entry
 * through IniFile and looks at two keys of its "Desktop Entry" group. SetAutostart writes the text
 * from AutostartEntryText only when that check says off, and deletes the file to turn it off. Exec
 * gets the program path quoted by ExecArgument; TryExec gets it with only the string escapes.
 */
#include "settings/Autostart.h"

#include "platform/IniFile.h"
#include "platform/Platform.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGroup = "Desktop Entry";

// A value of type string: backslash, and the control characters a line cannot hold, escaped.
std::string EscapeString(const std::string& text)
{
    // Only these four characters change; every other byte, UTF-8 included, is copied as it is.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// One argument of Exec, quoted: inside the quotes '"', '`', '$' and '\' take a backslash, a
// '%' is doubled (it would start a field code); the string escapes apply on top of that.
std::string ExecArgument(const std::string& argument)
{
    // Example: a$b% becomes "a\$b%%", and EscapeString then doubles that backslash, giving
    // "a\\$b%%".
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return EscapeString(quoted);
}

// Only the exact lowercase "true" counts; a missing key is false.
bool IsTrue(const std::optional<std::string>& value)
{
    return value && *value == "true";
}

}   // namespace

std::string AutostartEntryPath(const Platform& platform)
{
    return platform.autostartDir() + "/" + kAutostartEntryName;
}

bool AutostartEnabled(const Platform& platform)
{
    const std::string path = AutostartEntryPath(platform);
    std::error_code ec;
    // A missing or unreadable file sets ec, so it counts as no entry and autostart is off.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return false;
    // An entry is a few hundred bytes; beyond IniFile's limit no key of it is read.
    if (size > IniFile::kMaxFileSize)
        return true;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::size_t(size), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // The file can shrink between the size query and the read, so the buffer is cut to what was
    // read.
    bytes.resize(std::size_t(in.gcount()));
    const IniFile entry{std::move(bytes)};
    // Hidden=true turns the entry off whatever the enabled key says.
    if (IsTrue(entry.value(kGroup, "Hidden")))
        return false;
    const std::optional<std::string> enabled = entry.value(kGroup, "X-GNOME-Autostart-enabled");
    // Only the exact value "false" turns it off; a missing key or any other value leaves it on.
    return !enabled || *enabled != "false";
}

std::string AutostartEntryText(const std::string& programPath)
{
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Sablo\n"
                       "Comment=Notes that pop up at their time, with an alarm sound\n"
                       "Comment[fr]=Des notes qui s'affichent à leur heure, avec une sonnerie\n"
                       "Exec=") +
           ExecArgument(programPath) + "\nTryExec=" + EscapeString(programPath) +
           "\n"
           "Icon=fr.vantor.Sablo\n"
           "Terminal=false\n"
           "StartupNotify=false\n";
}

FileWriteResult SetAutostart(const Platform& platform, bool on)
{
    const std::string path = AutostartEntryPath(platform);
    if (on) {
        // An entry that is present but turned off is overwritten, which drops its Hidden or
        // disabled key.
        if (AutostartEnabled(platform))
            return {};
        AtomicWriteOptions options;
        options.createFolder = true;
        return WriteFileAtomically(path, AutostartEntryText(platform.programPath()), options);
    }
    std::error_code ec;
    // remove returns false without an error when the file is already gone, and that counts as
    // success.
    if (!fs::remove(path, ec) && ec) {
        FileWriteResult result;
        result.status = FileWriteResult::WriteFailed;
        result.error = ec.value();
        result.detail = path + ": " + ec.message();
        return result;
    }
    return {};
}
