#pragma once
// The text of a note still being written when the program is made to stop (a session
// that ends, a kill) is neither saved as a note half-way nor dropped: it is kept in a
// text file beside the data file, "<data file>.unsaved-<date>-<time>.txt", and the next
// start names those files once. The data file itself is left as the last save wrote it.
//
// The files still to name are listed, one path a line, in "<data file>.unsaved".

#include <ctime>
#include <string>
#include <vector>

// Writes text (UTF-8, lines ending in CR LF as the note window gives them) into a new file
// and adds it to the list. Returns its path, or an empty string when nothing could be written.
std::string KeepUnsavedNoteText(const std::string& dataPath, const std::string& text, std::time_t now);

// The kept files the list names that still exist, oldest first; the list is removed.
std::vector<std::string> TakeUnsavedNoteFiles(const std::string& dataPath);

// What the start says about them, in the language of the resources.
std::string UnsavedNotesMessage(const std::vector<std::string>& files);

std::string UnsavedNotesListPath(const std::string& dataPath);
