#pragma once

#include "audit/CAuditEntry.h"
#include "audit/CFiledGroup.h"
#include "audit/CGroupKeyIndex.h"
#include "common/CSortedArray.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entries a log files in one go (a whole file), sorted into their groups
// at the end. While an entry is filed, the little that its order depends on
// (action, event, time) is noted as numbers, so the final sort never goes
// back to the entries themselves.
class CFilingBatch {
  public:
    explicit CFilingBatch(std::size_t expectedEntries);

    // Notes the entry filed at a position of the log's filed entries under a group.
    // The hash is that of the entry's event value (CGroupKeyIndex::Hash).
    void Note(int position, int group, const CAuditEntry& entry, std::uint64_t eventHash);
    // Gives every group the positions filed under it in this batch, in entry
    // order; entries that compare equal keep the order in which they were filed.
    void HandOver(CSortedArray<CFiledGroup>& groups, const CSortedArray<CAuditEntry>& filed) const;

  private:
    // Numbers standing for strings: equal strings get equal numbers. Each
    // distinct string is kept once.
    class CStringIds {
      public:
        std::uint32_t Id(std::string_view text);
        std::uint32_t Id(std::string_view text, std::uint64_t hash);
        // The byte-wise rank of each number's string.
        std::vector<std::uint32_t> Ranks() const;

      private:
        std::vector<std::string> m_arrTexts;
        CGroupKeyIndex m_index;
    };

    struct Filed {
        int group;
        int position;
        std::uint32_t action;
        std::uint32_t event;
        long long seconds;
        bool timeValid;
    };

    CStringIds m_actions;
    CStringIds m_events;
    std::vector<Filed> m_arrFiled;
};
