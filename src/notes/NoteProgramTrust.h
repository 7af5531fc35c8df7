#pragma once
// Programs named by a note's music block. Notes in the shared data location, or
// in a data file another user owns, are written by other people: before such a
// note starts an executable file, the user is asked once per program (Yes / No)
// and the answer is kept in Sablo.ini, section [ProgrammesDesNotes]. Sounds,
// documents and links open as before, without a question.

#include <string>

class Platform;
class QObject;

// Whether the note's music block target may be opened. dataPath is the data file
// the note comes from, shared whether it is the shared data location.
bool MayOpenNoteTarget(Platform& platform, const std::string& target, const std::string& dataPath, bool shared,
                       QObject* owner = nullptr);

inline constexpr const char* kProgramTrustSection = "ProgrammesDesNotes";
