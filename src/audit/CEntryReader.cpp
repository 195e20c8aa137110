#include "audit/CEntryReader.h"

#include "audit/CGroupKeyIndex.h"

#include <pugixml.hpp>

#include <cstring>
#include <exception>
#include <string_view>

namespace {

// Entries per batch handed on: enough to keep locking rare, few enough that
// the filing side starts early.
constexpr std::size_t kBatchSize = 1024;

} // namespace

CEntryReader::Outcome CEntryReader::Read(const pugi::xml_node& root, CEntryStore& entries,
                                         CEntryChannel& channel)
{
    Outcome outcome;
    try {
        CEntryChannel::Batch batch;
        batch.reserve(kBatchSize);
        // One walk over the tree in document order, each entry read as soon
        // as its element is met, while the element is still in the cache.
        // The walk keeps no stack, so nesting of any depth costs nothing
        // extra.
        pugi::xml_node node = root.first_child();
        while (node) {
            if (node.type() == pugi::node_element && std::strcmp(node.name(), "entry") == 0) {
                const int position = entries.AddDefault();
                CAuditEntry& entry = entries[position];
                const char* timeText = ReadElement(node, entry);
                batch.push_back({position, &entry, timeText, CGroupKeyIndex::Hash(entry.GetEvent())});
                if (batch.size() == kBatchSize) {
                    if (channel.IsStopped())
                        return outcome;
                    channel.Send(batch);
                    outcome.sent += static_cast<int>(kBatchSize);
                    batch.reserve(kBatchSize);
                }
            }
            // Down first, else to the next sibling of the nearest node that has one.
            pugi::xml_node next = node.first_child();
            while (!next && node && node != root) {
                next = node.next_sibling();
                if (!next)
                    node = node.parent();
            }
            node = next;
        }
        const int last = static_cast<int>(batch.size());
        if (last > 0)
            channel.Send(batch);
        outcome.sent += last;
        outcome.whole = true;
    } catch (const std::exception&) {
        // The entry being read, and any not yet sent, are incomplete: the
        // caller drops them.
    }
    return outcome;
}

const char* CEntryReader::ReadElement(const pugi::xml_node& element, CAuditEntry& entry)
{
    const char* timeText = nullptr;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name(attribute.name());
        if (name != "dateTime") {
            entry.SetValue(name, attribute.value());
            continue;
        }
        // Only the last time counts, but an earlier one that cannot be read
        // still makes the entry unreadable.
        if (timeText != nullptr)
            entry.SetValue(name, timeText);
        timeText = attribute.value();
    }
    entry.SetValue("detail", element.first_child().value());
    return timeText;
}
