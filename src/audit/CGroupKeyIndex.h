#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Finds a group by its key without searching the groups one by one: an
// open-addressing table of key hashes and group indices. The keys themselves
// stay with the groups; the caller compares them when a hash matches, so the
// table holds no copies of them.
class CGroupKeyIndex {
  public:
    static std::uint64_t Hash(std::string_view key);

    void Clear();
    // Calls isKey(index) for every group whose key has the hash, until it
    // answers true; returns that index, or -1.
    template <class IsKey> int Find(std::uint64_t hash, IsKey isKey) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t slot = hash & m_nMask;; slot = (slot + 1) & m_nMask) {
            const Slot& entry = m_slots[slot];
            if (entry.index < 0)
                return -1;
            if (entry.hash == hash && isKey(entry.index))
                return entry.index;
        }
    }
    // Adds a group; a key already present must not be added again.
    void Insert(std::uint64_t hash, int index);

  private:
    struct Slot {
        std::uint64_t hash = 0;
        int index = -1;
    };
    void Grow();

    std::vector<Slot> m_slots;
    std::size_t m_nMask = 0;
    std::size_t m_nCount = 0;
};
