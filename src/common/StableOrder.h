#pragma once

#include <algorithm>

// Puts a range in the order `less` gives, and keeps elements that compare
// equal in the order they had. The one ordering routine of the audit log: its
// groups, the entries of each group, and a group copy's own entries all go
// through here. `less` need not order every pair: a time that is not valid
// compares false both ways with every other, and such an element ends up
// wherever the merge leaves it (the same place for the same input).
template <class Iterator, class Less> void StableOrder(Iterator first, Iterator last, Less less)
{
    // Groups already in order (every Rebuild after the first) cost one pass.
    if (!std::is_sorted(first, last, less))
        std::stable_sort(first, last, less);
}
