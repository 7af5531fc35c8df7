#pragma once
// Notes for the benchmarks: n notes of 60 to 200 characters of French words,
// some on several lines, with alarms spread over 25 years. The same seed gives
// the same notes in every benchmark program.

#include "notes/NotesFile.h"
#include "notes/NotesMap.h"

#include <iterator>
#include <map>
#include <cstdlib>
#include <random>
#include <string>

namespace {

const char* const kWords[] = {
    "Appeler", "le", "garage", "rendez-vous", "chez", "dentiste", "r\xC3\xA9union", "\xC3\xA9quipe",
    "acheter", "pain", "f\xC3\xAAte", "anniversaire", "de", "Andr\xC3\xA9", "pr\xC3\xA9parer", "dossier",
    "imp\xC3\xB4ts", "payer", "facture", "\xC3\xA9lectricit\xC3\xA9", "rappeler", "m\xC3\xA9" "decin", "\xC3\xA0",
    "9 h 30", "demain", "cong\xC3\xA9s", "No\xC3\xABl", "r\xC3\xA9server", "train", "pour", "Lyon", "caf\xC3\xA9"};

inline NotesMap makeNotes(int n)
{
    std::mt19937 rng(42);
    NotesMap map;
    map.reserve(n);
    long long key = 200101000000LL;
    for (int i = 0; i < n; ++i) {
        key += 1 + rng() % 5000;
        const std::string k = std::to_string(key);
        CAlarm& a = map[k];
        const size_t length = 60 + rng() % 141;
        while (a.m_text.size() < length) {
            if (!a.m_text.empty())
                a.m_text += rng() % 8 == 0 ? "\r\n" : " ";
            a.m_text += kWords[rng() % std::size(kWords)];
        }
        a.m_alarm = DateTime(38000 + rng() % 9000 + (rng() % 1440) / 1440.0);
        a.m_key = k;
        a.m_rect = {int32_t(rng() % 800), int32_t(rng() % 600), int32_t(800 + rng() % 400), int32_t(600 + rng() % 300)};
        a.m_typeCount = int32_t(rng() % 13 + 100 * (rng() % 3));
    }
    return map;
}

// A data file of the benchmark "what" at n notes, in $TMPDIR.
inline std::string pathFor(const char* what, int n)
{
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/sablo-bench-" + what + "-" + std::to_string(n) + ".dat";
}

// As the program holds them: read from the data file at start-up.
inline const NotesMap& notes(int n)
{
    static std::map<int, NotesMap> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        NotesMap loaded;
        ReadNotes(SerializeNotes(makeNotes(n)), loaded);
        it = cache.emplace(n, std::move(loaded)).first;
    }
    return it->second;
}

} // namespace
