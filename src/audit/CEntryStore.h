#pragma once

#include "audit/CAuditEntry.h"

#include <memory>
#include <vector>

// The entries a log has filed, by position. Storage grows in fixed blocks,
// so adding an entry never moves those already stored: a log does not know
// how many entries its file holds until it has read them all, and moving a
// hundred thousand entries on every doubling would cost more than reading
// them. A copy is deep.
class CEntryStore {
  public:
    CEntryStore() = default;
    CEntryStore(const CEntryStore& other);
    CEntryStore(CEntryStore&&) noexcept = default;
    CEntryStore& operator=(const CEntryStore& other);
    CEntryStore& operator=(CEntryStore&&) noexcept = default;
    ~CEntryStore() = default;

    int GetSize() const { return m_nSize; }

    CAuditEntry& operator[](int position) { return m_blocks[Block(position)][Slot(position)]; }
    const CAuditEntry& operator[](int position) const { return m_blocks[Block(position)][Slot(position)]; }

    // Appends an entry with the default values; returns its position.
    int AddDefault();
    // Appends a copy or the moved entry; returns its position.
    int Add(CAuditEntry entry);
    // Drops the entries at and after the position.
    void Truncate(int size);

  private:
    static constexpr int kBlockBits = 8;
    static constexpr int kBlockSize = 1 << kBlockBits;
    static std::size_t Block(int position) { return static_cast<std::size_t>(position) >> kBlockBits; }
    static std::size_t Slot(int position) { return static_cast<std::size_t>(position) & (kBlockSize - 1); }

    // Every block but the last is full; the last has room up to kBlockSize.
    std::vector<std::unique_ptr<CAuditEntry[]>> m_blocks;
    int m_nSize = 0;
};
