/*
 * Tests NotesMap, a store of CAlarm notes keyed by string and split into hash buckets. Iteration
 * goes bucket by bucket, and inside a bucket the most recently inserted key comes first. The tests
 * pin the hash and bucket of fixed keys, then check ordering through insert, replace, remove, copy
 * and move. They compare the map against a list-per-bucket model under random operations, check
 * how ForEachNote behaves when its visitor edits the map, and run a hundred-thousand-note load.
 */
#include "notes/NotesMap.h"

#include <gtest/gtest.h>

#include <list>
#include <random>

namespace {

// Sets only key and text; every other CAlarm field keeps its default.
CAlarm note(const std::string& key, const std::string& text)
{
    CAlarm a;
    a.m_key = key;
    a.m_text = text;
    return a;
}

// Collecting texts in iteration order lets one comparison cover both bucket order and order within
// a bucket.
std::vector<std::string> textsInOrder(const NotesMap& map)
{
    std::vector<std::string> out;
    for (const auto& [key, n] : map)
        out.push_back(n.m_text);
    return out;
}

} // namespace

TEST(NotesMap, HashAndBucketOfKnownKeys)
{
    // Values worked out by hand; "é" checks that bytes are taken as signed.
    struct Case { const char* key; uint32_t hash; int bucket; } cases[] = {
        {"", 0u, 0},
        {"050312143005", 2015947192u, 16},
        {"050312143006", 2015947193u, 0},
        {"050312143009", 2015947196u, 3},
        {"\xC3\xA9", 4294965196u, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesMap::HashKey(c.key), c.hash) << c.key;
        EXPECT_EQ(NotesMap::BucketOf(c.key), c.bucket) << c.key;
    }
}

TEST(NotesMap, OrderHeadInsertionReplaceAndRemove)
{
    // 050312143006/17/28 share bucket 0; 050312143009 is alone in bucket 3.
    NotesMap map;
    map["050312143009"] = note("050312143009", "d");
    map["050312143006"] = note("050312143006", "a");
    map["050312143017"] = note("050312143017", "b");
    map["050312143028"] = note("050312143028", "c");
    // Bucket 0 is walked before bucket 3, and within bucket 0 the last key inserted (028) leads,
    // giving c, b, a, d.
    EXPECT_EQ(textsInOrder(map), (std::vector<std::string>{"c", "b", "a", "d"}));

    map["050312143017"].m_text = "B";            // replacing keeps the place
    EXPECT_EQ(textsInOrder(map), (std::vector<std::string>{"c", "B", "a", "d"}));

    // remove reports whether the key was present, so a second removal of the same key returns
    // false.
    EXPECT_TRUE(map.remove("050312143028"));
    EXPECT_FALSE(map.remove("050312143028"));
    EXPECT_EQ(textsInOrder(map), (std::vector<std::string>{"B", "a", "d"}));
    map["050312143028"] = note("050312143028", "c2"); // back at the head
    EXPECT_EQ(textsInOrder(map), (std::vector<std::string>{"c2", "B", "a", "d"}));

    ASSERT_NE(map.find("050312143006"), nullptr);
    EXPECT_EQ(map.find("050312143006")->m_text, "a");
    EXPECT_EQ(map.find("999999999999"), nullptr);
    EXPECT_EQ(map.size(), 4u);

    NotesMap copy = map;
    EXPECT_EQ(textsInOrder(copy), textsInOrder(map));
    NotesMap moved = std::move(copy);
    EXPECT_EQ(textsInOrder(moved), textsInOrder(map));
    // A moved-from map is left empty, with begin equal to end.
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.begin(), copy.end());
}

TEST(NotesMap, MatchesSimpleModelUnderRandomOperations)
{
    // The model keeps each bucket as a list, head first.
    std::list<std::pair<std::string, std::string>> model[NotesMap::kBuckets];
    NotesMap map;
    std::mt19937 rng(7);
    for (int step = 0; step < 20000; ++step) {
        // Only 400 distinct keys over 20000 steps, so keys recur and both present-key and
        // absent-key paths of insert and remove are exercised.
        const std::string key = std::to_string(100000000000LL + rng() % 400);
        // The model picks its chain with the same BucketOf, so it only mirrors order inside a
        // bucket; bucket order comes from walking the model array by index.
        auto& chain = model[NotesMap::BucketOf(key)];
        auto it = std::find_if(chain.begin(), chain.end(), [&](auto& p) { return p.first == key; });
        if (rng() % 3 == 0) {
            EXPECT_EQ(map.remove(key), it != chain.end());
            if (it != chain.end())
                chain.erase(it);
        } else {
            const std::string text = "t" + std::to_string(step);
            // operator[] on an absent key inserts a default note at the head of its bucket, which
            // emplace_front mirrors in the model.
            map[key].m_text = text;
            if (it != chain.end())
                it->second = text;
            else
                chain.emplace_front(key, text);
        }
    }
    std::vector<std::string> expected;
    for (const auto& chain : model)
        for (const auto& [k, t] : chain)
            expected.push_back(t);
    EXPECT_EQ(textsInOrder(map), expected);
    EXPECT_EQ(map.size(), expected.size());
}

TEST(NotesMap, WalkSurvivesChangesMadeByTheVisitor)
{
    NotesMap map;
    for (const char* k : {"050312143006", "050312143017", "050312143028", "050312143009", "050312143005"})
        map[k] = note(k, k);
    const std::vector<std::string> order = map.keys(); // 028 017 006 009 005

    std::vector<std::string> visited;
    // The visitor skips a key removed before its turn and does not visit keys added during the
    // walk. It may remove the current key, and each note is looked up when its turn comes, so a
    // later note's edit is seen.
    map.ForEachNote([&](const std::string& key, const CAlarm& n) {
        visited.push_back(key);
        EXPECT_EQ(n.m_text, key == order[3] ? "changed" : key); // looked up afresh
        if (key == order[0]) {
            map.remove(order[1]);                            // the next one
            map["050312143039"] = note("050312143039", "new"); // added during the walk
            map["050312143040"] = note("050312143040", "new");
        }
        if (key == order[2]) {
            map.remove(key);                                 // itself
            map[order[3]].m_text = "changed";                // replaces a later one
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{order[0], order[2], order[3], order[4]}));
    EXPECT_EQ(map.find(order[3])->m_text, "changed");
    // Five notes, two removed by the visitor and two added: still five.
    EXPECT_EQ(map.size(), 5u);

    int seen = 0;
    // Returning false stops the walk: the first call returns true (1 < 2), the second false (2 <
    // 2), so exactly two visits.
    map.ForEachNote([&](const std::string&, const CAlarm&) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST(NotesMap, HundredThousandNotes)
{
    NotesMap map;
    for (int i = 0; i < 100000; ++i) {
        const std::string key = std::to_string(200000000000LL + i);
        map[key].m_key = key;
    }
    for (int i = 0; i < 100000; i += 2)
        ASSERT_TRUE(map.remove(std::to_string(200000000000LL + i)));
    size_t n = 0;
    // Each key still matching its note's m_key shows that removing every even key left no entry
    // attached to the wrong key.
    for (const auto& [key, a] : map) {
        ASSERT_EQ(key, a.m_key);
        ++n;
    }
    EXPECT_EQ(n, 50000u);
    EXPECT_NE(map.find("200000000001"), nullptr);
    EXPECT_EQ(map.find("200000000002"), nullptr);
}
