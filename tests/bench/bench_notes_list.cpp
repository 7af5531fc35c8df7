// The notes list and the text search at 1,000, 10,000 and 100,000 notes:
// the list window from the command to its first rows painted, a click on each
// heading (re-sort and repaint), the rebuild after a note window closed, and a
// search that finds nothing (the scan of every note's text).

#include "BenchNotes.h"
#include "browse/NotesListModel.h"
#include "browse/TextSearch.h"
#include "core/Globals.h"
#include "gui/noteslist/CListeNotes.h"
#include "platform/fake/FakePlatform.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

NotesMap& mutableNotes(int n)
{
    static std::map<int, NotesMap> copies;
    auto it = copies.find(n);
    if (it == copies.end())
        it = copies.emplace(n, notes(n)).first;
    return it->second;
}

void paintNow(CListeNotes& list)
{
    list.listView()->viewport()->repaint();
    QCoreApplication::processEvents();
}

// From the command to the first rows on screen: the window built, filled, shown and painted.
void BM_ListFirstRowsShown(benchmark::State& state)
{
    NotesMap& map = mutableNotes(int(state.range(0)));
    FakePlatform platform;
    for (auto _ : state) {
        auto list = std::make_unique<CListeNotes>(platform, map);
        list->FillList(0, NotesListModel::DateColumn);
        list->show();
        paintNow(*list);
        state.PauseTiming();
        list.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// A list window filled, shown and painted, as the user sees it.
struct ShownList {
    explicit ShownList(NotesMap& map) : list(platform, map)
    {
        list.FillList(0, NotesListModel::DateColumn);
        list.show();
        paintNow(list);
    }
    FakePlatform platform;
    CListeNotes list;
};

// A click on a heading: the rows re-sorted on that column and painted.
void headingClicks(benchmark::State& state, int column)
{
    ShownList shown(mutableNotes(int(state.range(0))));
    for (auto _ : state) {
        emit shown.list.listView()->header()->sectionClicked(column);
        paintNow(shown.list);
    }
}
void BM_ListResortDate(benchmark::State& state) { headingClicks(state, NotesListModel::DateColumn); }
void BM_ListResortNote(benchmark::State& state) { headingClicks(state, NotesListModel::NoteColumn); }

// A click on "Note" at once after the fill: the first sort of the rows by text.
void BM_ListNoteClickAtOnce(benchmark::State& state)
{
    ShownList shown(mutableNotes(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        shown.list.FillList(0, NotesListModel::DateColumn);
        paintNow(shown.list);
        state.ResumeTiming();
        emit shown.list.listView()->header()->sectionClicked(NotesListModel::NoteColumn);
        paintNow(shown.list);
    }
}

// The rebuild of a list on screen, as after a note window closed.
void BM_ListRefill(benchmark::State& state)
{
    ShownList shown(mutableNotes(int(state.range(0))));
    for (auto _ : state) {
        shown.list.FillList(0, NotesListModel::DateColumn);
        paintNow(shown.list);
    }
}

// A search that finds nothing looks at every note.
void BM_SearchFindsNothing(benchmark::State& state)
{
    const NotesMap& map = notes(int(state.range(0)));
    const QLocale fr(QLocale::French, QLocale::France);
    const NoteTextMatcher matcher("rendez-vous au zoo", fr);
    for (auto _ : state) {
        if (!FindMatchingNotes(map, matcher).empty())
            state.SkipWithError("the search found something");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline of the scan: reading every byte of every note's text once.
void BM_ReadEveryText(benchmark::State& state)
{
    const NotesMap& map = notes(int(state.range(0)));
    for (auto _ : state) {
        unsigned sum = 0;
        for (const auto& [key, note] : map)
            for (char c : note.m_text)
                sum += static_cast<unsigned char>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with a word every note may hold: most notes get upper-cased whole.
void BM_SearchCommonLetters(benchmark::State& state)
{
    const NotesMap& map = notes(int(state.range(0)));
    const QLocale fr(QLocale::French, QLocale::France);
    const NoteTextMatcher matcher("e a introuvable", fr);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindMatchingNotes(map, matcher));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ListFirstRowsShown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListResortDate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListResortNote)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNoteClickAtOnce)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRefill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFindsNothing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCommonLetters)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
