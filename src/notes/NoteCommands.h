#pragma once
// What the note window's Save and close commands do to the notes map and the
// data file, apart from the window itself: the note key, storing a note and
// deleting one, each followed by a rewrite of the whole data file.

#include "notes/CAlarm.h"

#include <ctime>
#include <functional>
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

// Why a save to the data file at path would fail now (ProbeFileWrite: a small file is
// written beside it and removed), as the resource message naming the file or folder that
// refuses; empty when the save can be made.
std::string DataFileWriteProblem(const std::string& path);

// Said once at start when the notes cannot be saved where they live: the folder, the
// reason, and what happens at Save meanwhile; empty when they can, when the data file was
// already marked unwritable (the start said why), and for a shared data location whose
// folder is missing (a drive not mounted yet, which start-up passes over in silence).
std::string DataFolderProblemAtStart(const Platform& platform);

// A data file that did not load whole and could not be copied aside at start
// may hold notes that were not read: once marked, it is never written again in
// this run (every save and delete is refused, saying why and where it is).
void MarkDataFileUnwritable(const std::string& path);
const std::string& UnwritableDataFile();
void ClearUnwritableDataFile(); // tests
// Why a save to the marked file is refused, naming it, in the resources' language.
std::string UnwritableDataFileMessage(const std::string& path);

// Stores note under note.m_key in the data file, as one transaction
// (NotesTransaction.h: the map first takes in what other writers saved). When
// the file cannot be written the user gets "Pb on disk ?" with the file and the
// reason, and the note is taken back out of the map, so that map and file still
// agree; when another program holds the file too long, a message saying so.
// True when stored and written.
bool StoreNote(Platform& platform, NotesMap& map, const CAlarm& note, QObject* owner = nullptr);

// Removes key from the map (nothing when absent or empty) and from the data
// file, as one transaction. When the file is missing, held too long by another
// program or cannot be written, the user is told why and the note stays in the
// map, so that map and file still agree. True when the file was rewritten.
bool DeleteNote(Platform& platform, NotesMap& map, const std::string& key, QObject* owner = nullptr);

// Called after every note stored or deleted by StoreNote and DeleteNote (the calendar
// sync sends the change a few seconds later). Empty: nothing.
void SetNotesChangedHook(std::function<void()> hook);

struct NotesTransactionResult;
// The message for a failed transaction: the lock wait, a file that changed and
// cannot be read, otherwise "Pb on disk ?" with the file and the reason.
void ShowTransactionProblem(Platform& platform, const NotesTransactionResult& result, const std::string& path,
                            QObject* owner = nullptr);

// "Pb on disk ?" with an OK button, captioned "Sablo"; the reason, when
// given, follows on its own lines.
void ShowDiskProblem(Platform& platform, QObject* owner = nullptr, const std::string& reason = {});
