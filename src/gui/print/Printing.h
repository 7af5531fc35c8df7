#pragma once
// Printing of notes: one note (the note window's and the notes list's print
// button) and all notes (the tray menu), page by page or one after another.

#include "notes/CAlarm.h"
#include "res/Strings.h"

#include <string>
#include <vector>

class Platform;
class QWidget;

// Prints title, centred, and the text below it, over as many pages as the
// text needs. owner is disabled while printing and enabled again afterwards.
// The printer comes from the platform's print dialog.
void PrintNote(QWidget* owner, std::string title, std::string text, Platform& platform);

// Prints every note in the order given (the notes map's iteration order),
// each under its dated separator line; asks first whether each note gets its
// own page. owner (the main dialog) is disabled while printing.
void PrintAllNotes(QWidget* owner, const std::vector<const CAlarm*>& notes, Platform& platform,
                   bool englishResources = IsEnglishResources());
