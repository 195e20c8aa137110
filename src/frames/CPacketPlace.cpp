#include "frames/CPacketPlace.h"

#include <limits>

namespace {

// Packets told apart after one position: more than a pack of 2 KiB holds.
constexpr int kMostSince = 255;

} // namespace

std::int64_t CPacketPlace::Next(std::int64_t nPosition)
{
    if (nPosition >= 0 && nPosition != m_nLast) {
        m_nLast = nPosition;
        m_nSince = 0;
    } else if (m_nLast >= 0 && m_nSince < kMostSince) {
        ++m_nSince;
    } else {
        m_nLast = -1;
        return -1;
    }
    if (m_nLast > std::numeric_limits<std::int64_t>::max() / (kMostSince + 1))
        return -1;
    return m_nLast * (kMostSince + 1) + m_nSince;
}

void CPacketPlace::Reset()
{
    m_nLast = -1;
    m_nSince = 0;
}
