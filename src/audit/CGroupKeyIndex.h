#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Finds a numbered text (an action or event of the audit log) by its hash
// without comparing it with every other: an open-addressing table of hashes
// and numbers. The texts stay with their owner, who compares them when a
// hash matches, so the table holds no copies of them. A slot takes 8 bytes,
// so the table of a log with ten thousand events stays in the cache.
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
            if (entry.check == Check(hash) && isKey(entry.index))
                return entry.index;
        }
    }
    // Adds a group; a key already present must not be added again.
    void Insert(std::uint64_t hash, int index);

  private:
    // The low 32 bits of the hash: they also place the slot, so the table
    // can grow without the full hashes.
    struct Slot {
        std::uint32_t check = 0;
        int index = -1;
    };
    static std::uint32_t Check(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }
    void Grow();

    std::vector<Slot> m_slots;
    std::size_t m_nMask = 0;
    std::size_t m_nCount = 0;
};
