#pragma once

#include <algorithm>

// Puts a range in the order `less` gives, and keeps elements that compare
// equal in the order they had. The one ordering routine of the audit log: its
// groups, the entries of each group, and a group copy's own entries all go
// through here. `less` need not order every pair (times that are not valid
// compare false both ways); such elements keep their place relative to the
// ones they cannot be ordered against wherever a merge leaves them.
inline constexpr long kSmallRange = 32;

template <class Iterator, class Less> void StableOrder(Iterator first, Iterator last, Less less)
{
    // Many groups are filed in order already: that costs one pass.
    if (std::is_sorted(first, last, less))
        return;
    // A small range is sorted in place, without the buffer a merge needs:
    // only a strict "less" moves an element, so equal ones keep their order.
    if (last - first <= kSmallRange) {
        for (Iterator next = first + 1; next != last; ++next) {
            auto moving = std::move(*next);
            Iterator slot = next;
            for (; slot != first && less(moving, *(slot - 1)); --slot)
                *slot = std::move(*(slot - 1));
            *slot = std::move(moving);
        }
        return;
    }
    std::stable_sort(first, last, less);
}
