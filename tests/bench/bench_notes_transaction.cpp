// The save of one note through the transaction (lock, check that nobody else
// wrote the file, write, unlock) against the plain save of the whole map, the
// trial write the note window's Save makes first, and the reload after another
// writer's save against the load at start, at 100,000 notes.

#include "BenchNotes.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "platform/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {

void BM_PlainSave(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    NotesMap map = notes(n);
    const std::string path = pathFor("tx-plain", n);
    CAlarm note = *map.find(map.keys().front());
    int i = 0;
    for (auto _ : state) {
        note.m_text = "edited " + std::to_string(i++);
        map[note.m_key] = note;
        if (!WriteNotesFile(map, path, OpenMode::CreateIfMissing).ok())
            state.SkipWithError("save failed");
    }
    unlink(path.c_str());
}

void BM_TransactionSave(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    NotesMap map = notes(n);
    const std::string path = pathFor("tx-tx", n);
    if (!WriteNotesFile(map, path, OpenMode::CreateIfMissing).ok()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    RememberNotesFileStamp(path, StampNotesFile(path));
    NoteChange change;
    change.note = *map.find(map.keys().front());
    int i = 0;
    for (auto _ : state) {
        change.note.m_text = "edited " + std::to_string(i++);
        const NotesTransactionResult r = ChangeNotesFile(map, path, change);
        if (!r.ok() || r.reloaded)
            state.SkipWithError("transaction failed or reloaded");
    }
    unlink(path.c_str());
    unlink(NotesLockPath(path).c_str());
}

// The trial a Save makes before it reads the window (a small file written beside the data
// file, flushed and removed): the share it adds to the transaction above.
void BM_TrialBeforeSave(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string path = pathFor("tx-trial", n);
    if (!WriteNotesFile(notes(n), path, OpenMode::CreateIfMissing).ok()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        if (!ProbeFileWrite(path).ok())
            state.SkipWithError("the trial failed");
    }
    unlink(path.c_str());
}

void BM_LoadAtStart(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string path = pathFor("tx-load", n);
    if (!WriteNotesFile(notes(n), path, OpenMode::CreateIfMissing).ok()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        auto map = std::make_unique<NotesMap>();
        if (!LoadNotesFileTracked(path, *map).ok())
            state.SkipWithError("load failed");
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    unlink(path.c_str());
}

// The running program's map is replaced by the file another writer saved (the
// old map's memory is given back inside the timing: the reload does that).
void BM_ReloadAfterOtherWriter(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const NotesMap& theirs = notes(n);
    const std::string path = pathFor("tx-reload", n);
    auto mine = std::make_unique<NotesMap>(theirs);
    for (auto _ : state) {
        state.PauseTiming();
        if (!WriteNotesFile(theirs, path, OpenMode::CreateIfMissing).ok()) // not remembered: another writer
            state.SkipWithError("cannot write the file");
        state.ResumeTiming();
        if (!ReloadNotesIfChanged(*mine, path))
            state.SkipWithError("no reload");
    }
    unlink(path.c_str());
    unlink(NotesLockPath(path).c_str());
}

} // namespace

BENCHMARK(BM_PlainSave)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactionSave)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBeforeSave)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAtStart)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadAfterOtherWriter)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
