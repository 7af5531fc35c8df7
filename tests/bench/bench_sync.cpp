// The calendar sync with a real Radicale on 127.0.0.1: 10,000 notes sent to an empty
// calendar in one sync, then a sync with nothing changed. Time and requests of each.
//   build/bench/bench_sync [--benchmark_filter=...]      (skipped without radicale)

#include "BenchNotes.h"

#include "../support/RadicaleServer.h"
#include "../support/CalendarSyncSupport.h"

#include "ical/LocalZone.h"
#include "notes/NotesTransaction.h"
#include "sync/CalendarSync.h"
#include "sync/SyncJournal.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs one calendar sync of the map against the server at url, with the same user and password the
// benchmark starts the server with, and events in the local time zone.
SyncOutcome RunSync(const std::string& dataPath, const QString& url, NotesMap& map)
{
    SyncSetup setup;
    setup.dataPath = dataPath;
    setup.url = url.toStdString();
    setup.user = "bench";
    setup.password = "pw";
    setup.events.tzid = LocalTimeZoneName();
    return RunCalendarSync(setup, map);
}

void BM_SyncToEmptyRadicaleThenNothingChanged(benchmark::State& state)
{
    if (!RadicaleServer::available()) {
        state.SkipWithError("radicale is not installed");
        return;
    }
    const int n = int(state.range(0));
    for (auto _ : state) {
        // Each iteration gets a new temporary directory, a new server and a freshly written and
        // loaded data file, all outside the timing, so every first sync starts over.
        state.PauseTiming();
        QTemporaryDir dir;
        RadicaleServer server;
        if (!server.start(dir.path() + "/radicale", QStringLiteral("bench"), QStringLiteral("pw"))) {
            state.SkipWithError("radicale did not start");
            return;
        }
        const std::string path = (dir.path() + "/Sablo.dat").toStdString();
        WriteNotesFile(makeNotes(n), path, OpenMode::CreateIfMissing);
        NotesMap map;
        LoadNotesFileTracked(path, map);
        state.ResumeTiming();
        // The benchmark's own time covers both syncs, so a steady clock times them apart: t0 to t1
        // gives first_s, and t1 to t2 gives unchanged_ms.
        const auto t0 = std::chrono::steady_clock::now();
        const SyncOutcome first = RunSync(path, server.url(), map);
        const auto t1 = std::chrono::steady_clock::now();
        const SyncOutcome second = RunSync(path, server.url(), map);
        const auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        // The run counts only if both syncs succeed, the first sent exactly n notes and the server
        // holds n items for "bench". At 1000 notes, first.sent must be 1000.
        if (!first.ok() || !second.ok() || first.sent != n || server.items(QStringLiteral("bench")).size() != n) {
            state.SkipWithError(("sync failed: " + SyncOutcomeText(first) + " / " + SyncOutcomeText(second)).c_str());
            return;
        }
        state.counters["first_s"] = std::chrono::duration<double>(t1 - t0).count();
        state.counters["first_requests"] = first.requests;
        state.counters["unchanged_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.counters["unchanged_requests"] = second.requests;
        state.ResumeTiming();
    }
}
// One iteration, in wall-clock time, because each run starts a server and sends up to 10,000 notes
// over the network.
BENCHMARK(BM_SyncToEmptyRadicaleThenNothingChanged)->ArgName("notes")->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any benchmark runs, so the Qt objects they create have
    // one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
