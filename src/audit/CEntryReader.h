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
    // Appends an entry read from each element to entries, and the hash of
    // its event value (CGroupKeyIndex::Hash), by which the log files it, to
    // eventHashes. Stops at the first element that cannot be read (an
    // unreadable time, exhausted memory), which adds nothing; returns how
    // many were read.
    static std::size_t Read(const pugi::xpath_node_set& elements, CSortedArray<CAuditEntry>& entries,
                            std::vector<std::uint64_t>& eventHashes);
};
