#include "notes/NotesMap.h"

uint32_t NotesMap::HashKey(std::string_view key)
{
    uint32_t h = 0;
    for (char c : key)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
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

NotesMap::NotesMap(NotesMap&& other) noexcept
    : m_index(std::move(other.m_index)), m_heads(other.m_heads)
{
    other.m_index.clear();
    other.m_heads.fill(nullptr);
}

NotesMap& NotesMap::operator=(NotesMap&& other) noexcept
{
    if (this != &other) {
        m_index = std::move(other.m_index);
        m_heads = other.m_heads;
        other.m_index.clear();
        other.m_heads.fill(nullptr);
    }
    return *this;
}

void NotesMap::copyFrom(const NotesMap& other)
{
    m_index.reserve(other.size());
    // Inserting each chain from tail to head rebuilds it in the same order.
    for (int b = 0; b < kBuckets; ++b) {
        const Node* tail = other.m_heads[b];
        while (tail && tail->next)
            tail = tail->next;
        for (const Node* n = tail; n; n = n->prev)
            (*this)[*n->key] = n->note;
    }
}

const CAlarm* NotesMap::find(const std::string& key) const
{
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &it->second.note;
}

CAlarm* NotesMap::find(const std::string& key)
{
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &it->second.note;
}

CAlarm& NotesMap::operator[](const std::string& key)
{
    auto [it, inserted] = m_index.try_emplace(key);
    Node& node = it->second;
    if (inserted) {
        node.key = &it->first;
        node.bucket = BucketOf(key);
        node.next = m_heads[node.bucket];
        if (node.next)
            node.next->prev = &node;
        m_heads[node.bucket] = &node;
    }
    return node.note;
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
    auto it = m_index.find(key);
    if (it == m_index.end())
        return false;
    unlink(it->second);
    m_index.erase(it);
    return true;
}

void NotesMap::clear()
{
    m_index.clear();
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
    m_node = m_node->next ? m_node->next : m_map->firstFrom(m_node->bucket + 1);
    return *this;
}
