#pragma once

#include "audit/CAuditEntry.h"
#include "audit/CEntryGroup.h"
#include "audit/CEntryStore.h"
#include "audit/CFiledGroup.h"
#include "audit/CGroupKeyIndex.h"
#include "common/CSortedArray.h"

#include <cstdint>
#include <string>
#include <vector>

class CEntryChannel;
class CFilingBatch;
class CLocalClock;
namespace pugi {
class xml_node;
}

// The audit log of one recording event: every entry filed under its group,
// the groups in time order, and the flat list of the entries of the groups
// that pass the display filter, group after group. A copy is deep.
//
// Each group keeps its entries in entry order; entries that compare equal
// stay in the order they were filed. Groups stay in the order they were made
// until the first Rebuild, which sorts them by time; groups with equal times
// keep their order.
class CAuditLog {
  public:
    // Reads a .qvva file into this new, empty log. True when the whole file
    // was read; false for a missing, unreadable or malformed file, or an
    // entry whose time cannot be read. Entries filed before a failure stay
    // filed. Never throws.
    bool Load(const std::string& path);

    // Files a copy of the entry under its group.
    void AddEntry(const CAuditEntry& entry);
    // A copy of the group with the key; a new group with the key, the action
    // and the current time is appended first when there is none.
    CEntryGroup FindOrAddGroup(const std::string& key, const std::string& action);
    // Assigns the group (with its entries sorted) to the first group with the
    // key; nothing when there is none.
    void StoreGroup(const std::string& key, const CEntryGroup& group);

    // Sets the display filter (an action key; empty shows every group) and rebuilds.
    void SetFilter(const std::string& actionKey);
    // Sorts the groups by time and lists the entries of the groups whose
    // creating action is the filter (all groups for an empty filter). The
    // list stays as it is until the next Rebuild, whatever is filed meanwhile.
    void Rebuild();

    const std::string& GetRecordingEventID() const { return m_strRecordingEventID; }
    const std::string& GetFilter() const { return m_strFilter; }
    bool IsLoaded() const { return m_bLoaded; }
    int GetShownGroups() const { return m_nShownGroups; }
    int GetEntryCount() const { return static_cast<int>(m_arrEntries.size()); }
    const CAuditEntry& GetEntry(int index) const
    {
        return m_arrFiled[m_arrEntries[static_cast<std::size_t>(index)]];
    }
    int GetGroupCount() const { return m_arrGroups.GetSize(); }
    // A copy of a group with its entries.
    CEntryGroup GetGroup(int index) const;

  private:
    // The index of the group with the key, made (with the action and the
    // current time) when there is none.
    int FindOrAddGroupIndex(const std::string& key, const std::string& action, CLocalClock& clock);
    int FindOrAddGroupIndex(const std::string& key, const std::string& action, CLocalClock& clock,
                            std::uint64_t hash);
    // The index of the first group with the key, or -1.
    int FindGroupIndex(const std::string& key);
    // Files the entry at the end of m_arrFiled (already there) under its group.
    CFiledGroup& FileLastEntry(CLocalClock& clock);
    // Reads the entries of the document and files them in one batch; true
    // when every entry was read and filed. On two threads when asked and a
    // thread is to be had.
    bool ReadAndFile(const pugi::xml_node& document, bool twoThreads);
    // Reads the times of the entries that arrive on the channel and files
    // them, in the order they arrive (from position first on); returns the
    // position of the first that could not be read or filed, or -1. The
    // groups are touched by no other thread meanwhile.
    int FileFromChannel(CEntryChannel& channel, int first, CFilingBatch& batch);
    // Files a read entry, at a position of m_arrFiled, in the batch; the hash
    // is that of its event value. Touches no entry but this one.
    void FileReadEntry(const CAuditEntry& entry, int position, std::uint64_t eventHash, CFilingBatch& batch,
                       CLocalClock& clock);
    // Drops the filed entries that neither a group nor the shown list holds.
    void PackFiledEntries();
    void BuildGroupIndex();
    void DropGroupIndex();

    std::string m_strRecordingEventID;
    std::string m_strFilter;
    int m_nShownGroups = 0;
    bool m_bLoaded = false;
    CSortedArray<CFiledGroup> m_arrGroups;
    // Every entry filed, in filing order; groups and the shown list refer to
    // them by position, so an entry is kept once and never moved while filing
    // and sorting.
    CEntryStore m_arrFiled;
    // The shown entries, group after group: positions in m_arrFiled.
    std::vector<int> m_arrEntries;
    // Entries of m_arrFiled that no group holds any more (StoreGroup replaced them).
    int m_nReplaced = 0;

    // Group key -> index of the first group with that key in m_arrGroups,
    // so filing an entry does not search the groups one by one. Made again
    // whenever the groups move.
    CGroupKeyIndex m_groupIndex;
    bool m_bGroupIndexValid = true;
};
