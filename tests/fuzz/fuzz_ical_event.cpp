// Arbitrary bytes as a calendar server's event: read it as a note, write the
// note back into it, and check that what Sablo writes it reads again, to the
// same data-file bytes.
#include "ical/NoteEvent.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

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
    check(EventResourceNote(merged, options).has_value());

    const std::string own = NoteEventResource(note, options);
    const auto back = EventResourceNote(own, options);
    check(back.has_value());
    check(fileBytes(back->note) == fileBytes(note));
    return 0;
}
