#include "audit/CEntryStore.h"

#include <utility>

CEntryStore::CEntryStore(const CEntryStore& other)
{
    m_blocks.reserve(other.m_blocks.size());
    for (int position = 0; position < other.m_nSize; ++position)
        Add(other[position]);
}

CEntryStore& CEntryStore::operator=(const CEntryStore& other)
{
    if (this != &other) {
        CEntryStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int CEntryStore::AddDefault()
{
    if (Block(m_nSize) == m_blocks.size())
        m_blocks.push_back(std::make_unique<CAuditEntry[]>(kBlockSize));
    return m_nSize++;
}

int CEntryStore::Add(CAuditEntry entry)
{
    const int position = AddDefault();
    (*this)[position] = std::move(entry);
    return position;
}

void CEntryStore::Truncate(int size)
{
    if (size < 0 || size >= m_nSize)
        return;
    // Entries past the end go back to their defaults, and whole blocks past
    // it are released.
    for (int position = size; position < m_nSize; ++position)
        (*this)[position] = CAuditEntry();
    m_nSize = size;
    m_blocks.resize((static_cast<std::size_t>(size) + kBlockSize - 1) >> kBlockBits);
}
