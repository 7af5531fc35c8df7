#include "alarm/AlarmWatch.h"

#include "core/Globals.h"
#include "notes/NextAlarm.h"
#include "notes/NoteKeyClaim.h"
#include "notes/NotesMap.h"
#include "platform/Platform.h"
#include "res/Strings.h"

#include <limits>
#include <vector>

namespace {

// Set while the pause reminder box is on screen: the timer keeps firing inside its modal
// loop, and the reminder stays due until the box is closed, so without this flag a new box
// would pile up every five seconds.
bool s_pauseReminderOpen = false;

std::tm LocalFields(std::time_t t)
{
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

bool IsDue(const CAlarm& note, double now)
{
    return !note.m_alarm.isZero() && note.m_alarm.m_dt < now;
}

// The earliest non-zero alarm of the map (infinity when none), recomputed only when the
// map has changed since the last call.
double EarliestAlarm(const NotesMap& notes)
{
    static uint64_t generation = 0;
    static bool known = false;
    static double earliest = 0.0;
    if (!known || generation != notes.generation()) {
        earliest = std::numeric_limits<double>::infinity();
        for (const auto& [key, note] : notes)
            if (!note.m_alarm.isZero() && note.m_alarm.m_dt < earliest)
                earliest = note.m_alarm.m_dt;
        generation = notes.generation();
        known = true;
    }
    return earliest;
}

void PlayAlarmSound(Platform& platform)
{
    if (!platform.playSoundAsync(alarmSoundPath))
        platform.beep();
}

void RemindPause(Platform& platform)
{
    if (s_pauseReminderOpen || g_pauseReminderTime == NoPauseReminderTime())
        return;
    const std::time_t t1 = platform.now();
    if (g_pauseReminderTime > t1)
        return;
    const std::time_t shownFor = g_pauseReminderTime;
    s_pauseReminderOpen = true;
    platform.messageBox(PauseReminderText(), ProgramFileTitle(platform.programPath()), MB_OK | MB_NOICON);
    s_pauseReminderOpen = false;
    // The pause may have been lifted, or taken again with other choices, while the box was
    // open; only the reminder that was shown moves on.
    if (g_paused && g_pauseReminderTime == shownFor)
        g_pauseReminderTime = t1 + std::time_t(g_pauseReminderHours) * 3600;
}

// Walks the notes map in its iteration order and opens each due note that has no window on
// screen. The note window may store, move or delete any note while the walk waits in it, so
// the walk goes over a copy of the keys and looks each note up again at its turn; the due
// test reads the clock afresh for every note, since each window may have stayed open a long
// time. Returns true when a window was opened.
bool OpenDueNotes(Platform& platform, NotesMap& notes, const RunNoteWindowFn& runNoteWindow,
                  bool withSound, std::time_t t0)
{
    if (!runNoteWindow)
        return false;
    // Most ticks find nothing due: the earliest alarm, kept until the map changes, tells
    // without walking the notes.
    if (!(EarliestAlarm(notes) < DateTime::fromTime(platform.now()).m_dt))
        return false;

    bool opened = false;
    const std::vector<std::string> keys = notes.keys();
    for (const std::string& key : keys) {
        const CAlarm* found = notes.find(key);
        if (!found || !IsDue(*found, DateTime::fromTime(platform.now()).m_dt) || NoteKeyOnScreen(key))
            continue;
        const CAlarm note = *found; // the window may remove or replace it
        // The repetition belongs to the window on top; a window still on screen under this
        // one (after its help button) gets its own back when this one closes.
        const bool wasArmed = g_repeatArmed;
        const std::time_t wasTime = g_repeatTime;
        g_repeatArmed = false;
        if (withSound && AlarmeSonore != 0 && !HasMusicMarker(note.m_text)) {
            PlayAlarmSound(platform);
            if (RepeteAlarme != 0) {
                g_repeatArmed = true;
                g_repeatTime = t0 + std::time_t(NbRepetition) * 60;
            }
        }
        opened = true;
        runNoteWindow(note);
        g_repeatArmed = wasArmed;
        if (wasArmed)
            g_repeatTime = wasTime;
    }
    return opened;
}

// The repetition is heard at the first tick from the start of its minute on. A tick that
// comes after its moment (the machine slept, a tick came late) sounds it at once, and the
// following ones are planned from that tick: a missed moment never ends the repetition.
void RepeatAlarm(Platform& platform, std::time_t t0, const RaiseNoteFn& raiseNote)
{
    const std::time_t minuteStart = g_repeatTime - LocalFields(g_repeatTime).tm_sec;
    if (t0 < minuteStart)
        return;
    PlayAlarmSound(platform);
    g_repeatTime = t0 + std::time_t(NbRepetition) * 60 + 30;
    if (raiseNote && raiseNote())
        g_noteVisible = true;
}

} // namespace

std::time_t NoPauseReminderTime()
{
    std::tm fields{};
    fields.tm_year = 2000 - 1900;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    fields.tm_hour = 1;
    fields.tm_min = 1;
    fields.tm_sec = 1;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

std::string PauseReminderText()
{
    return IsEnglishResources() ? "Sablo is in standby, no alarm will popup"
                                : "Sablo est en pause, aucune alerte ne sera donnée";
}

std::string ProgramFileTitle(const std::string& programPath)
{
    const std::size_t slash = programPath.find_last_of('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

bool HasMusicMarker(const std::string& text)
{
    return SplitMusicBlock(text).has_value();
}

void AlarmWatchTick(Platform& platform, NotesMap& notes, const RunNoteWindowFn& runNoteWindow,
                    const NameDayCheckFn& nameDayCheck, const RaiseNoteFn& raiseNote)
{
    const std::time_t t0 = platform.now();
    const std::tm local = LocalFields(t0);
    if (nameDayCheck)
        nameDayCheck(local.tm_mday, local.tm_hour, local.tm_min);

    if (g_paused) {
        RemindPause(platform);
        return;
    }
    // With no window on screen the repetition is never armed. A window whose help button
    // cleared g_noteWindowOpen lets the walk open the due notes of other keys (its own note
    // is on screen and stays closed to the walk); its own alarm sound keeps repeating at
    // the ticks that open nothing.
    const bool opened = !g_noteWindowOpen && OpenDueNotes(platform, notes, runNoteWindow, true, t0);
    if (!opened && g_repeatArmed)
        RepeatAlarm(platform, t0, raiseNote);
}

void StartupOverduePass(Platform& platform, NotesMap& notes, const RunNoteWindowFn& runNoteWindow)
{
    OpenDueNotes(platform, notes, runNoteWindow, false, platform.now());
}
