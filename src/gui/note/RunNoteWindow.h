#pragma once
// The one way to open a note window, whoever asks: the tray and its menu, the note's
// context menu, view all, the alarm watch, the start-up pass, Duplicate, the notes list.

#include <functional>

class CAlarm;
class NotesMap;
class Platform;
class QWidget;

enum class NoteWindowMode {
    New,  // an empty new note
    Edit, // an existing note, editable
    View  // an existing note, read-only
};

// Runs a note window modally and returns its result (QDialog::Accepted after a save).
//
// For Edit and View, note is copied into the hand-over g_currentNote (a null note opens
// an empty new note instead); New opens with an empty hand-over. While the window runs,
// g_viewMode and g_openExisting tell its mode, g_trayEnabled is clear, g_noteWindowOpen and
// g_noteVisible are set. When it closes, the hand-over, those flags and g_musicPath are
// put back as they were found, and so is g_repeatArmed when another note window is still
// on screen (alone, the closing window ends the repetition): a window opened inside
// another one (Duplicate, the context menu, a due note, Help then a due note) leaves the
// outer window's state untouched. Then the notes list, when open, is refilled.
int RunNoteWindow(Platform& platform, NotesMap& notes, NoteWindowMode mode, const CAlarm* note = nullptr,
                  QWidget* parent = nullptr);

// Called after every note window when the notes list is open (the list
// connects its refill here).
extern std::function<void()> g_refillNotesList;
