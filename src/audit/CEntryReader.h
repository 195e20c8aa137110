#pragma once

#include "audit/CAuditEntry.h"
#include "common/CSortedArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pugi {
class xpath_node_set;
}

// Reads the values of entry elements into entries. Every entry is read on
// its own, so a large log is read by two threads, each taking half of the
// elements; what the log does with the entries afterwards (filing them in
// file order) stays on the caller's thread.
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

  private:
    // Reads elements [begin, end); returns the index of the first element
    // that could not be read, or end.
    static std::size_t ReadRange(const pugi::xpath_node_set& elements, CSortedArray<CAuditEntry>& entries,
                                 int first, std::vector<std::uint64_t>& eventHashes, std::size_t begin,
                                 std::size_t end);
};
