#pragma once

#include <string>
#include <string_view>

// The labels the Audit Log dialog offers in its "Display:" list, in their
// order, and the action key of the display filter each one selects. Index 0,
// "Show All", selects every group (the empty key).
class CDisplayFilterList {
  public:
    static constexpr int kLabelCount = 28;

    // The label at an index from 0 to 27; empty outside.
    static std::string_view GetLabel(int index);
    // The action key for a label index; empty for 0 and any index outside 1 to 27.
    static std::string GetActionKey(int index);
    // The index of a label (exact, case-sensitive), or -1.
    static int FindLabel(std::string_view label);
};
