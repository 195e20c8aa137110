#pragma once

#include "audit/CAuditEntry.h"
#include "common/CSortedArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pugi {
class xpath_node_set;
}

// Reads the values of entry elements into entries, in place, before the log
// files them in file order.
class CEntryReader {
  public:
    // Reads elements[i] into entries[first + i] for each element, the slots
    // being new entries, and notes the hash of each entry's event value
    // (CGroupKeyIndex::Hash) in eventHashes[i], by which the log files it.
    // Returns how many elements, from the first on, were
    // read before the first one that could not be (an unreadable time,
    // exhausted memory); all of them when every one was read. Slots at and
    // after that element are left in an unspecified state.
    static std::size_t Read(const pugi::xpath_node_set& elements, CSortedArray<CAuditEntry>& entries,
                            int first, std::vector<std::uint64_t>& eventHashes);
};
