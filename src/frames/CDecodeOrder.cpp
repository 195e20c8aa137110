#include "frames/CDecodeOrder.h"

#include <algorithm>

CDecodeOrder::CDecodeOrder(const std::vector<std::int64_t>& arrPositions,
                           std::vector<std::pair<int, std::int64_t>> arrKeySeek)
    : m_arrKeySeek(std::move(arrKeySeek))
{
    m_arrByPosition.reserve(arrPositions.size());
    for (std::size_t i = 0; i < arrPositions.size(); ++i)
        m_arrByPosition.push_back({arrPositions[i], static_cast<int>(i)});
    std::sort(m_arrByPosition.begin(), m_arrByPosition.end(),
              [](const Entry& a, const Entry& b) { return a.nPosition < b.nPosition; });
    std::sort(m_arrKeySeek.begin(), m_arrKeySeek.end());
}

int CDecodeOrder::FrameOfPosition(std::int64_t nPosition) const
{
    const auto it = std::lower_bound(m_arrByPosition.begin(), m_arrByPosition.end(), nPosition,
                                     [](const Entry& entry, std::int64_t n) { return entry.nPosition < n; });
    return it != m_arrByPosition.end() && it->nPosition == nPosition ? it->nFrame : -1;
}

std::optional<std::int64_t> CDecodeOrder::SeekTime(int nKeyFrame) const
{
    const auto it =
        std::lower_bound(m_arrKeySeek.begin(), m_arrKeySeek.end(), nKeyFrame,
                         [](const std::pair<int, std::int64_t>& key, int n) { return key.first < n; });
    if (it == m_arrKeySeek.end() || it->first != nKeyFrame)
        return std::nullopt;
    return it->second;
}

std::size_t CDecodeOrder::MemoryBytes() const
{
    return sizeof(*this) + m_arrByPosition.capacity() * sizeof(Entry) +
           m_arrKeySeek.capacity() * sizeof(m_arrKeySeek[0]);
}
