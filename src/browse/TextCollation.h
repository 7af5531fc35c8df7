#pragma once
// The order of the notes list's Note column: whole texts compared without case
// under a locale (accents, blanks, digits and punctuation count), as the
// locale's collator orders them. The C locale orders as the root collation
// does, without case too.
//
// A collation key of a whole text costs about as much as a microsecond per ten
// characters, which makes a sort of 100,000 notes slow. So each text gets a
// short key instead: the first bytes of the primary level (letters without
// accents or case) of its collation key, made from its first characters only
// and cut where the characters after cannot change it. Two keys that differ
// order their texts as their whole keys would; texts whose keys cannot tell
// (same first letters, or one ending where the other goes on) are compared whole.

#include <QLocale>

#include <array>
#include <cstdint>
#include <string_view>

struct UCollator;
struct USet;

class TextCollation {
public:
    static constexpr int kKeyBytes = 24;
    struct Key {
        std::array<uint8_t, kKeyBytes> bytes{};
        uint8_t size = 0;    // bytes used
        bool whole = false;  // they are the whole primary level of the whole text
    };

    explicit TextCollation(const QLocale& locale);
    ~TextCollation();
    TextCollation(const TextCollation&) = delete;
    TextCollation& operator=(const TextCollation&) = delete;

    // The short key of a text (UTF-8).
    Key key(std::string_view text) const;
    // The order of two whole texts: negative, zero (equal without case) or positive.
    int compare(std::string_view a, std::string_view b) const;
    // The order of two texts by their keys: negative or positive as compare()
    // on the texts would give; 0 when the keys cannot tell, and only compare()
    // on the texts can.
    static int compareKeys(const Key& a, const Key& b);

private:
    // Whether the primary key of head[0, cut) begins the primary key of every
    // text that begins with head.
    bool keyEndsAt(const char16_t* head, int length, int cut) const;

    UCollator* m_collator = nullptr; // the order: without case, accents counted
    UCollator* m_primary = nullptr;  // the same at the primary level, for the keys
    USet* m_joinsNext = nullptr;     // characters a contraction goes on after
};
