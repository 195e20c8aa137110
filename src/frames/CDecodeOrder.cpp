/*
 * Maps a packet's place in the file back to the frame decoded from it, and a key frame to the time
 * to seek it by. The constructor sorts the frames by place and splits the sorted places into runs
 * whose offsets fit 32 bits. It stores each packet's frame either as a byte shift from the
 * packet's number or, when any shift exceeds a byte, as a plain frame number. FrameOfPosition then
 * binary-searches the run and the offset. The key seek pairs are sorted by frame so that SeekTime
 * can binary-search them.
 */
#include "frames/CDecodeOrder.h"

#include <algorithm>
#include <limits>
#include <numeric>

CDecodeOrder::CDecodeOrder(const std::vector<std::int64_t>& arrPositions,
                           std::vector<std::pair<int, std::int64_t>> arrKeySeek)
    : m_arrKeySeek(std::move(arrKeySeek))
{
    // The frames in file order of their packets.
    std::vector<int> arrByPosition(arrPositions.size());
    std::iota(arrByPosition.begin(), arrByPosition.end(), 0);
    std::sort(arrByPosition.begin(), arrByPosition.end(), [&](int a, int b) {
        return arrPositions[static_cast<std::size_t>(a)] < arrPositions[static_cast<std::size_t>(b)];
    });
    m_arrOffsets.reserve(arrByPosition.size());
    bool bShiftsFit = true;
    for (std::size_t nPacket = 0; nPacket < arrByPosition.size(); ++nPacket) {
        const int nFrame = arrByPosition[nPacket];
        const std::int64_t nPosition = arrPositions[static_cast<std::size_t>(nFrame)];
        // A new run starts at the first packet and wherever a position lies more than 2^32-1 past
        // the current run's base, so each stored offset fits a uint32.
        if (m_arrRuns.empty() ||
            nPosition - m_arrRuns.back().nBase > std::numeric_limits<std::uint32_t>::max())
            m_arrRuns.push_back({static_cast<int>(nPacket), nPosition});
        m_arrOffsets.push_back(static_cast<std::uint32_t>(nPosition - m_arrRuns.back().nBase));
        // For example, places by frame {100, 50, 200} give packets holding frames 1, 0, 2 and
        // shifts 1, -1, 0.
        const std::int64_t nShift = nFrame - static_cast<std::int64_t>(nPacket);
        bShiftsFit = bShiftsFit && nShift >= std::numeric_limits<std::int8_t>::min() &&
                     nShift <= std::numeric_limits<std::int8_t>::max();
    }
    // A single shift outside -128..127 makes every frame be kept as an int instead.
    if (bShiftsFit) {
        m_arrShifts.reserve(arrByPosition.size());
        for (std::size_t nPacket = 0; nPacket < arrByPosition.size(); ++nPacket)
            m_arrShifts.push_back(
                static_cast<std::int8_t>(arrByPosition[nPacket] - static_cast<int>(nPacket)));
    } else
        m_arrFrames = std::move(arrByPosition);
    m_arrRuns.shrink_to_fit();
    std::sort(m_arrKeySeek.begin(), m_arrKeySeek.end());
}

int CDecodeOrder::FrameOfPosition(std::int64_t nPosition) const
{
    // The last run whose base is at most nPosition holds it; a place before the first base has no
    // frame.
    const auto run = std::upper_bound(m_arrRuns.begin(), m_arrRuns.end(), nPosition,
                                      [](std::int64_t n, const Run& entry) { return n < entry.nBase; });
    if (run == m_arrRuns.begin())
        return -1;
    const Run& within = *(run - 1);
    const std::int64_t nOffset = nPosition - within.nBase;
    // A place beyond this run's 32-bit reach but before the next run's base was never stored.
    if (nOffset > std::numeric_limits<std::uint32_t>::max())
        return -1;
    const auto first = m_arrOffsets.begin() + within.nFirstPacket;
    // This run's offsets end where the next run's packets begin, or at the end of the array.
    const auto last = run == m_arrRuns.end() ? m_arrOffsets.end() : m_arrOffsets.begin() + run->nFirstPacket;
    const auto it = std::lower_bound(first, last, static_cast<std::uint32_t>(nOffset));
    if (it == last || *it != nOffset)
        return -1;
    const std::size_t nPacket = static_cast<std::size_t>(it - m_arrOffsets.begin());
    // In the example, place 100 is offset 50 at packet 1 with shift -1, giving frame 0.
    return m_arrShifts.empty() ? m_arrFrames[nPacket] : static_cast<int>(nPacket) + m_arrShifts[nPacket];
}

std::optional<std::int64_t> CDecodeOrder::SeekTime(int nKeyFrame) const
{
    const auto it =
        std::lower_bound(m_arrKeySeek.begin(), m_arrKeySeek.end(), nKeyFrame,
                         [](const std::pair<int, std::int64_t>& key, int n) { return key.first < n; });
    // Only an exact frame match counts; a frame that is not a listed key frame gives nothing.
    if (it == m_arrKeySeek.end() || it->first != nKeyFrame)
        return std::nullopt;
    return it->second;
}

std::size_t CDecodeOrder::MemoryBytes() const
{
    // Each shift is one byte, so its capacity counts as bytes directly.
    return sizeof(*this) + m_arrRuns.capacity() * sizeof(Run) +
           m_arrOffsets.capacity() * sizeof(std::uint32_t) + m_arrShifts.capacity() +
           m_arrFrames.capacity() * sizeof(int) + m_arrKeySeek.capacity() * sizeof(m_arrKeySeek[0]);
}
