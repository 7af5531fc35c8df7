#pragma once
// The notes map: key string -> CAlarm.
//
// Its iteration order is part of the data file (records are written in that
// order) and decides which of several due notes opens first, so it is fixed:
// 17 buckets, h = h * 33 + (signed char)byte over the key's bytes (unsigned
// 32-bit, wrapping), bucket = h % 17; a new key goes to the head of its bucket's
// chain, replacing a record keeps its place, removing unlinks it; iteration runs
// bucket 0 to 16, each chain from head to tail.
//
// With 100,000 notes each chain holds thousands of entries, so lookups go through
// an auxiliary open-addressing index and the chains are doubly linked: insert,
// find and remove are O(1) while the chains only give the order. Records live in
// blocks allocated in insertion order (a loaded map lies in file order in memory),
// which keeps loading, saving and walking the map cache-friendly.

#include "notes/CAlarm.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class NotesMap {
    struct Node {
        std::string key;
        CAlarm note;
        Node* prev = nullptr;
        Node* next = nullptr; // in the bucket chain; in the free list for unused nodes
        int bucket = 0;
    };
    struct Slot {
        Node* node = nullptr;
        uint64_t hash = 0;
    };

public:
    static constexpr int kBuckets = 17;
    static uint32_t HashKey(std::string_view key);
    static int BucketOf(std::string_view key) { return static_cast<int>(HashKey(key) % kBuckets); }

    NotesMap() = default;
    NotesMap(const NotesMap& other);
    NotesMap& operator=(const NotesMap& other);
    NotesMap(NotesMap&& other) noexcept;
    NotesMap& operator=(NotesMap&& other) noexcept;
    ~NotesMap() = default;

    // Changes whenever the map may have changed (every non-const access), and differs
    // between maps: a cache of something computed over the notes keys on it.
    uint64_t generation() const { return m_generation; }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const CAlarm* find(const std::string& key) const;
    CAlarm* find(const std::string& key);
    // Lookup-or-create: a missing key gets an empty record at the head of its bucket.
    CAlarm& operator[](const std::string& key);
    // True when the key was there.
    bool remove(const std::string& key);
    void clear();
    // Room for n notes without rehashing the index.
    void reserve(size_t n);

    // Hint that key is about to be stored (loading uses it to fetch the index
    // entry while it reads the rest of a record); returns what store takes.
    uint64_t prefetch(std::string_view key) const
    {
        const uint64_t hash = indexHash(key);
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
        return hash;
    }
    // (*this)[key] = std::move(note), with hash as prefetch(key) returned it.
    void store(const std::string& key, uint64_t hash, CAlarm&& note) { insert(key, hash).note = std::move(note); }

    // Keys in iteration order.
    std::vector<std::string> keys() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<const std::string&, const CAlarm&>;
        using reference = value_type;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        reference operator*() const { return {m_node->key, m_node->note}; }
        const_iterator& operator++();
        const_iterator operator++(int) { auto old = *this; ++*this; return old; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_node == b.m_node; }

    private:
        friend class NotesMap;
        const_iterator(const NotesMap* map, const Node* node) : m_map(map), m_node(node) {}
        const NotesMap* m_map = nullptr;
        const Node* m_node = nullptr;
    };

    const_iterator begin() const;
    const_iterator end() const { return {this, nullptr}; }

    // Visits the notes present when the walk starts, in iteration order. Each one
    // is looked up afresh just before its visit and handed over as a copy, so the
    // visitor may store, replace or remove any note (the next ones included):
    // removed notes are skipped, notes added meanwhile are not visited. A visitor
    // returning bool ends the walk by returning false.
    template <class Visitor>
    void ForEachNote(Visitor&& visit) const
    {
        const std::vector<std::string> snapshot = keys();
        for (const std::string& key : snapshot) {
            const CAlarm* current = find(key);
            if (!current)
                continue;
            const CAlarm copy = *current;
            if constexpr (std::is_same_v<std::invoke_result_t<Visitor&, const std::string&, const CAlarm&>, bool>) {
                if (!visit(key, copy))
                    return;
            } else {
                visit(key, copy);
            }
        }
    }

private:
    static uint64_t indexHash(std::string_view key);
    void copyFrom(const NotesMap& other);
    void unlink(Node& node);
    const Node* firstFrom(int bucket) const;
    size_t findSlot(std::string_view key, uint64_t hash) const; // slot of the key, or of the gap to fill
    void growIndex(size_t minSlots);
    Node* newNode();
    Node& insert(const std::string& key, uint64_t hash); // finds or adds the key
    void freeNode(Node* node);
    void stealFrom(NotesMap& other);

    std::vector<Slot> m_slots;                   // power-of-two size, at most half full
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    size_t m_blockUsed = 0;                      // nodes handed out from the last block
    size_t m_blockSize = 0;
    Node* m_free = nullptr;                      // removed nodes, reused first
    size_t m_size = 0;
    uint64_t m_generation = 0;
    void touch();
    std::array<Node*, kBuckets> m_heads{};
};
