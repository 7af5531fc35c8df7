#pragma once
// One note, as stored in the notes map and the data file.

#include "core/DateTime.h"
#include "core/NoteRect.h"

#include <cstdint>
#include <string>

// The largest count (the x of "Toutes les x minutes"...) a note may have, and the largest
// advance-warning amount: what the note window's fields accept.
inline constexpr int kMaxNoteCount = 10000;

class CAlarm {
public:
    std::string m_text;      // UTF-8; may end with the warning block, then the music block
    DateTime m_alarm;        // 0.0 = no alarm
    std::string m_key;       // equals the map key
    NoteRect m_rect;         // note window rectangle in screen pixels at the last save
    int32_t m_typeCount = 0; // count * 100 + type

    int type() const { return m_typeCount % 100; }
    int count() const { return m_typeCount / 100; }

    friend bool operator==(const CAlarm&, const CAlarm&) = default;
};
