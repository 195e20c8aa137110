#pragma once

#include "audit/CAuditEntry.h"
#include "audit/CEntryStore.h"
#include "audit/DateTimeValue.h"
#include "common/CSortedArray.h"

#include <string>
#include <vector>

class CLocalClock;

// A group as a log keeps it: what CEntryGroup holds, except that the entries
// stay where the log filed them and the group lists their positions there.
// Filing and sorting a group therefore never move an entry.
class CFiledGroup {
  public:
    CFiledGroup(std::string key, std::string action, const DateTimeValue& created);

    // Files the entry at a position of the log's filed entries: updates the
    // group's time and appends the position (not in sorted position).
    void AddPosition(int position, const CAuditEntry& entry, CLocalClock& clock);
    // The time rule alone, for an entry whose position is added later.
    void NoteEntryTime(const CAuditEntry& entry, CLocalClock& clock);
    // Adds positions filed after all the group holds. When `sorted` is set
    // they are in entry order already (equal entries in filing order).
    void AddSortedPositions(std::vector<int> positions, const CEntryStore& filed, bool sorted);
    // Puts the positions in the entry order of the entries there; entries
    // that compare equal keep the order in which they were filed.
    void SortPositions(const CEntryStore& filed);
    // With all positions but the last in order, moves the last one behind
    // every position whose entry is not greater than its entry.
    void SortLastPosition(const CEntryStore& filed);
    // Replaces the whole group (key, action, time and positions).
    void Assign(std::string key, std::string action, const DateTimeValue& time, std::vector<int> positions);
    // Changes positions after the filed entries were packed: old position p
    // becomes newPositions[p].
    void Renumber(const std::vector<int>& newPositions);

    const std::string& GetKey() const { return m_strKey; }
    const std::string& GetAction() const { return m_strAction; }
    const DateTimeValue& GetTime() const { return m_dtTime; }
    const std::vector<int>& GetPositions() const { return m_arrPositions; }

    // By time (DateTimeValue order).
    bool operator<(const CFiledGroup& other) const { return m_dtTime < other.m_dtTime; }

  private:
    std::string m_strKey;
    std::string m_strAction;
    DateTimeValue m_dtTime;
    std::vector<int> m_arrPositions;
};
