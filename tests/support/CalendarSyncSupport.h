#pragma once
// What the calendar sync's tests and benchmark share: a whole sync run on a local event
// loop until it ends (the program itself never waits for one), a note to sync, and the
// QCoreApplication that QtNetwork needs in a test without windows.

#include "notes/CAlarm.h"
#include "notes/NotesMap.h"
#include "sync/CalendarSync.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <string>

inline SyncOutcome RunCalendarSync(const SyncSetup& setup, NotesMap& map)
{
    CalendarSync sync(setup, map);
    SyncOutcome outcome;
    QEventLoop loop;
    sync.start([&](const SyncOutcome& o) {
        outcome = o;
        loop.quit();
    });
    loop.exec();
    return outcome;
}

// A one-off note at 14 March 2027 09:00 in its window's usual place.
inline CAlarm SyncTestNote(const std::string& key, const std::string& text)
{
    CAlarm n;
    n.m_key = key;
    n.m_text = text;
    n.m_alarm = DateTime(46460.375);
    n.m_rect = {200, 150, 706, 597};
    return n;
}

inline void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "sync_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}
