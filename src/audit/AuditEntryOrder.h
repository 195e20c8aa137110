#pragma once

#include "audit/CAuditEntry.h"

#include <cstdint>
#include <vector>

// The positions of the entries listed, in entry order (action key, then
// event, then time): element i of the result is the position of the i-th
// entry in that order. Entries that compare equal keep the order in which
// they are listed. Sorts small numeric keys rather than entries, so it stays
// cheap for large groups.
std::vector<std::uint32_t> StableEntryOrder(const std::vector<const CAuditEntry*>& entries);
