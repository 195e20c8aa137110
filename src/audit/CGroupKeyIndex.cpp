/*
 * Maps a hash to an int index with linear probing in a table whose size is a power of two,
 * starting at 64 and doubling. An index of -1 marks a free slot; lookups end at the first free
 * slot they reach.
 */
#include "audit/CGroupKeyIndex.h"

#include <functional>

std::uint64_t CGroupKeyIndex::Hash(std::string_view key)
{
    return std::hash<std::string_view>{}(key);
}

void CGroupKeyIndex::Clear()
{
    // Swapping with an empty vector releases the table's memory, which clear() would keep.
    std::vector<Slot>().swap(m_slots);
    m_nMask = 0;
    m_nCount = 0;
}

void CGroupKeyIndex::Insert(std::uint64_t hash, int index)
{
    // At most three quarters full: probe runs stay short, and the table small.
    if ((m_nCount + 1) * 4 > m_slots.size() * 3)
        Grow();
    std::size_t slot = hash & m_nMask;
    while (m_slots[slot].index >= 0)
        slot = (slot + 1) & m_nMask;
    m_slots[slot] = {Check(hash), index};
    ++m_nCount;
}

void CGroupKeyIndex::Grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    const std::size_t size = old.empty() ? 64 : old.size() * 2;
    m_slots.assign(size, Slot());
    m_nMask = size - 1;
    for (const Slot& entry : old) {
        if (entry.index < 0)
            continue;
        // Only the low 32 bits are kept, which is enough while the mask has no higher bits.
        std::size_t slot = entry.check & m_nMask;
        while (m_slots[slot].index >= 0)
            slot = (slot + 1) & m_nMask;
        m_slots[slot] = entry;
    }
}
