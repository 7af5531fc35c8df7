#include "alarm/AlarmWatch.h"
#include "core/Globals.h"
#include "notes/NoteKeyClaim.h"
#include "settings/SettingsTable.h"
#include "notes/NotesMap.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::time_t Local(int year, int month, int day, int hour, int minute, int second)
{
    return DateTime::fromFields(year, month, day, hour, minute, second).toTime();
}

class AlarmWatchTest : public ::testing::Test {
protected:
    struct Opening {
        std::string key;
        std::time_t at;
        std::size_t soundsBefore; // sounds started before the window opened
        bool repeatArmed;
    };

    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        AlarmeSonore = 1;
        RepeteAlarme = 1;
        NbRepetition = 5;
        alarmSoundPath = "Alarme.wav";
        platform.setNow(Local(2026, 3, 10, 10, 0, 2));
    }

    void AddNote(const std::string& key, std::time_t alarm, const std::string& text = "rappel",
                 int typeCount = 0)
    {
        CAlarm& note = notes[key];
        note.m_key = key;
        note.m_text = text;
        note.m_alarm = alarm ? DateTime::fromTime(alarm) : DateTime();
        note.m_typeCount = typeCount;
        note.m_rect = {1, 2, 3, 4};
    }

    void Reschedule(const std::string& key, std::time_t alarm) { notes[key].m_alarm = DateTime::fromTime(alarm); }

    // Stands for the opener and its note window run modally: it records what it opens, lets
    // the test act while it is on screen (windowBody), then closes as the real window does.
    RunNoteWindowFn NoteWindow()
    {
        return [this](const CAlarm& note) {
            const CAlarm* stored = notes.find(note.m_key);
            EXPECT_TRUE(stored && *stored == note) << "the walk hands over the note as stored";
            opened.push_back({note.m_key, platform.now(), platform.sounds().size(), g_repeatArmed});
            const auto onScreen = ClaimNoteKey(note.m_key);
            const bool wasOpen = g_noteWindowOpen;
            g_noteWindowOpen = true;
            if (windowBody)
                windowBody(note.m_key);
            g_noteWindowOpen = wasOpen;
            g_repeatArmed = false; // the window's destroy ends the repetition
        };
    }

    void Tick() { AlarmWatchTick(platform, notes, NoteWindow(), {}, raise); }

    std::vector<std::string> OpenedKeys() const
    {
        std::vector<std::string> keys;
        for (const Opening& o : opened)
            keys.push_back(o.key);
        return keys;
    }

    FakePlatform platform;
    NotesMap notes;
    std::vector<Opening> opened;
    std::function<void(const std::string&)> windowBody;
    RaiseNoteFn raise;
};

TEST_F(AlarmWatchTest, DueNotesOpenOneAfterAnotherEachWithItsSound)
{
    const std::time_t t0 = platform.now();
    AddNote("260301080000", t0 - 3600, "premier", 305);
    AddNote("260302080000", t0 - 60, "second");
    AddNote("260303080000", t0 + 60, "plus tard");
    AddNote("260304080000", 0, "sans alarme");
    AddNote("260305080000", t0, "à la seconde même");

    Tick();

    // The order is the map's iteration order, whatever it is.
    std::vector<std::string> due;
    for (const std::string& key : notes.keys())
        if (key == "260301080000" || key == "260302080000")
            due.push_back(key);
    ASSERT_EQ(OpenedKeys(), due);
    EXPECT_EQ(opened[0].soundsBefore, 1u);
    EXPECT_EQ(opened[1].soundsBefore, 2u);
    EXPECT_TRUE(opened[0].repeatArmed && opened[1].repeatArmed);
    for (const auto& sound : platform.sounds()) {
        EXPECT_EQ(sound.name, "Alarme.wav");
        EXPECT_FALSE(sound.blocking);
    }
    EXPECT_EQ(g_repeatTime, t0 + 5 * 60);
    EXPECT_FALSE(g_repeatArmed) << "no window left on screen, no repetition";

    // Nothing marks a note as shown: closed without a change, both open again, now with the
    // note whose alarm was the very second of the first tick.
    opened.clear();
    platform.advance(5);
    Tick();
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(AlarmWatchTest, SilentAndFailingSounds)
{
    struct Case {
        const char* what;
        std::string text;
        int alarmeSonore;
        bool soundWorks;
        std::size_t sounds;
        int beeps;
        bool armed;
    } cases[] = {
        {"plain note", "rappel", 1, true, 1, 0, true},
        {"music of its own", "rappel \r\n \xC2\xB2musik/home/u/chanson.ogg", 1, true, 0, 0, false},
        {"alarm sound off", "rappel", 0, true, 0, 0, false},
        {"sound cannot play", "rappel", 1, false, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        notes.clear();
        opened.clear();
        FakePlatform fresh;
        fresh.setNow(platform.now());
        fresh.setSoundWorks(c.soundWorks);
        AlarmeSonore = c.alarmeSonore;
        AddNote("260301080000", fresh.now() - 10, c.text);
        bool armedInWindow = false;
        AlarmWatchTick(fresh, notes, [&](const CAlarm&) { armedInWindow = g_repeatArmed; opened.push_back({}); });
        EXPECT_EQ(opened.size(), 1u);
        EXPECT_EQ(fresh.sounds().size(), c.sounds);
        EXPECT_EQ(fresh.beeps(), c.beeps);
        EXPECT_EQ(armedInWindow, c.armed);
    }
}

// The window of the first due note stays open and the alarm watch's timer goes on ticking
// inside its modal loop, every five seconds from the tick that opened it. A repetition whose
// moment passes without a tick (the machine slept: the wall clock jumps on, the timer does not
// count the sleep) is heard once at the first tick after, and the next ones follow from that tick.
TEST_F(AlarmWatchTest, RepetitionIsHeardAtTheFirstTickOfItsMinuteAndAfterASleep)
{
    struct Case {
        const char* what;
        int sleepAt, sleepFor;      // seconds after opening: the machine sleeps (0 s: never)
        bool found;                 // the raise hook finds the note window
        std::vector<int> repeatsAt; // seconds after opening
        int minutes = 5;            // NbRepetition
    } cases[] = {
        // Opened at 10:00:02: the minutes of the repetitions begin 298, 598, 898 and 1198 s later.
        {"ticks all along", 0, 0, true, {300, 600, 900, 1200}},
        {"asleep over the first repetition", 290, 20, true, {315, 600, 900, 1200}},
        {"asleep over the second", 590, 50, true, {300, 645, 960, 1260}},
        {"asleep over three repetitions", 290, 710, true, {1005}},
        {"note window not found", 0, 0, false, {300, 600, 900, 1200}},
        // An hour between repetitions: the minute of the hour the note opened in is not the
        // repetition's minute.
        {"an hour between repetitions", 0, 0, true, {}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        NbRepetition = c.minutes;
        notes.clear();
        opened.clear();
        FakePlatform fresh;
        const std::time_t t0 = Local(2026, 3, 10, 10, 0, 2);
        fresh.setNow(t0 - 5);
        AddNote("260301080000", t0 - 10);
        std::vector<int> heard;
        bool visibleEveryTime = true;
        const RaiseNoteFn raiseHook = [&] { return c.found; };
        const RunNoteWindowFn window = [&](const CAlarm&) {
            g_noteWindowOpen = true;
            fresh.advance(c.sleepAt);
            fresh.setNow(fresh.now() + c.sleepFor);
            fresh.advance(1300 - c.sleepAt - c.sleepFor);
            g_noteWindowOpen = false;
            g_repeatArmed = false;
            Reschedule("260301080000", t0 + 86400);
        };
        fresh.setTimer(5000, [&] {
            const std::size_t before = fresh.sounds().size();
            g_noteVisible = false;
            AlarmWatchTick(fresh, notes, window, {}, raiseHook);
            if (g_noteWindowOpen && fresh.sounds().size() > before) { // a tick inside the window
                heard.push_back(int(fresh.now() - t0));
                visibleEveryTime = visibleEveryTime && g_noteVisible == c.found;
            }
        });
        fresh.advance(5);
        EXPECT_EQ(heard, c.repeatsAt);
        EXPECT_TRUE(visibleEveryTime);
        EXPECT_EQ(fresh.sounds().size(), 1 + c.repeatsAt.size());
    }
}

TEST_F(AlarmWatchTest, PauseWithReminderThenResume)
{
    const std::time_t start = platform.now();
    AddNote("260301080000", start + 600);
    g_paused = true;
    g_pauseReminderHours = 2;
    g_pauseReminderTime = start + 2 * 3600;

    std::vector<std::time_t> shownAt;
    bool boxOpen = false;
    int ticksInBox = 0;
    platform.onMessageBox = [&](const FakePlatform::Message&) {
        shownAt.push_back(platform.now());
        boxOpen = true;
        platform.advance(15 * 60); // the user reads it for a while
        boxOpen = false;
        return IDOK;
    };
    platform.setTimer(5000, [&] {
        if (boxOpen)
            ++ticksInBox;
        Tick();
    });
    platform.advance(5 * 3600);

    ASSERT_EQ(platform.messages().size(), 2u);
    EXPECT_EQ(ticksInBox, 2 * 180) << "the watch ticks on inside each box and opens no second one";
    const auto& box = platform.messages()[0];
    EXPECT_EQ(box.text, "Sablo est en pause, aucune alerte ne sera donnée");
    EXPECT_EQ(box.caption, "Sablo");
    EXPECT_EQ(box.style, unsigned(MB_OK));
    EXPECT_GE(shownAt[0], start + 2 * 3600);
    EXPECT_LT(shownAt[0], start + 2 * 3600 + 5);
    // The next reminder counts from the moment the box came up.
    EXPECT_EQ(shownAt[1] - shownAt[0], 2 * 3600);
    EXPECT_TRUE(opened.empty()) << "no note opens while paused";
    EXPECT_TRUE(platform.sounds().empty());

    // Resumed (the pause command): the note that fell due meanwhile opens at the next tick.
    g_paused = false;
    g_pauseReminderTime = 0;
    windowBody = [&](const std::string& key) { Reschedule(key, platform.now() + 86400); };
    platform.advance(5);
    ASSERT_EQ(OpenedKeys(), std::vector<std::string>{"260301080000"});
    EXPECT_EQ(opened[0].soundsBefore, 1u);
}

TEST_F(AlarmWatchTest, PauseReminderInEnglish)
{
    ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
    platform.setProgramPath("/usr/local/bin/sablo.bin");
    g_paused = true;
    g_pauseReminderTime = platform.now();
    Tick();
    ResetResourceModule();
    ASSERT_EQ(platform.messages().size(), 1u);
    EXPECT_EQ(platform.messages()[0].text, "Sablo is in standby, no alarm will popup");
    EXPECT_EQ(platform.messages()[0].caption, "sablo");
    EXPECT_EQ(g_pauseReminderTime, platform.now() + 3600);
}

TEST_F(AlarmWatchTest, PauseWithoutReminderNeverReminds)
{
    AddNote("260301080000", platform.now() - 60);
    g_paused = true;
    g_pauseReminderTime = NoPauseReminderTime();
    EXPECT_EQ(DateTime::fromTime(g_pauseReminderTime).toIso(), "2000-01-01 01:01:01");
    platform.setTimer(5000, [&] { Tick(); });
    platform.advance(2 * 86400);
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(AlarmWatchTest, StartupPassOpensOverdueNotesSilently)
{
    const std::time_t now = platform.now();
    AddNote("250101080000", now - 86400 * 30);
    AddNote("250102080000", now - 5);
    AddNote("250103080000", now + 600);
    AddNote("250104080000", 0);
    int ticksInWindows = 0;
    platform.setTimer(5000, [&] {
        ++ticksInWindows;
        Tick();
    });
    windowBody = [&](const std::string& key) {
        // Ticks inside the window see it open and have no repetition to play.
        platform.advance(10);
        Reschedule(key, now + 86400);
    };
    StartupOverduePass(platform, notes, NoteWindow());
    EXPECT_EQ(ticksInWindows, 4);

    ASSERT_EQ(opened.size(), 2u);
    for (const Opening& o : opened) {
        EXPECT_TRUE(o.key == "250101080000" || o.key == "250102080000") << o.key;
        EXPECT_EQ(o.soundsBefore, 0u);
        EXPECT_FALSE(o.repeatArmed);
    }
    EXPECT_TRUE(platform.sounds().empty());
    EXPECT_EQ(platform.beeps(), 0);
}

// The note window saves, moves or deletes notes while the walk waits in it.
TEST_F(AlarmWatchTest, WalkSurvivesChangesMadeByTheNoteWindow)
{
    const std::time_t now = platform.now();
    for (const char* key : {"260301080000", "260302080000", "260303080000", "260304080000"})
        AddNote(key, now - 60);
    const std::vector<std::string> order = notes.keys();
    ASSERT_EQ(order.size(), 4u);

    windowBody = [&](const std::string& key) {
        if (key == order[0]) {
            notes.remove(order[1]);                 // deletes the next due note
            Reschedule(key, now + 86400);           // saved with a later alarm
            AddNote("260399999999", now - 60);       // a new due note: next tick
        } else {
            Reschedule(key, now + 86400);
        }
    };
    Tick();
    EXPECT_EQ(OpenedKeys(), (std::vector<std::string>{order[0], order[2], order[3]}));

    opened.clear();
    platform.advance(5);
    Tick();
    EXPECT_EQ(OpenedKeys(), std::vector<std::string>{"260399999999"});
}

// The help button clears g_noteWindowOpen under the window of a ringing note: the walk then
// opens the due notes of other keys, never the note on screen, whose sound keeps repeating.
TEST_F(AlarmWatchTest, NoteOnScreenAfterHelpIsNotOpenedAgainAndKeepsRepeating)
{
    const std::time_t t0 = platform.now();
    const std::string onScreen = "260301080000", other = "260302080000";
    AddNote(onScreen, t0 - 10, "à l'écran");
    AddNote(other, t0 + 60, "autre");
    std::vector<int> soundsAt{0};
    bool repeatGivenBack = false;
    windowBody = [&](const std::string& key) {
        if (key == onScreen) {
            g_noteWindowOpen = false; // help
            platform.advance(400);
        }
        Reschedule(key, t0 + 86400);
    };
    // Ticks of the alarm watch's timer inside the first window.
    int depth = 0;
    platform.setNow(t0 - 5);
    platform.setTimer(5000, [&] {
        ++depth;
        const std::size_t before = platform.sounds().size();
        const std::size_t openedBefore = opened.size();
        Tick();
        if (depth > 1 && platform.sounds().size() > before)
            soundsAt.push_back(int(platform.now() - t0));
        if (depth > 1 && opened.size() > openedBefore)
            repeatGivenBack = g_repeatArmed && g_repeatTime == t0 + 300;
        --depth;
    });
    platform.advance(5);
    EXPECT_EQ(OpenedKeys(), (std::vector<std::string>{onScreen, other}));
    EXPECT_EQ(soundsAt, (std::vector<int>{0, 65, 300}));
    EXPECT_TRUE(repeatGivenBack) << "the first note's repetition comes back when the other closes";
    EXPECT_FALSE(g_repeatArmed);
}

TEST_F(AlarmWatchTest, NoteWithAWindowOnScreenIsLeftToIt)
{
    const std::time_t now = platform.now();
    AddNote("260301080000", now - 60);
    AddNote("260302080000", now - 60);
    windowBody = [&](const std::string& key) { Reschedule(key, now + 86400); };
    auto claim = ClaimNoteKey("260301080000");
    StartupOverduePass(platform, notes, NoteWindow());
    EXPECT_EQ(OpenedKeys(), std::vector<std::string>{"260302080000"});

    // Saved by another window of the same note: the claim is spent and the note is free.
    opened.clear();
    claim->release();
    Tick();
    EXPECT_EQ(OpenedKeys(), std::vector<std::string>{"260301080000"});
}

TEST(AlarmWatchHelpers, ProgramTitleAndMarker)
{
    EXPECT_EQ(ProgramFileTitle("/opt/sablo/Sablo"), "Sablo");
    EXPECT_EQ(ProgramFileTitle("/opt/sablo.d/Sablo.exe"), "Sablo");
    EXPECT_EQ(ProgramFileTitle("/home/u/.local/bin/sablo-2.0.bin"), "sablo-2.0");
    EXPECT_TRUE(HasMusicMarker("x \r\n \xC2\xB2musik/a.ogg"));
    EXPECT_FALSE(HasMusicMarker("musik"));
    EXPECT_FALSE(HasMusicMarker("\xC2\xB2prev"));
    // Typed by the user, in the middle or at the end: text, not a music block.
    EXPECT_FALSE(HasMusicMarker("x \xC2\xB2musik/a.ogg\r\nsuite"));
    EXPECT_FALSE(HasMusicMarker("x \xC2\xB2musik/a.ogg"));
}

} // namespace

namespace {

// A tick that finds nothing due remembers the earliest alarm; any change of the map
// must be seen by the next tick, whichever way the note was changed.
TEST_F(AlarmWatchTest, NoteChangedAfterAQuietTickIsSeen)
{
    AddNote("260310100000", Local(2026, 3, 11, 9, 0, 0));
    AddNote("260310100001", 0);
    Tick();
    EXPECT_TRUE(opened.empty());

    notes.find("260310100001")->m_alarm = DateTime::fromTime(Local(2026, 3, 10, 9, 0, 0));
    Tick();
    EXPECT_EQ(OpenedKeys(), std::vector<std::string>{"260310100001"});

    opened.clear();
    notes.remove("260310100001");
    Tick();
    EXPECT_TRUE(opened.empty());
    Reschedule("260310100000", Local(2026, 3, 10, 9, 59, 0));
    Tick();
    EXPECT_EQ(OpenedKeys(), std::vector<std::string>{"260310100000"});

    // Another map with the same notes is not mistaken for the first one.
    opened.clear();
    NotesMap other = notes;
    other.find("260310100000")->m_alarm = DateTime();
    AlarmWatchTick(platform, other, NoteWindow(), {}, raise);
    EXPECT_TRUE(opened.empty());
}

} // namespace
