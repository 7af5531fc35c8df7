#pragma once
// The alarm moment of a note, computed when the note is saved, and the two
// blocks a note text may carry at its end: the advance-warning block (the
// sentence shown when the note rings early, and by how many seconds it was
// moved) and the music block (a file or program started when the note opens).

#include "core/DateTime.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Platform;

// What the note window's controls hold when Save is clicked.
struct NextAlarmInput {
    std::optional<DateTime> date; // date picker; nullopt = its check box cleared
    int hour = 0;                 // time picker
    int minute = 0;
    int type = 0;                 // type combo index; -1 = no selection
    int count = 0;                // x
    int delayHour = 0;            // "Alarme dans :" picker
    int delayMinute = 0;
    int warningAmount = 0;
    int warningUnit = -1;         // warning unit combo index; -1 = none
};

struct NextAlarmResult {
    DateTime alarm;                    // the value to store (status 0)
    DateTime pickerAlarm;              // date + time of the pickers, 0.0 without a date
    std::optional<double> warningSpan; // days the alarm was moved earlier, when a warning applies
};

// The alarm of the date and time pickers alone (date at 00:00 plus hour and
// minute, seconds 0), or 0.0 when no date is set.
DateTime AlarmFromPickers(const NextAlarmInput& in);

// Computes the alarm: pickers, the step of the note's type (not added while
// Shift is held), the delay, the advance warning. Type 2 with no part-time day
// set tells the user so in a message box. partTimeDays: index 0 = Monday.
NextAlarmResult NextAlarm(const NextAlarmInput& in, Platform& platform, const int (&partTimeDays)[7]);
// The same without a window: 'now' for the clock, Shift never held, and
// noPartTimeDay called where the window shows its message.
NextAlarmResult NextAlarm(const NextAlarmInput& in, std::time_t now, const int (&partTimeDays)[7],
                          const std::function<void()>& noPartTimeDay = {});

// The number written after the "²prev" marker for a warning span given
// negatively in days: d x 86400 + 0.5 / 86400, truncated toward zero, so a
// 10-minute warning gives -599.
long long AdvanceWarningSeconds(double negativeSpanDays);

// "Vous avez demandé à être prévenu(e) 10 Minute(s) avant." or its English form.
std::string WarningSentence(bool english, const std::string& amountText, const std::string& unitText);

// "\r\n²msgPrev" + sentence + "²prev" + seconds, appended to a note's text.
std::string WarningBlock(const std::string& sentence, long long seconds);

// " \r\n ²musik" + path, appended to a note's text.
std::string MusicBlock(const std::string& path);

// The first of the three marker words ("²msgPrev", "²prev", "²musik") found in a text the
// user typed, or nullptr. Such a text is refused at save: the markers belong to the blocks
// the program adds at the end of a note.
const char* TypedMarker(std::string_view typed);
// Why a text holding marker is refused, in French or in English.
std::string TypedMarkerMessage(bool english, const char* marker);

struct MusicSplit {
    std::string text; // the note text without the block
    std::string path;
};
// The music block of a note text, when it ends with one exactly as MusicBlock writes it.
std::optional<MusicSplit> SplitMusicBlock(const std::string& text);

struct WarningSplit {
    DateTime alarm;       // the real alarm: the warning alarm + (30 - n) seconds
    std::string text;     // the note text without the block
    std::string sentence; // the sentence to show, empty when the block has none
};
// The advance-warning block of a note text (after the music block is split
// off), when it ends with one exactly as WarningBlock writes it, with the alarm
// given back from the warning alarm.
std::optional<WarningSplit> SplitWarningBlock(const std::string& text, DateTime alarm);

// A stored note as its window shows it: the music block split off first, then the
// advance-warning block. What the window, its print and the print of all notes show.
struct ShownNote {
    std::string text;      // without either block
    DateTime alarm;        // the real alarm (given back from the warning alarm)
    std::string musicPath; // empty without a music block
    std::string sentence;  // the warning sentence, empty without one
};
ShownNote ShowNote(const std::string& text, DateTime alarm);
