/*
 * Implements the notes map as two structures over the same nodes: doubly linked bucket chains that
 * fix the iteration order, and a linear-probing index whose slots hold a node pointer and its
 * 64-bit hash. Nodes come from arrays that are never reallocated, so the pointers held by slots,
 * chains and the free list stay valid until clear or destruction. Removed nodes go on a free list
 * and are reused first. Every mutating or non-const access calls touch, which gives the map a new
 * generation from one counter shared by all maps.
 */
#include "notes/NotesMap.h"

#include <algorithm>
#include <cstring>

// Each byte is sign-extended before it is added, so bytes of 0x80 and above subtract. For "ab", h
// = 97, then 97*33+98 = 3299, and 3299 % 17 puts the key in bucket 1.
uint32_t NotesMap::HashKey(std::string_view key)
{
    uint32_t h = 0;
    for (char c : key)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

// The index needs well-spread bits, which the bucket hash does not give. Keys
// are taken eight bytes at a time, then fully mixed.
uint64_t NotesMap::indexHash(std::string_view key)
{
    constexpr uint64_t kMul = 0xbf58476d1ce4e5b9ull;
    const char* p = key.data();
    size_t n = key.size();
    uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 29;
    }
    if (n > 0) {
        uint64_t word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * kMul;
        h ^= h >> 29;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

void NotesMap::touch()
{
    // The counter is shared by every map, so no two touches give the same generation, and 0 means
    // a map was never touched.
    static uint64_t counter = 0; // one thread: the GUI thread
    m_generation = ++counter;
}

NotesMap::NotesMap(const NotesMap& other) { copyFrom(other); }

NotesMap& NotesMap::operator=(const NotesMap& other)
{
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

NotesMap::NotesMap(NotesMap&& other) noexcept { stealFrom(other); }

NotesMap& NotesMap::operator=(NotesMap&& other) noexcept
{
    if (this != &other)
        stealFrom(other);
    return *this;
}

void NotesMap::stealFrom(NotesMap& other)
{
    touch();
    other.touch();
    m_slots = std::move(other.m_slots);
    m_blocks = std::move(other.m_blocks);
    m_blockUsed = other.m_blockUsed;
    m_blockSize = other.m_blockSize;
    m_free = other.m_free;
    m_size = other.m_size;
    m_heads = other.m_heads;
    other.m_slots.clear();
    other.m_blocks.clear();
    other.m_blockUsed = other.m_blockSize = other.m_size = 0;
    other.m_free = nullptr;
    other.m_heads.fill(nullptr);
}

void NotesMap::copyFrom(const NotesMap& other)
{
    touch();
    reserve(other.size());
    // Inserting each chain from tail to head rebuilds it in the same order.
    for (int b = 0; b < kBuckets; ++b) {
        const Node* tail = other.m_heads[b];
        while (tail && tail->next)
            tail = tail->next;
        for (const Node* n = tail; n; n = n->prev)
            (*this)[n->key] = n->note;
    }
}

size_t NotesMap::findSlot(std::string_view key, uint64_t hash) const
{
    // Needs a non-empty, power-of-two index. The loop ends because insert keeps at least half the
    // slots empty. The stored hash is compared before the key, so most mismatches cost no string
    // compare.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (!s.node || (s.hash == hash && s.node->key == key))
            return i;
    }
}

void NotesMap::growIndex(size_t minSlots)
{
    // The index only grows: a request for 200 gives 256 slots, and a request at or below the
    // current size does nothing. Old slots are placed again with their stored hash, so no key is
    // rehashed.
    size_t n = 16;
    while (n < minSlots)
        n *= 2;
    if (n <= m_slots.size())
        return;
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(n, Slot{});
    for (const Slot& s : old)
        if (s.node)
            m_slots[findSlot(s.node->key, s.hash)] = s;
}

void NotesMap::reserve(size_t n)
{
    // For example, reserve(1000) on an empty map gives 2048 slots and one block of 1000 nodes.
    // Nodes on the free list are not counted as room.
    growIndex(2 * n);
    const size_t spare = m_blockSize - m_blockUsed;
    if (n > m_size + spare) {
        // One block for all the notes still to come.
        m_blockSize = n - m_size;
        m_blocks.push_back(std::make_unique<Node[]>(m_blockSize));
        m_blockUsed = 0;
    }
}

NotesMap::Node* NotesMap::newNode()
{
    if (m_free) {
        Node* n = m_free;
        m_free = n->next;
        n->next = nullptr;
        return n;
    }
    if (m_blockUsed == m_blockSize) {
        // Blocks grow with the map, between 16 and 4096 nodes: at 300 notes the next block holds
        // 300.
        m_blockSize = std::clamp<size_t>(m_size, 16, 4096);
        m_blocks.push_back(std::make_unique<Node[]>(m_blockSize));
        m_blockUsed = 0;
    }
    return &m_blocks.back()[m_blockUsed++];
}

void NotesMap::freeNode(Node* node)
{
    // shrink_to_fit gives back the key's buffer. The bucket field is left stale, and insert sets
    // it again.
    node->key.clear();
    node->key.shrink_to_fit();
    node->note = CAlarm{};
    node->prev = nullptr;
    node->next = m_free;
    m_free = node;
}

const CAlarm* NotesMap::find(const std::string& key) const
{
    // An empty index has no mask, so lookups on a new or cleared map stop here.
    if (m_slots.empty())
        return nullptr;
    const Slot& s = m_slots[findSlot(key, indexHash(key))];
    return s.node ? &s.node->note : nullptr;
}

CAlarm* NotesMap::find(const std::string& key)
{
    // The caller may change the note through the returned pointer, so this counts as a change even
    // on a miss.
    touch();
    return const_cast<CAlarm*>(static_cast<const NotesMap*>(this)->find(key));
}

CAlarm& NotesMap::operator[](const std::string& key) { return insert(key, indexHash(key)).note; }

NotesMap::Node& NotesMap::insert(const std::string& key, uint64_t hash)
{
    touch();
    // The index is grown before probing so that the slot reference below stays valid. An existing
    // key returns its node unchanged and keeps its chain place.
    if (2 * (m_size + 1) > m_slots.size())
        growIndex(2 * (m_size + 1));
    Slot& slot = m_slots[findSlot(key, hash)];
    if (slot.node)
        return *slot.node;
    Node* node = newNode();
    node->key = key;
    node->bucket = BucketOf(key);
    node->next = m_heads[node->bucket];
    if (node->next)
        node->next->prev = node;
    m_heads[node->bucket] = node;
    slot = Slot{node, hash};
    ++m_size;
    return *node;
}

void NotesMap::unlink(Node& node)
{
    if (node.prev)
        node.prev->next = node.next;
    else
        m_heads[node.bucket] = node.next;
    if (node.next)
        node.next->prev = node.prev;
}

bool NotesMap::remove(const std::string& key)
{
    touch();
    if (m_slots.empty())
        return false;
    size_t i = findSlot(key, indexHash(key));
    if (!m_slots[i].node)
        return false;
    Node* node = m_slots[i].node;
    unlink(*node);
    freeNode(node);
    --m_size;
    // Backward-shift deletion keeps every probe sequence unbroken.
    const size_t mask = m_slots.size() - 1;
    for (size_t j = (i + 1) & mask; m_slots[j].node; j = (j + 1) & mask) {
        // Example with 16 slots: the gap is at 3 and slot 4 has home 4, so it stays; slot 5 has
        // home 3, so it moves into 3 and the gap moves to 5. The walk ends at the first empty
        // slot.
        const size_t home = m_slots[j].hash & mask;
        // Move j into the gap at i unless its home lies cyclically in (i, j].
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = Slot{};
    return true;
}

void NotesMap::clear()
{
    touch();
    // Frees every node at once. The next insert starts a 16-slot index.
    m_slots.clear();
    m_blocks.clear();
    m_blockUsed = m_blockSize = m_size = 0;
    m_free = nullptr;
    m_heads.fill(nullptr);
}

std::vector<std::string> NotesMap::keys() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (const auto& [key, note] : *this)
        out.push_back(key);
    return out;
}

const NotesMap::Node* NotesMap::firstFrom(int bucket) const
{
    for (int b = bucket; b < kBuckets; ++b)
        if (m_heads[b])
            return m_heads[b];
    return nullptr;
}

NotesMap::const_iterator NotesMap::begin() const { return {this, firstFrom(0)}; }

NotesMap::const_iterator& NotesMap::const_iterator::operator++()
{
    // Past the tail of a chain it jumps to the head of the next non-empty bucket. A null node is
    // end().
    m_node = m_node->next ? m_node->next : m_map->firstFrom(m_node->bucket + 1);
    return *this;
}
