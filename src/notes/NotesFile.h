#pragma once
// Reading and writing the data file that holds the notes map (format described
// in NotesFile.cpp).

#include "notes/NotesMap.h"
#include "platform/AtomicFile.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Resource message ids shown for a load failure (%1 = the file's path).
enum NotesFileMessage : int {
    kMsgFileGeneric = 61857,      // the file could not be read
    kMsgFileAccessDenied = 61861, // no permission to read it
    kMsgFileEndReached = 61870,   // "Tentative d'accès à %1 après sa fin."
    kMsgBadFormat = 61877,        // bytes that are not a data file
};

struct LoadResult {
    enum Status { Ok, Missing, CannotRead, Truncated, BadFormat };
    Status status = Ok;
    int messageId = 0;         // resource message to show; 0 for Ok and Missing
    uint64_t offset = 0;       // byte offset of the item that could not be read
    size_t notesRead = 0;      // complete entries read (and stored) before stopping
    std::string detail;        // English, for logs and the command-line tool

    bool ok() const { return status == Ok; }
};

// Reads a data file image into map (entries are stored as they are read, so on
// failure the notes before the damage stay in the map). Never reads or
// allocates beyond the bytes given.
LoadResult ReadNotes(std::string_view bytes, NotesMap& map);
// Same from a file. A missing file is status Missing (no message: first start).
LoadResult LoadNotesFile(const std::string& path, NotesMap& map);
// The message for the user: the resource string with the path in it, or an
// English one naming the path and the offset when the string is not available.
std::string LoadErrorMessage(const LoadResult& result, const std::string& path);

// The whole file image of the map.
std::string SerializeNotes(const NotesMap& map);

// Writes the whole map through the shared atomic writer (platform/AtomicFile.h):
// a new file is written beside the old one, flushed to disk and renamed over
// it, keeping the old file's permissions, so a failure at any point leaves the
// old file whole; only where the folder refuses new files is the file
// rewritten in place. A file that exists but is not writable is CannotOpen
// (nothing is written). Tests make its system calls fail with
// SetFileWriteFaultHook.
using WriteResult = FileWriteResult;
WriteResult WriteNotesFile(const NotesMap& map, const std::string& path, OpenMode mode);

// The message for a write of the data file that failed: the resource message
// of the reason (disk full, access denied...) naming the file, in the language
// of the resources.
std::string WriteErrorMessage(const WriteResult& result, const std::string& path);

// Copies a file that failed to load to "<path>.damaged-YYYYMMDD-HHMMSS" (local
// time of now), or with "-2", "-3"... added when that name is taken. Returns the
// copy's path, or "" when the copy could not be made.
std::string KeepDamagedFileAside(const std::string& path, std::time_t now);
