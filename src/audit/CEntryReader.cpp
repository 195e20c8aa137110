#include "audit/CEntryReader.h"

#include "audit/CGroupKeyIndex.h"

#include <pugixml.hpp>

#include <exception>

std::size_t CEntryReader::Read(const pugi::xpath_node_set& elements, CSortedArray<CAuditEntry>& entries,
                               int first, std::vector<std::uint64_t>& eventHashes)
{
    eventHashes.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        try {
            const pugi::xml_node element = elements[i].node();
            CAuditEntry& entry = entries[first + static_cast<int>(i)];
            for (const pugi::xml_attribute& attribute : element.attributes())
                entry.SetValue(attribute.name(), attribute.value());
            entry.SetValue("detail", element.first_child().value());
            eventHashes[i] = CGroupKeyIndex::Hash(entry.GetEvent());
        } catch (const std::exception&) {
            return i;
        }
    }
    return elements.size();
}
