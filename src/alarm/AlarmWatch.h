#pragma once
// The alarm watch: the procedure of the 5-second timer (pause reminder, due notes with
// their alarm sound, repetition of that sound while the note stays on screen) and the
// start-up pass over the notes that fell due while the program was not running.
//
// Both run on the GUI thread and are re-entered from the modal loops they open themselves
// (the name-day window, the pause reminder box, the note window). The process-wide flags
// keep a second window of the same kind from opening: g_noteWindowOpen for note windows,
// and a flag of this file for the pause reminder box (at most one reminder box is on screen;
// ticks that come while it is open do nothing more in the paused branch). A note whose
// window is on screen (its key claimed, see NoteKeyClaim.h) is never opened again, even
// when g_noteWindowOpen was cleared under it (the help button, a window nested in it).

#include <ctime>
#include <functional>
#include <string>

class CAlarm;
class NotesMap;
class Platform;

// Runs one note window modally, editable, for the note (a copy: the window may change the
// map). The opener sets the hand-over and the window's flags and puts them back afterwards.
using RunNoteWindowFn = std::function<void(const CAlarm& note)>;
// The daily name-day check, given the local day of the month, hour and minute.
using NameDayCheckFn = std::function<void(int day, int hour, int minute)>;
// Makes the note window on screen topmost again and shows it if it was hidden; false when
// no note window of the program was found.
using RaiseNoteFn = std::function<bool()>;

// The moment that stands for "pause without reminder": 2000-01-01 01:01:01 local time.
std::time_t NoPauseReminderTime();

// The pause reminder text in the language of the resources.
std::string PauseReminderText();

// Name of the program file without its folder and extension ("/opt/sablo/Sablo" -> "Sablo").
std::string ProgramFileTitle(const std::string& programPath);

// True when the note text carries a music file or program of its own: it ends with the
// "²musik" block as the program writes it (a typed "²musik" is text).
bool HasMusicMarker(const std::string& text);

// One tick of the alarm watch. The time is taken from platform.now().
void AlarmWatchTick(Platform& platform, NotesMap& notes, const RunNoteWindowFn& runNoteWindow,
                    const NameDayCheckFn& nameDayCheck = {}, const RaiseNoteFn& raiseNote = {});

// Opens, one after another and silently, every note whose alarm time has passed.
void StartupOverduePass(Platform& platform, NotesMap& notes, const RunNoteWindowFn& runNoteWindow);
