// Loading and saving the data file at 1,000, 10,000 and 100,000 notes, against a
// baseline that writes the same bytes with a single write call (and fsync, as the
// save does).

#include "BenchNotes.h"
#include "notes/NotesFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

void BM_Load(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string path = pathFor("load", n);
    if (!WriteNotesFile(notes(n), path, OpenMode::CreateIfMissing).ok()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        auto map = std::make_unique<NotesMap>();
        const LoadResult r = LoadNotesFile(path, *map);
        if (!r.ok() || map->size() != notes(n).size())
            state.SkipWithError("load failed");
        // Freeing the map is not part of loading (the program frees it at exit).
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    unlink(path.c_str());
}

void BM_Save(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const NotesMap& map = notes(n);
    const std::string path = pathFor("save", n);
    for (auto _ : state) {
        if (!WriteNotesFile(map, path, OpenMode::CreateIfMissing).ok())
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    unlink(path.c_str());
}

void writeOnce(benchmark::State& state, bool sync)
{
    const int n = static_cast<int>(state.range(0));
    const std::string image = SerializeNotes(notes(n));
    const std::string path = pathFor("baseline", n);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()) ||
            (sync && fsync(fd) != 0))
            state.SkipWithError("baseline write failed");
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
    unlink(path.c_str());
}

void BM_BaselineWrite(benchmark::State& state) { writeOnce(state, true); }
void BM_BaselineWriteNoSync(benchmark::State& state) { writeOnce(state, false); }

// Serialising a map built note by note in key order: its records lie in memory
// in an order unrelated to the iteration order.
void BM_SerializeBuilt(benchmark::State& state)
{
    const NotesMap map = makeNotes(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SerializeNotes(map));
}

void BM_Serialize(benchmark::State& state)
{
    const NotesMap& map = notes(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SerializeNotes(map));
}

} // namespace

BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineWriteNoSync)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeBuilt)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
