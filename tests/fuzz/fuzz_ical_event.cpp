// Arbitrary bytes as a calendar server's event: read it as a note, write the
// note back into it, and check that what Sablo writes it reads again, to the
// same data-file bytes.
#include "ical/NoteEvent.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}
#define CHECK(x) check((x), __LINE__)

std::string fileBytes(const CAlarm& note)
{
    NotesMap map;
    map[note.m_key] = note;
    return SerializeNotes(map);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "Europe/Paris", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    EventOptions options;
    options.tzid = "Europe/Paris";
    options.now = 1772798400; // 6 March 2026
    const auto read = EventResourceNote(text, options);
    if (!read)
        return 0;
    (void)NextEventAlarm(text, read->note.m_alarm, options);

    CAlarm note = read->note;
    if (note.m_key.empty())
        note.m_key = "260306120000";
    std::string error;
    const std::string merged = NoteEventResource(note, options, &text, &error);
    CHECK(EventResourceNote(merged, options).has_value());

    const std::string own = NoteEventResource(note, options);
    std::string why;
    const auto back = EventResourceNote(own, options, &why);
    if (!back)
        std::fprintf(stderr, "%s\n%s\n", why.c_str(), own.c_str());
    CHECK(back.has_value());
    CHECK(fileBytes(back->note) == fileBytes(note));
    return 0;
}
