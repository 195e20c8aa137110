#include "audit/CEntryReader.h"

#include "audit/CGroupKeyIndex.h"

#include <pugixml.hpp>

#include <exception>

std::size_t CEntryReader::Read(const pugi::xpath_node_set& elements, CSortedArray<CAuditEntry>& entries,
                               std::vector<std::uint64_t>& eventHashes)
{
    // Room for all of them first, so that no entry moves; each entry is made
    // just before it is read, while its memory is in the cache.
    entries.Reserve(entries.GetSize() + static_cast<int>(elements.size()));
    eventHashes.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const int position = entries.Add(CAuditEntry());
        try {
            const pugi::xml_node element = elements[i].node();
            CAuditEntry& entry = entries[position];
            for (const pugi::xml_attribute& attribute : element.attributes())
                entry.SetValue(attribute.name(), attribute.value());
            entry.SetValue("detail", element.first_child().value());
            eventHashes.push_back(CGroupKeyIndex::Hash(entry.GetEvent()));
        } catch (const std::exception&) {
            entries.RemoveAt(position);
            return i;
        }
    }
    return elements.size();
}
