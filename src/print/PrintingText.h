#pragma once
// The texts that printing puts on paper: a note's title and, for the print of
// all notes, each note's block under its dated separator line.

#include "notes/CAlarm.h"

#include <QLocale>
#include <string>

// The text up to, not including, the first of \ / ? : * " < > | or carriage
// return; the whole text when none occurs. Shared with the note window's
// print button and the notes list.
std::string NoteTitle(const std::string& text);

// The alarm as "<long date> HH:MM" (24-hour) or, under the English resources,
// "<long date> hh:MM AM/PM". The long date follows the locale given. A note
// without alarm (0.0) gives an empty line.
std::string PrintDateLine(const DateTime& alarm, bool englishResources,
                          const QLocale& locale = QLocale());

// "\r\n\r\n" + 27 underscores + date line + 39 underscores, cut to its first
// 90 characters, then "\r\n\r\n" and the note's text, both as the note window shows
// them (ShowNote): the text without its music and advance-warning blocks, the date line
// of the real alarm.
std::string PrintNoteBlock(const CAlarm& note, bool englishResources,
                           const QLocale& locale = QLocale());
