#pragma once
// One whole calendar sync, run on a local event loop until it ends (tests and benchmarks;
// the program itself never waits for one).

#include "notes/NotesMap.h"
#include "sync/CalendarSync.h"

#include <QEventLoop>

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
