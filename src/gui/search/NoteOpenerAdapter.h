#pragma once
// TO BE REPLACED: a stand-in for the one note opener with an opening mode, over
// today's RunNoteWindow (which reads g_viewMode, g_openExisting and the
// hand-over). Delete this file and its .cpp once gui/note/CNote.h declares
// the real one with this same signature.

#include "gui/note/CNote.h"

class CAlarm;

enum class NoteWindowMode { New, Edit, View };

// Opens a note window: empty (New), or on a copy of *note, editable (Edit) or
// read-only (View). Puts back the flags it changes. Returns the modal result.
int RunNoteWindow(Platform& platform, NotesMap& notes, NoteWindowMode mode, const CAlarm* note = nullptr,
                  QWidget* parent = nullptr);
