#pragma once
// What the note window's Save and close commands do to the notes map and the
// data file, apart from the window itself: the note key, storing a note and
// deleting one, each followed by a rewrite of the whole data file.

#include "notes/CAlarm.h"

#include <ctime>
#include <string>

class NotesMap;
class Platform;
class QObject;

// Copies a note into the hand-over g_currentNote, type and count split.
void HandOverNote(const CAlarm& note);

// The creation moment as a note key: local time as "%y%m%d%H%M%S".
std::string NoteKeyFromTime(std::time_t t);

// The key of a note created at 'now': the key of that second, or of the next
// second whose key is not yet in the map, so that two notes created in the same
// second never overwrite each other.
std::string FreeNoteKey(const NotesMap& map, std::time_t now);

// The data file path, worked out afresh (the shared data location may change
// while the program runs).
std::string NotesDataPath(const Platform& platform);

// Whether the data file can be written: an existing file must open for
// writing, a missing one must be creatable in its folder. Nothing is created.
bool DataFileWritable(const std::string& path);

// Stores note under note.m_key in the data file, as one transaction
// (NotesTransaction.h: the map first takes in what other writers saved). When
// the file cannot be written the user gets "Pb on disk ?" and the note is taken
// back out of the map, so that map and file still agree; when another program
// holds the file too long, a message saying so. True when stored and written.
bool StoreNote(Platform& platform, NotesMap& map, const CAlarm& note, QObject* owner = nullptr);

// Removes key from the map (nothing when absent or empty) and from the data
// file, as one transaction. A missing data file gives "Pb on disk ?", a file
// held too long by another program a message saying so; a file that cannot be
// written is left as it is, silently. True when the file was rewritten.
bool DeleteNote(Platform& platform, NotesMap& map, const std::string& key);

struct NotesTransactionResult;
// The message for a failed transaction: the lock wait, a file that changed and
// cannot be read, otherwise "Pb on disk ?".
void ShowTransactionProblem(Platform& platform, const NotesTransactionResult& result, const std::string& path,
                            QObject* owner = nullptr);

// "Pb on disk ?" with an OK button, captioned "Sablo".
void ShowDiskProblem(Platform& platform, QObject* owner = nullptr);
