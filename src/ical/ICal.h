#pragma once
// iCalendar text (RFC 5545) through libical, which does all the parsing,
// escaping, unescaping and folding: the rest of the program builds and reads
// components and properties, never the text itself.
//
// ICalComponent owns a libical component tree (freed with it); a property
// added to a component belongs to the component.

#include "core/DateTime.h"

#include <libical/ical.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct ICalComponentFree {
    void operator()(icalcomponent* c) const
    {
        if (c)
            icalcomponent_free(c);
    }
};
using ICalComponent = std::unique_ptr<icalcomponent, ICalComponentFree>;

// The text of a component and everything in it, CR LF line ends, lines folded
// at 75 octets.
std::string ICalText(const icalcomponent* component);

// The component that text holds (a VCALENDAR, usually). Null, with the reason
// in *error, when it holds none or more than one, or libical found a fault
// (a line it could not read, a value of the wrong form): such text is refused
// whole rather than read in part.
ICalComponent ParseICal(std::string_view text, std::string* error);

// The first property of that kind, or nullptr.
icalproperty* FirstProperty(const icalcomponent* component, icalproperty_kind kind);
// The first X- property of that name (case-insensitive), or nullptr.
icalproperty* FirstXProperty(const icalcomponent* component, const char* name);
// Removes (and frees) every property of that kind / every X- property of that name.
void RemoveProperties(icalcomponent* component, icalproperty_kind kind);
void RemoveXProperties(icalcomponent* component, const char* name);

// An X- property whose value is written as it is: only for values made of
// characters that need no escaping (digits, letters, '.', '-', ';').
void AddXProperty(icalcomponent* component, const char* name, const std::string& value);
// The same holding any bytes, as base64, said by the parameter X-SABLO-ENCODING=BASE64.
inline constexpr const char* kBase64Parameter = "X-SABLO-ENCODING";
void AddBinaryXProperty(icalcomponent* component, const char* name, std::string_view bytes);
// The value of an X- property (the bytes of a base64 one, said by our parameter or
// by ENCODING=BASE64); nullopt when the component has none, or such a value is not base64.
std::optional<std::string> XPropertyValue(const icalcomponent* component, const char* name);

// A text value as RFC 5545 allows it: line breaks (CR LF, CR or LF) become LF,
// which libical writes as "\n"; the other control characters (C0 but tab, and
// DEL) are left out, since a TEXT value may not hold them.
std::string ICalTextValue(std::string_view text);

// The last year libical writes (it writes a later date as 00000000).
constexpr int kICalLastYear = 3000;

// A date and time without zone (floating, or local with a TZID beside it).
icaltimetype ICalLocalTime(const CalendarFields& f);

// A BYDAY entry: weekday 1 = Sunday .. 7 = Saturday, the n-th of the period
// (negative from its end, 0 every one), as libical's decoders read it.
short ICalDay(int weekday, int which);

// libical reports faults through a global error state: make them never fatal.
void ICalInit();
