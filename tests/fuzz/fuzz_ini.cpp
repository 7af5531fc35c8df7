// Arbitrary bytes as an INI file: parse, look keys up, write keys, and check
// that a write keeps what it must keep.
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

#include "platform/Cp1252.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

std::string tempPath()
{
    static const std::string path = [] {
        char tmpl[] = "/tmp/fuzz_ini-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        return std::string(dir ? dir : "/tmp") + "/Sablo.ini";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > IniFile::kMaxFileSize) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const IniFile ini(bytes);

    // Names taken from the input itself reach the matching code with odd text.
    const std::string firstLine = bytes.substr(0, std::min<size_t>(bytes.find('\n'), 64));
    const std::string keys[][2] = {
        {"Son", "Alarme"}, {"Fêtes", "heureFete"}, {"FÊTES", "FETESACTIVES"}, {"Multi", "X"},
        {firstLine, firstLine}, {"S", firstLine},
    };
    for (const auto& k : keys) {
        if (const auto v = ini.value(k[0], k[1])) {
            (void)ProfileTextToInt(*v);
            const std::string cut = CutToChars(*v, 255);
            check(cut.size() <= v->size() && v->compare(0, cut.size(), cut) == 0);
            if (IsValidUtf8(*v)) check(IsValidUtf8(cut));
        }
    }

    // Writes: the key reads back, and an unrelated key keeps its value.
    const std::string values[] = {"é", "中 €", "Ã©", "0"};
    for (const std::string& value : values) {
        IniFile copy(bytes);
        const auto other = copy.value("Son", "Alarme");
        if (!copy.setValue("Fêtes", "heureFete", value)) continue;
        const IniFile reread(copy.bytes());
        check(reread.value("Fêtes", "heureFete") == value);
        check(reread.value("Son", "Alarme") == other);
    }

    // Through a file, as the settings are written (one input in 16: flushing
    // to disk is slow).
    if (size % 16 != 0) return 0;
    IniFile copy(bytes);
    if (copy.setValue("Multi", "X", "1") && WriteFileAtomically(tempPath(), copy.bytes()).ok()) {
        const IniRead r = ReadIniBytes(tempPath());
        check(r.status == IniLoad::Ok && r.bytes == copy.bytes());
        check(IniFile(r.bytes).value("multi", "x") == "1");
    }
    return 0;
}
