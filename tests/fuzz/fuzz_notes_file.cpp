// Feeds arbitrary bytes to the data file reader; what it reads must write back
// and read again to the same map.

#include "notes/NotesFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NotesMap map;
    const LoadResult r = ReadNotes(std::string_view(reinterpret_cast<const char*>(data), size), map);
    if (r.notesRead > 0 && map.empty())
        std::abort();
    const std::string image = SerializeNotes(map);
    NotesMap again;
    if (!ReadNotes(image, again).ok() || again.size() != map.size())
        std::abort();
    for (const auto& [key, note] : map) {
        const CAlarm* other = again.find(key);
        // Bit-identical doubles: NaN payloads must survive too.
        if (!other || other->m_text != note.m_text || other->m_key != note.m_key || other->m_rect != note.m_rect ||
            other->m_typeCount != note.m_typeCount || other->m_alarm.m_status != note.m_alarm.m_status ||
            std::memcmp(&other->m_alarm.m_dt, &note.m_alarm.m_dt, sizeof(double)) != 0)
            std::abort();
    }
    return 0;
}
