#pragma once

#include <algorithm>

// Puts a range in the order `less` gives, and keeps elements that compare
// equal in the order they had. The one ordering routine of the audit log: its
// groups, the entries of each group, and a group copy's own entries all go
// through here. `less` need not order every pair (times that are not valid
// compare false both ways); such elements keep their place relative to the
// ones they cannot be ordered against wherever a merge leaves them.
template <class Iterator, class Less> void StableOrder(Iterator first, Iterator last, Less less)
{
    // Most groups are filed in order already; that costs one pass and no buffer.
    if (!std::is_sorted(first, last, less))
        std::stable_sort(first, last, less);
}
