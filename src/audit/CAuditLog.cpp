#include "audit/CAuditLog.h"

#include "audit/AuditDateTime.h"
#include "audit/CEntryTimeError.h"
#include "audit/CLocalClock.h"
#include "common/CSortedArray.h"
#include "common/StableOrder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

using Kind = CAuditLoadError::Kind;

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
    m_loadError = CAuditLoadError();
    const auto fail = [this](Kind kind, std::string message) {
        m_loadError.m_kind = kind;
        m_loadError.m_strMessage = std::move(message);
        return false;
    };

    // Only a regular file is read: a folder, a pipe or a device would make the
    // parser ask for absurd amounts of memory or wait for ever.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return fail(Kind::unreadable, "no such file");
    if (error)
        return fail(Kind::unreadable, error.message());
    if (status.type() != std::filesystem::file_type::regular)
        return fail(Kind::unreadable, "not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return fail(Kind::unreadable, error.message());
    if (size > kMaxFileBytes)
        return fail(Kind::tooLarge,
                    "the file has " + std::to_string(size) + " bytes; an audit log may have at most 256 MiB");

    try {
        const int first = m_arrFiled.GetSize();
        int read = 0;
        {
            pugi::xml_document document;
            const pugi::xml_parse_result parsed = document.load_file(path.c_str());
            switch (parsed.status) {
            case pugi::status_ok:
                break;
            case pugi::status_file_not_found:
            case pugi::status_io_error:
                return fail(Kind::unreadable, "cannot be opened for reading");
            case pugi::status_out_of_memory:
                return fail(Kind::outOfMemory, "not enough memory to read the log");
            default:
                m_loadError.m_nOffset = parsed.offset;
                return fail(Kind::malformed, std::string("not well-formed XML: ") + parsed.description());
            }
            // Local times follow the time zone in force when the log is read.
            tzset();
            m_strRecordingEventID = RecordingEventID(document);
            // The texts kept are no longer than the file: room for them once.
            m_arrFiled.ReserveText(static_cast<std::size_t>(size));
            read = ReadEntries(document);
        }
        // The document is released before filing, so the two are never held
        // together with the groups.
        FileEntries(first, read);
        if (m_loadError.m_kind != Kind::none)
            return false;
        SetFilter(std::string());
    } catch (const std::bad_alloc&) {
        return fail(Kind::outOfMemory, "not enough memory to read the log");
    } catch (const std::length_error& tooLong) {
        return fail(Kind::tooLarge, tooLong.what());
    }
    m_bLoaded = true;
    return true;
}

int CAuditLog::ReadEntries(const pugi::xml_document& document)
{
    const CEntryStore::Texts defaults = CEntryStore::DefaultTexts();
    int read = 0;
    // One walk over the tree in document order, without a stack, so nesting
    // of any depth costs nothing extra. Texts are taken from the document
    // as they are and copied once, into the store.
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), "entry") == 0) {
            CEntryStore::Texts texts = defaults;
            DateTimeValue time;
            try {
                // Every time on the element must be readable; the last counts.
                for (const pugi::xml_attribute& attribute : node.attributes()) {
                    const std::string_view name(attribute.name());
                    if (name == "dateTime")
                        time = ParseEntryDateTime(attribute.value());
                    else
                        texts[static_cast<std::size_t>(CAuditEntry::FieldOf(name))] = attribute.value();
                }
            } catch (const CEntryTimeError& unreadable) {
                m_loadError.m_kind = Kind::badEntry;
                m_loadError.m_nEntry = read + 1;
                m_loadError.m_nOffset = node.offset_debug();
                m_loadError.m_strMessage = unreadable.what();
                return read;
            }
            texts[static_cast<std::size_t>(EntryField::detail)] = node.first_child().value();
            m_arrFiled.Add(texts, time);
            ++read;
        }
        // Down first, else to the next sibling of the nearest node that has one.
        pugi::xml_node next = node.first_child();
        while (!next && node) {
            next = node.next_sibling();
            if (!next)
                node = node.parent();
        }
        node = next;
    }
    return read;
}

int CAuditLog::GroupForEntry(int position, CLocalClock& clock)
{
    // All views share one group, all modifications another, every other
    // entry goes with its event (an event named like the view or
    // modification action joins that group). A new group keeps the action
    // of the entry that makes it.
    const std::uint32_t action = m_arrFiled.GetAction(position);
    const bool shared = action == CEntryStore::kViewText || action == CEntryStore::kModificationText;
    const int index = FindOrAddGroupIndex(shared ? action : m_arrFiled.GetEvent(position), action, clock);
    Group& group = m_arrGroups[static_cast<std::size_t>(index)];
    group.time = CEntryGroup::TimeAfterEntry(group.time, m_arrFiled.GetInterned(action),
                                             m_arrFiled.GetTime(position), clock);
    return index;
}

void CAuditLog::FileEntries(int first, int count)
{
    // Each group's list of positions is made once at its final size.
    CLocalClock clock;
    std::vector<int> groupOf(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        groupOf[static_cast<std::size_t>(i)] = GroupForEntry(first + i, clock);
    std::vector<std::size_t> counts(m_arrGroups.size(), 0);
    for (int group : groupOf)
        ++counts[static_cast<std::size_t>(group)];
    // Grown at least twofold, so filing entries one by one stays linear.
    for (std::size_t group = 0; group < counts.size(); ++group) {
        std::vector<int>& positions = m_arrGroups[group].positions;
        const std::size_t needed = positions.size() + counts[group];
        if (needed > positions.capacity())
            positions.reserve(std::max(needed, 2 * positions.capacity()));
    }
    for (int i = 0; i < count; ++i)
        m_arrGroups[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(i)])].positions.push_back(
            first + i);
}

void CAuditLog::AddEntry(const CAuditEntry& entry)
{
    FileEntries(m_arrFiled.Add(entry), 1);
}

CEntryGroup CAuditLog::FindOrAddGroup(const std::string& key, const std::string& action)
{
    CLocalClock clock;
    const std::uint32_t keyText = m_arrFiled.Intern(key);
    return GetGroup(FindOrAddGroupIndex(keyText, m_arrFiled.Intern(action), clock));
}

void CAuditLog::StoreGroup(const std::string& key, const CEntryGroup& group)
{
    const int keyText = m_arrFiled.FindInterned(key);
    if (keyText < 0)
        return;
    if (!m_bGroupsIndexed)
        IndexGroups();
    if (static_cast<std::size_t>(keyText) >= m_groupOfKey.size() ||
        m_groupOfKey[static_cast<std::size_t>(keyText)] < 0)
        return;

    // The group's entries are filed anew (sorted, as any group copy is);
    // those it held before stay in the store, as the shown list may still
    // refer to them.
    const CEntryGroup stored(group);
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(stored.GetEntries().GetSize()));
    for (const CAuditEntry& entry : stored.GetEntries())
        positions.push_back(m_arrFiled.Add(entry));
    Group& target = m_arrGroups[static_cast<std::size_t>(m_groupOfKey[static_cast<std::size_t>(keyText)])];
    target.key = m_arrFiled.Intern(stored.GetKey());
    target.action = m_arrFiled.Intern(stored.GetAction());
    target.time = stored.GetTime();
    target.positions = std::move(positions);
    if (target.key != static_cast<std::uint32_t>(keyText))
        m_bGroupsIndexed = false;
}

void CAuditLog::SetFilter(const std::string& actionKey)
{
    m_strFilter = actionKey;
    Rebuild();
}

void CAuditLog::Rebuild()
{
    StableOrder(m_arrGroups.begin(), m_arrGroups.end(),
                [](const Group& a, const Group& b) { return a.time < b.time; });
    // Released, not just marked: a loaded log is kept for the whole run.
    std::vector<int>().swap(m_groupOfKey);
    m_bGroupsIndexed = false;

    const std::vector<std::uint32_t> ranks = m_arrFiled.RankInterned();
    const int filter = m_strFilter.empty() ? -1 : m_arrFiled.FindInterned(m_strFilter);
    const auto shown = [&](const Group& group) {
        return m_strFilter.empty() || static_cast<int>(group.action) == filter;
    };
    std::size_t total = 0;
    std::vector<EntryKey> keys;
    for (Group& group : m_arrGroups) {
        SortPositions(group.positions, ranks, keys);
        if (shown(group))
            total += group.positions.size();
    }
    m_arrEntries.clear();
    m_arrEntries.reserve(total);
    m_nShownGroups = 0;
    for (const Group& group : m_arrGroups) {
        if (!shown(group))
            continue;
        ++m_nShownGroups;
        m_arrEntries.insert(m_arrEntries.end(), group.positions.begin(), group.positions.end());
    }
}

CEntryGroup CAuditLog::GetGroup(int index) const
{
    const Group& group = m_arrGroups[static_cast<std::size_t>(index)];
    CSortedArray<CAuditEntry> entries;
    entries.Reserve(static_cast<int>(group.positions.size()));
    std::vector<int> positions = group.positions;
    std::vector<EntryKey> keys;
    SortPositions(positions, m_arrFiled.RankInterned(), keys);
    for (int position : positions)
        entries.Add(m_arrFiled.Get(position));
    return CEntryGroup(std::string(m_arrFiled.GetInterned(group.key)),
                       std::string(m_arrFiled.GetInterned(group.action)), group.time, std::move(entries));
}

void CAuditLog::SortPositions(std::vector<int>& positions, const std::vector<std::uint32_t>& ranks,
                              std::vector<EntryKey>& keys) const
{
    // The entry order (action key, then event, then time) on numbers: texts
    // by their byte-wise rank, so no text is compared while sorting.
    keys.clear();
    for (int position : positions)
        keys.push_back({ranks[m_arrFiled.GetAction(position)], ranks[m_arrFiled.GetEvent(position)],
                        m_arrFiled.GetSeconds(position), m_arrFiled.IsTimeValid(position), position});
    StableOrder(keys.begin(), keys.end(), [](const EntryKey& a, const EntryKey& b) {
        if (a.action != b.action)
            return a.action < b.action;
        if (a.event != b.event)
            return a.event < b.event;
        return a.valid && b.valid && a.seconds < b.seconds;
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        positions[i] = keys[i].position;
}

int CAuditLog::FindOrAddGroupIndex(std::uint32_t key, std::uint32_t action, CLocalClock& clock)
{
    if (!m_bGroupsIndexed)
        IndexGroups();
    if (key >= m_groupOfKey.size())
        m_groupOfKey.resize(m_arrFiled.GetInternedCount(), -1);
    int& index = m_groupOfKey[key];
    if (index < 0) {
        m_arrGroups.push_back({key, action, clock.Now(), {}});
        index = static_cast<int>(m_arrGroups.size() - 1);
    }
    return index;
}

void CAuditLog::IndexGroups()
{
    // Only the first group with a key is found.
    m_groupOfKey.assign(m_arrFiled.GetInternedCount(), -1);
    for (std::size_t i = 0; i < m_arrGroups.size(); ++i) {
        int& index = m_groupOfKey[m_arrGroups[i].key];
        if (index < 0)
            index = static_cast<int>(i);
    }
    m_bGroupsIndexed = true;
}
