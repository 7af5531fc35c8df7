#include "browse/TextCollation.h"

#include <QByteArray>
#include <QString>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// A key is made from at most this many UTF-16 units of the text's start,
// decoded from at most this many bytes.
constexpr int kHeadUnits = 24;
constexpr size_t kHeadBytes = 48;

UCollator* OpenCollator(const QLocale& locale)
{
    // Named as the locale's collation is looked up: "fr", "en", "de_CH"...
    const QByteArray name = locale.language() == QLocale::C
                                ? QByteArray()
                                : locale.bcp47Name().toLatin1().replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
        if (U_FAILURE(status))
            return nullptr;
    }
    // As the locale-aware case-insensitive comparison: canonically equivalent
    // texts are equal, case does not count, accents do, digits are compared one
    // by one and punctuation is not skipped.
    const std::pair<UColAttribute, UColAttributeValue> attributes[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON}, {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF}, {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE}};
    for (auto [attribute, value] : attributes) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(collator, attribute, value, &status);
    }
    return collator;
}

UCollator* CloneCollator(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UCollator* clone = ucol_clone(collator, &status);
#else
    UCollator* clone = ucol_safeClone(collator, nullptr, nullptr, &status);
#endif
    return U_FAILURE(status) ? nullptr : clone;
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

TextCollation::TextCollation(const QLocale& locale)
{
    m_collator = OpenCollator(locale);
    if (!m_collator)
        return;
    m_primary = CloneCollator(m_collator);
    if (m_primary) {
        UErrorCode status = U_ZERO_ERROR;
        ucol_setAttribute(m_primary, UCOL_STRENGTH, UCOL_PRIMARY, &status);
    }
    // Every character of a contraction but its last one (prefix contractions,
    // whose mapping depends on the character before, are listed the same way).
    m_joinsNext = uset_openEmpty();
    USet* contractions = uset_openEmpty();
    UErrorCode status = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(m_collator, contractions, nullptr, false, &status);
    const int32_t items = U_SUCCESS(status) ? uset_getItemCount(contractions) : 0;
    std::vector<UChar> buffer(64);
    for (int32_t i = 0; i < items; ++i) {
        UChar32 start = 0, end = 0;
        status = U_ZERO_ERROR;
        int32_t length = uset_getItem(contractions, i, &start, &end, buffer.data(), int32_t(buffer.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            buffer.resize(size_t(length) + 1);
            status = U_ZERO_ERROR;
            length = uset_getItem(contractions, i, &start, &end, buffer.data(), int32_t(buffer.size()), &status);
        }
        if (U_FAILURE(status) || length <= 0)
            continue;
        for (int32_t j = 0; j < length;) {
            UChar32 c;
            U16_NEXT(buffer.data(), j, length, c);
            if (j < length)
                uset_add(m_joinsNext, c);
        }
    }
    uset_close(contractions);
    uset_freeze(m_joinsNext);
}

TextCollation::~TextCollation()
{
    if (m_joinsNext)
        uset_close(m_joinsNext);
    if (m_primary)
        ucol_close(m_primary);
    if (m_collator)
        ucol_close(m_collator);
}

bool TextCollation::keyEndsAt(const char16_t* head, int length, int cut) const
{
    // No contraction spans the cut, and canonical reordering does not cross it:
    // the character after it starts with a base character (combining class 0).
    if (cut <= 0 || cut >= length || U16_IS_TRAIL(head[cut]))
        return false;
    UChar32 next;
    U16_GET(head, 0, cut, length, next);
    if (u_getIntPropertyValue(next, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0)
        return false;
    int at = cut;
    UChar32 previous;
    U16_PREV(head, 0, at, previous);
    return !uset_contains(m_joinsNext, previous);
}

TextCollation::Key TextCollation::key(std::string_view text) const
{
    Key key;
    if (!m_primary)
        return key;
    // The start of the text, cut between two characters.
    size_t bytes = std::min(text.size(), kHeadBytes);
    while (bytes < text.size() && bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    // Decoded as the whole-text comparison decodes (a bad byte sequence gives U+FFFD).
    char16_t units[kHeadBytes + 1];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(units), int32_t(std::size(units)), &length, text.data(),
                         int32_t(bytes), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status) || length > int32_t(std::size(units)))
        return key;
    bool whole = bytes == text.size() && length <= kHeadUnits;
    int cut = length;
    if (!whole) {
        cut = std::min(kHeadUnits, length - 1);
        while (cut > 0 && !keyEndsAt(units, length, cut))
            --cut;
        if (cut <= 0)
            return key;
    }
    uint8_t buffer[256];
    std::vector<uint8_t> large;
    uint8_t* out = buffer;
    int32_t size = ucol_getSortKey(m_primary, reinterpret_cast<const UChar*>(units), cut, out, int32_t(sizeof buffer));
    if (size > int32_t(sizeof buffer)) {
        large.resize(size_t(size));
        out = large.data();
        size = ucol_getSortKey(m_primary, reinterpret_cast<const UChar*>(units), cut, out, size);
    }
    if (size <= 0)
        return key;
    // The primary level ends with the key's terminating zero byte.
    const int primary = size - 1;
    key.size = uint8_t(std::min(primary, kKeyBytes));
    key.whole = whole && primary <= kKeyBytes;
    std::memcpy(key.bytes.data(), out, key.size);
    return key;
}

int TextCollation::compare(std::string_view a, std::string_view b) const
{
    if (!m_collator)
        return QString::compare(FromUtf8(a), FromUtf8(b), Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(m_collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
    return U_FAILURE(status) ? QString::compare(FromUtf8(a), FromUtf8(b), Qt::CaseInsensitive) : int(result);
}

int TextCollation::compareKeys(const Key& ka, const Key& kb)
{
    // A key's bytes begin the primary level of the text's whole collation key.
    // Primary bytes are never below 2, and the level ends with 1: where one
    // whole level is the start of a longer one, it comes first.
    if (const int c = std::memcmp(ka.bytes.data(), kb.bytes.data(), std::min(ka.size, kb.size)))
        return c < 0 ? -1 : 1;
    if (ka.size < kb.size && ka.whole)
        return -1;
    if (kb.size < ka.size && kb.whole)
        return 1;
    return 0;
}
