#pragma once
// What the notes list shows of a note, and the title it prints under.

#include "core/DateTime.h"

#include <QLocale>
#include <QString>

#include <string_view>

// The leading text of a note in the list: its text cut before the first of
// \ ? : * " < > and carriage return (slash and vertical bar stay). The warning
// and music blocks begin with a carriage return, so they never show.
std::string_view ListLeadingText(std::string_view text);

// The title a note is printed under from the list: its text cut before the
// first of \ / ? : * " < > | and carriage return.
std::string_view ListPrintTitle(std::string_view text);

// The Date cell: the locale's long date, a blank and the 24-hour "HH:MM";
// empty for a note without alarm (value 0).
QString ListDateText(const DateTime& alarm, const QLocale& locale);
