#pragma once

#include "audit/CAuditEntry.h"
#include "audit/CEntryStore.h"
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
    // The number standing for an event value; the hash is its CGroupKeyIndex::Hash.
    std::uint32_t EventId(std::string_view event, std::uint64_t hash) { return m_events.Id(event, hash); }
    // Where the log keeps the index of the group of an event (by EventId),
    // and of the view (0) and modification (1) groups; -1 until it is known.
    int& GroupOfEvent(std::uint32_t event);
    int& GroupOfSharedKey(int which) { return m_sharedGroups[which]; }
    // Notes the entry filed at a position of the log's filed entries under a
    // group; event is the EventId of its event value.
    void Note(int position, int group, const CAuditEntry& entry, std::uint32_t event);
    // Gives every group the positions filed under it in this batch, in entry
    // order; entries that compare equal keep the order in which they were filed.
    void HandOver(CSortedArray<CFiledGroup>& groups, const CEntryStore& filed) const;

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
    std::vector<int> m_eventGroups;
    int m_sharedGroups[2] = {-1, -1};
};
