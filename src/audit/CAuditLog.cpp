#include "audit/CAuditLog.h"

#include "audit/AuditActionKeys.h"
#include "audit/CEntryChannel.h"
#include "audit/CEntryReader.h"
#include "audit/CFilingBatch.h"
#include "audit/CLocalClock.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// From this size on, a log is filed on a second thread while it is read: a
// thread costs about as much as filing a few hundred entries.
constexpr std::uintmax_t kBytesForTwoThreads = 256 * 1024;

const std::string& ViewGroupKey()
{
    static const std::string key(kViewAction);
    return key;
}

const std::string& ModificationGroupKey()
{
    static const std::string key(kModificationAction);
    return key;
}

// The key of the group an entry is filed under: all views share one group,
// all modifications another, every other entry goes with its event.
const std::string& GroupKeyOf(const CAuditEntry& entry)
{
    if (entry.GetAction() == kViewAction)
        return ViewGroupKey();
    if (entry.GetAction() == kModificationAction)
        return ModificationGroupKey();
    return entry.GetEvent();
}

// The hash of a group key; those of the view and modification groups are
// worked out once.
std::uint64_t GroupKeyHash(const std::string& key)
{
    static const std::uint64_t view = CGroupKeyIndex::Hash(ViewGroupKey());
    static const std::uint64_t modification = CGroupKeyIndex::Hash(ModificationGroupKey());
    if (&key == &ViewGroupKey())
        return view;
    if (&key == &ModificationGroupKey())
        return modification;
    return CGroupKeyIndex::Hash(key);
}

// The action a new group keeps for the display filter: that of the entry
// that makes it (the group key itself for views and modifications).
const std::string& GroupActionOf(const CAuditEntry& entry)
{
    const std::string& key = GroupKeyOf(entry);
    return &key == &entry.GetEvent() ? entry.GetAction() : key;
}

// The string value of "//qvva/@recordingEventID": the attribute of the first
// qvva element in document order that has one. A log's own root element is
// that element, and nothing precedes it; only other documents need the query,
// which walks the whole tree.
std::string RecordingEventID(const pugi::xml_document& document)
{
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "qvva") == 0)
        if (const pugi::xml_attribute id = root.attribute("recordingEventID"))
            return id.value();
    return pugi::xpath_query("//qvva/@recordingEventID").evaluate_string(document);
}

} // namespace

bool CAuditLog::Load(const std::string& path)
{
    m_bLoaded = false;

    // Only a regular file is read: a folder, a pipe or a device would make the
    // parser ask for absurd amounts of memory or wait for ever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    pugi::xml_document document;
    if (!document.load_file(path.c_str()))
        return false;

    try {
        // Local times follow the time zone in force when the log is read.
        tzset();
        m_strRecordingEventID = RecordingEventID(document);
        if (!ReadAndFile(document, !error && size >= kBytesForTwoThreads))
            return false;
        SetFilter(std::string());
    } catch (const std::exception&) {
        return false;
    }
    m_bLoaded = true;
    return true;
}

bool CAuditLog::ReadAndFile(const pugi::xml_node& document, bool twoThreads)
{
    // The entries of "//entry" are read in place, where they are kept, and
    // filed in file order, up to the first that could not be read: what was
    // filed before a failure stays filed. A large log is filed on a second
    // thread while it is still being read; the filing side also reads the
    // times, so that only one thread asks the C library for local times.
    const int first = m_arrFiled.GetSize();
    CEntryChannel channel;
    CFilingBatch batch;
    int failedAt = -1;
    const auto file = [&] { failedAt = FileFromChannel(channel, first, batch); };
    std::thread filer;
    bool started = false;
    if (twoThreads) {
        try {
            filer = std::thread(file);
            started = true;
        } catch (const std::exception&) {
            // No thread to be had: everything is filed here once it is read.
        }
    }
    CEntryReader::Outcome read;
    {
        // Whatever happens, the filing side learns that nothing more comes
        // and is waited for.
        struct Finish {
            CEntryChannel& channel;
            std::thread& filer;
            ~Finish()
            {
                channel.Close();
                if (filer.joinable())
                    filer.join();
            }
        } finish{channel, filer};
        read = CEntryReader::Read(document, m_arrFiled, channel);
    }
    if (!started)
        file();
    const int end = failedAt >= 0 ? failedAt : first + read.sent;
    m_arrFiled.Truncate(end);
    batch.HandOver(m_arrGroups, m_arrFiled);
    return read.whole && failedAt < 0;
}

int CAuditLog::FileFromChannel(CEntryChannel& channel, int first, CFilingBatch& batch)
{
    CLocalClock clock;
    int next = first;
    try {
        std::vector<CEntryChannel::Batch> received;
        while (channel.Receive(received)) {
            for (const CEntryChannel::Batch& items : received) {
                for (const CEntryChannel::Item& item : items) {
                    if (item.timeText != nullptr)
                        item.entry->SetValue("dateTime", item.timeText);
                    FileReadEntry(*item.entry, item.position, item.eventHash, batch, clock);
                    ++next;
                }
            }
        }
    } catch (const std::exception&) {
        channel.Stop();
        return next;
    }
    return -1;
}

void CAuditLog::FileReadEntry(const CAuditEntry& entry, int position, std::uint64_t eventHash,
                              CFilingBatch& batch, CLocalClock& clock)
{
    const std::string& key = GroupKeyOf(entry);
    const bool byEvent = &key == &entry.GetEvent();
    const std::uint32_t event = batch.EventId(entry.GetEvent(), eventHash);
    // The batch remembers the group of each event and of the view and
    // modification groups, so the groups are searched once per key.
    int& group =
        byEvent ? batch.GroupOfEvent(event) : batch.GroupOfSharedKey(&key == &ViewGroupKey() ? 0 : 1);
    if (group < 0)
        group =
            FindOrAddGroupIndex(key, GroupActionOf(entry), clock, byEvent ? eventHash : GroupKeyHash(key));
    batch.Note(position, group, entry, event);
    m_arrGroups[group].NoteEntryTime(entry, clock);
}

void CAuditLog::AddEntry(const CAuditEntry& entry)
{
    m_arrFiled.Add(entry);
    try {
        CLocalClock clock;
        FileLastEntry(clock).SortLastPosition(m_arrFiled);
    } catch (...) {
        m_arrFiled.Truncate(m_arrFiled.GetSize() - 1);
        throw;
    }
}

CEntryGroup CAuditLog::FindOrAddGroup(const std::string& key, const std::string& action)
{
    CLocalClock clock;
    return GetGroup(FindOrAddGroupIndex(key, action, clock));
}

void CAuditLog::StoreGroup(const std::string& key, const CEntryGroup& group)
{
    const int index = FindGroupIndex(key);
    if (index < 0)
        return;

    // The group's entries are filed anew (sorted, as any group copy is);
    // those the group held before stay where they are until the next
    // Rebuild, as the shown list may still refer to them.
    const CEntryGroup stored(group);
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(stored.GetEntries().GetSize()));
    for (const CAuditEntry& entry : stored.GetEntries()) {
        positions.push_back(m_arrFiled.GetSize());
        m_arrFiled.Add(entry);
    }
    CFiledGroup& target = m_arrGroups[index];
    m_nReplaced += static_cast<int>(target.GetPositions().size());
    target.Assign(stored.GetKey(), stored.GetAction(), stored.GetTime(), std::move(positions));
    if (stored.GetKey() != key)
        DropGroupIndex();
}

void CAuditLog::SetFilter(const std::string& actionKey)
{
    m_strFilter = actionKey;
    Rebuild();
}

void CAuditLog::Rebuild()
{
    std::stable_sort(m_arrGroups.begin(), m_arrGroups.end());
    DropGroupIndex();
    m_arrEntries.clear();
    if (m_nReplaced > 0)
        PackFiledEntries();

    m_nShownGroups = 0;
    const auto shown = [this](const CFiledGroup& group) {
        return m_strFilter.empty() || group.GetAction() == m_strFilter;
    };
    std::size_t total = 0;
    for (const CFiledGroup& group : m_arrGroups)
        if (shown(group))
            total += group.GetPositions().size();
    m_arrEntries.reserve(total);
    for (const CFiledGroup& group : m_arrGroups) {
        if (!shown(group))
            continue;
        ++m_nShownGroups;
        m_arrEntries.insert(m_arrEntries.end(), group.GetPositions().begin(), group.GetPositions().end());
    }
}

CEntryGroup CAuditLog::GetGroup(int index) const
{
    const CFiledGroup& group = m_arrGroups[index];
    CSortedArray<CAuditEntry> entries;
    entries.Reserve(static_cast<int>(group.GetPositions().size()));
    for (int position : group.GetPositions())
        entries.Add(m_arrFiled[position]);
    return CEntryGroup(group.GetKey(), group.GetAction(), group.GetTime(), std::move(entries));
}

int CAuditLog::FindGroupIndex(const std::string& key)
{
    if (!m_bGroupIndexValid)
        BuildGroupIndex();
    return m_groupIndex.Find(CGroupKeyIndex::Hash(key),
                             [&](int index) { return m_arrGroups[index].GetKey() == key; });
}

int CAuditLog::FindOrAddGroupIndex(const std::string& key, const std::string& action, CLocalClock& clock)
{
    return FindOrAddGroupIndex(key, action, clock, CGroupKeyIndex::Hash(key));
}

int CAuditLog::FindOrAddGroupIndex(const std::string& key, const std::string& action, CLocalClock& clock,
                                   std::uint64_t hash)
{
    if (!m_bGroupIndexValid)
        BuildGroupIndex();
    const int found = m_groupIndex.Find(hash, [&](int index) { return m_arrGroups[index].GetKey() == key; });
    if (found >= 0)
        return found;

    // Until the new group is in the index too, the index is incomplete.
    m_bGroupIndexValid = false;
    const int index = m_arrGroups.Add(CFiledGroup(key, action, clock.Now()));
    m_groupIndex.Insert(hash, index);
    m_bGroupIndexValid = true;
    return index;
}

CFiledGroup& CAuditLog::FileLastEntry(CLocalClock& clock)
{
    const int position = m_arrFiled.GetSize() - 1;
    const CAuditEntry& entry = m_arrFiled[position];
    CFiledGroup& group = m_arrGroups[FindOrAddGroupIndex(GroupKeyOf(entry), GroupActionOf(entry), clock)];
    group.AddPosition(position, entry, clock);
    return group;
}

void CAuditLog::PackFiledEntries()
{
    std::vector<int> newPositions(static_cast<std::size_t>(m_arrFiled.GetSize()), -1);
    for (const CFiledGroup& group : m_arrGroups)
        for (int position : group.GetPositions())
            newPositions[static_cast<std::size_t>(position)] = 0;
    CEntryStore kept;
    for (int position = 0; position < m_arrFiled.GetSize(); ++position) {
        if (newPositions[static_cast<std::size_t>(position)] < 0)
            continue;
        newPositions[static_cast<std::size_t>(position)] = kept.GetSize();
        kept.Add(std::move(m_arrFiled[position]));
    }
    m_arrFiled = std::move(kept);
    for (CFiledGroup& group : m_arrGroups)
        group.Renumber(newPositions);
    m_nReplaced = 0;
}

void CAuditLog::BuildGroupIndex()
{
    m_groupIndex.Clear();
    for (int i = 0; i < m_arrGroups.GetSize(); ++i) {
        const std::string& key = m_arrGroups[i].GetKey();
        const std::uint64_t hash = CGroupKeyIndex::Hash(key);
        // Only the first group with a key is found.
        if (m_groupIndex.Find(hash, [&](int index) { return m_arrGroups[index].GetKey() == key; }) < 0)
            m_groupIndex.Insert(hash, i);
    }
    m_bGroupIndexValid = true;
}

void CAuditLog::DropGroupIndex()
{
    // Released, not just emptied: a loaded log is kept for the whole run.
    m_groupIndex.Clear();
    m_bGroupIndexValid = false;
}
