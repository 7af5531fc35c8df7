// The iCalendar export (sablo-notes export --ics) and the read of its events
// back into notes, at 1k, 10k and 100k notes.
#include "BenchNotes.h"

#include "ical/NoteEvent.h"
#include "ical/NotesCalendar.h"

#include <benchmark/benchmark.h>

namespace {

const int kAllDays[7] = {1, 1, 1, 1, 1, 1, 1};

void BM_Export(benchmark::State& state)
{
    const NotesMap& map = notes(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string ics = NotesToICalendar(map, kAllDays, "Europe/Paris", 1772798400);
        bytes = ics.size();
        benchmark::DoNotOptimize(ics.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// One resource per note, as a calendar server holds them, read back.
void BM_ResourceRoundTrip(benchmark::State& state)
{
    const NotesMap& map = notes(static_cast<int>(state.range(0)));
    EventOptions options;
    options.tzid = "Europe/Paris";
    options.now = 1772798400;
    for (auto _ : state) {
        size_t read = 0;
        for (const auto& [key, note] : map)
            read += EventResourceNote(NoteEventResource(note, options), options).has_value();
        benchmark::DoNotOptimize(read);
    }
}

} // namespace

BENCHMARK(BM_Export)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceRoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
