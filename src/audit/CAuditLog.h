#pragma once

#include "audit/CAuditEntry.h"
#include "audit/CAuditLoadError.h"
#include "audit/CEntryGroup.h"
#include "audit/CEntryStore.h"

#include <cstdint>
#include <string>
#include <vector>

class CLocalClock;
namespace pugi {
class xml_document;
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
    // Files larger than this are refused: a log this size would already hold
    // millions of entries.
    static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

    // Reads a .qvva file into this new, empty log. True when the whole file
    // was read; false for a missing, unreadable, too large or malformed
    // file, an entry whose time cannot be read, or exhausted memory, with the
    // reason kept (GetLoadError). Entries read before a failure are filed.
    // Never throws.
    bool Load(const std::string& path);
    const CAuditLoadError& GetLoadError() const { return m_loadError; }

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
    // A copy of a shown entry (entries are kept packed, not as objects).
    CAuditEntry GetEntry(int index) const
    {
        return m_arrFiled.Get(m_arrEntries[static_cast<std::size_t>(index)]);
    }
    // One text or the time of a shown entry, without copying the entry; the
    // text stays valid while nothing is filed.
    std::string_view GetEntryText(int index, EntryField field) const
    {
        return m_arrFiled.GetText(m_arrEntries[static_cast<std::size_t>(index)], field);
    }
    DateTimeValue GetEntryTime(int index) const
    {
        return m_arrFiled.GetTime(m_arrEntries[static_cast<std::size_t>(index)]);
    }
    int GetGroupCount() const { return static_cast<int>(m_arrGroups.size()); }
    // A copy of a group with its entries, sorted.
    CEntryGroup GetGroup(int index) const;

  private:
    // A group as the log keeps it: key and action are numbers of texts of
    // m_arrFiled, and the entries are positions there, in filing order
    // until the next Rebuild puts them in entry order.
    struct Group {
        std::uint32_t key;
        std::uint32_t action;
        DateTimeValue time;
        std::vector<int> positions;
    };

    // Reads the entries of "//entry", in document order, into m_arrFiled,
    // up to the first that cannot be read (noted in m_loadError); the
    // number of entries read.
    int ReadEntries(const pugi::xml_document& document);
    // Files the entries at positions first to first + count - 1 of m_arrFiled.
    void FileEntries(int first, int count);
    // The index of the group of the entry at a position, made when there is
    // none, with the group's time brought up to date.
    int GroupForEntry(int position, CLocalClock& clock);
    int FindOrAddGroupIndex(std::uint32_t key, std::uint32_t action, CLocalClock& clock);
    // An entry's place in the entry order, as numbers.
    struct EntryKey {
        std::uint32_t action;
        std::uint32_t event;
        long long seconds;
        bool valid;
        int position;
    };
    // Puts positions of entries in entry order, given the rank of every text
    // number; keys is room to work in.
    void SortPositions(std::vector<int>& positions, const std::vector<std::uint32_t>& ranks,
                       std::vector<EntryKey>& keys) const;
    void IndexGroups();

    std::string m_strRecordingEventID;
    std::string m_strFilter;
    int m_nShownGroups = 0;
    bool m_bLoaded = false;
    CAuditLoadError m_loadError;
    std::vector<Group> m_arrGroups;
    // Every entry filed, in filing order; groups and the shown list refer to
    // them by position.
    CEntryStore m_arrFiled;
    // The shown entries, group after group: positions in m_arrFiled.
    std::vector<int> m_arrEntries;
    // The index of the first group with each key (by text number), -1 for
    // none; made again whenever the groups move.
    std::vector<int> m_groupOfKey;
    bool m_bGroupsIndexed = true;
};
