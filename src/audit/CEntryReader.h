#pragma once

#include "audit/CEntryStore.h"

#include <cstdint>
#include <vector>

namespace pugi {
class xml_node;
}

// Reads the values of a document's entry elements into a log's entries,
// before the log files them in file order.
class CEntryReader {
  public:
    // Appends an entry read from each "entry" element below the node, in
    // document order (the elements "//entry" selects in a document), to
    // entries, and the hash of its event value (CGroupKeyIndex::Hash), by
    // which the log files it, to eventHashes. Stops at the first element that
    // cannot be read (an unreadable time, exhausted memory), which adds
    // nothing. True when every element was read.
    static bool Read(const pugi::xml_node& root, CEntryStore& entries, std::vector<std::uint64_t>& eventHashes);

  private:
    static void ReadElement(const pugi::xml_node& element, CAuditEntry& entry);
};
