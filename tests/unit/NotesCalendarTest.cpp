// The iCalendar export's parts that the command-line table cannot reach: the
// advance warning, the music block, long lines.

#include "notes/NextAlarm.h"
#include "notes/NotesCalendar.h"
#include "notes/NotesMap.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(NotesCalendar, WarningBecomesAnAlarmBeforeTheRealStartAndLongLinesAreFolded)
{
    const int partTime[7] = {1, 1, 1, 1, 1, 0, 0};
    NotesMap notes;
    CAlarm& n = notes["260306093000"];
    n.m_key = "260306093000";
    // Rings 10 minutes before 2026-03-06 10:00, as the note window stores it.
    const long long seconds = AdvanceWarningSeconds(-600.0 / 86400.0);
    n.m_text = std::string("Dentiste \xC3\xA9") + std::string(120, 'x') +
        WarningBlock("Vous avez demand\xC3\xA9 \xC3\xA0 \xC3\xAAtre pr\xC3\xA9venu(e) 10 Minute(s) avant.", seconds) +
        MusicBlock("/home/u/son.wav");
    n.m_alarm = DateTime(DateTime::fromFields(2026, 3, 6, 10, 0, 0).m_dt - 600.0 / 86400.0, DateTime::Valid);
    n.m_typeCount = 0;

    const std::string ics = NotesToICalendar(notes, partTime, "Europe/Paris");
    const auto split = SplitWarningBlock(SplitMusicBlock(n.m_text)->text, n.m_alarm);
    ASSERT_TRUE(split);
    const std::string start = "DTSTART;TZID=Europe/Paris:" +
        [&] { const CalendarFields f = SplitDateTime(split->alarm.m_dt); char b[32];
              std::snprintf(b, sizeof b, "%04d%02d%02dT%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
              return std::string(b); }();
    EXPECT_NE(ics.find(start + "\r\n"), std::string::npos) << ics;
    const long long before = split->alarm.toTime() - n.m_alarm.toTime();
    EXPECT_GE(before, 600);
    EXPECT_NE(ics.find("BEGIN:VALARM\r\nACTION:DISPLAY\r\n"), std::string::npos);
    EXPECT_NE(ics.find("TRIGGER:-PT" + std::to_string(before) + "S\r\n"), std::string::npos) << ics;
    EXPECT_EQ(ics.find("musik"), std::string::npos);
    EXPECT_EQ(ics.find("son.wav"), std::string::npos);
    EXPECT_EQ(ics.find("prev"), std::string::npos);

    std::istringstream lines(ics);
    std::string line;
    std::string unfolded;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        EXPECT_LE(line.size(), 76u) << line; // 75 octets and the CR
        unfolded += line[0] == ' ' ? line.substr(1, line.size() - 2) : "\n" + line.substr(0, line.size() - 1);
    }
    EXPECT_NE(unfolded.find("\nSUMMARY:Dentiste \xC3\xA9" + std::string(120, 'x') + "\n"), std::string::npos);
}
