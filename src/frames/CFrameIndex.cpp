/*
 * Builds the display-order frame index and maps between frame numbers, presentation times and
 * media milliseconds. The constructor sorts the times so that a frame number is a position in that
 * sorted list. It must finish that sort before turning key-frame times into frame numbers, because
 * FrameOfPts binary-searches it. The look-ups are binary searches over the sorted times, the key
 * frames or the media times.
 */
#include "frames/CFrameIndex.h"

#include <algorithm>
#include <limits>

CFrameIndex::CFrameIndex(std::vector<std::int64_t> arrPts, const std::vector<std::int64_t>& arrKeyPts,
                         int nTimeBaseNum, int nTimeBaseDen)
    : m_arrPts(std::move(arrPts)), m_nTimeBaseNum(nTimeBaseNum), m_nTimeBaseDen(nTimeBaseDen)
{
    std::sort(m_arrPts.begin(), m_arrPts.end());
    m_arrPts.shrink_to_fit();
    for (const std::int64_t nPts : arrKeyPts) {
        // A key time that matches no frame's time gets -1 and is dropped.
        const int nFrame = FrameOfPts(nPts);
        if (nFrame >= 0)
            m_arrKeyFrames.push_back(nFrame);
    }
    std::sort(m_arrKeyFrames.begin(), m_arrKeyFrames.end());
    // A key time listed twice yields one entry, keeping the binary searches exact.
    m_arrKeyFrames.erase(std::unique(m_arrKeyFrames.begin(), m_arrKeyFrames.end()), m_arrKeyFrames.end());
    m_arrKeyFrames.shrink_to_fit();
}

std::int64_t CFrameIndex::MediaMs(int nFrame) const
{
    // Rounded to the nearest millisecond, as a time stamped into a picture
    // reads; worked out wider than the times, which may lie further apart
    // than 64 bits hold in milliseconds (or at all), and held within them.
    __extension__ typedef __int128 Wide;
    const Wide nTicks = Wide(Pts(nFrame)) - m_arrPts.front();
    const Wide nDen = m_nTimeBaseDen;
    // Adding nDen before dividing by 2*nDen rounds half up: with time base 1/90000 and 3003 ticks,
    // (6006000+90000)/180000 gives 33 ms.
    const Wide nMs = (nTicks * m_nTimeBaseNum * 2000 + nDen) / (2 * nDen);
    constexpr std::int64_t nMost = std::numeric_limits<std::int64_t>::max() / 2;
    return nMs > nMost ? nMost : static_cast<std::int64_t>(nMs);
}

int CFrameIndex::FrameAt(std::int64_t nMediaMs) const
{
    if (m_arrPts.empty())
        return -1;
    // Binary search over the frames' cut times, which rise with the frames.
    int nLow = 0;
    int nHigh = Count() - 1;
    while (nLow < nHigh) {
        // The upper middle makes nLow move on each step: with nLow 3 and nHigh 4 it tries 4, never
        // looping on 3.
        const int nMiddle = nLow + (nHigh - nLow + 1) / 2;
        if (MediaMs(nMiddle) <= nMediaMs)
            nLow = nMiddle;
        else
            nHigh = nMiddle - 1;
    }
    return nLow;
}

int CFrameIndex::FrameOfPts(std::int64_t nPts) const
{
    const auto it = std::lower_bound(m_arrPts.begin(), m_arrPts.end(), nPts);
    if (it == m_arrPts.end() || *it != nPts)
        return -1;
    return static_cast<int>(it - m_arrPts.begin());
}

int CFrameIndex::KeyFrameAtOrBefore(int nFrame) const
{
    const auto it = std::upper_bound(m_arrKeyFrames.begin(), m_arrKeyFrames.end(), nFrame);
    // With key frames {0,30,60} and frame 45, upper_bound stops at 60, so 30 is returned.
    return it == m_arrKeyFrames.begin() ? 0 : *(it - 1);
}

bool CFrameIndex::IsKeyFrame(int nFrame) const
{
    return std::binary_search(m_arrKeyFrames.begin(), m_arrKeyFrames.end(), nFrame);
}

std::int64_t CFrameIndex::DurationMs() const
{
    if (m_arrPts.empty())
        return 0;
    const int nLast = Count() - 1;
    // With a single frame the step is 0, so the duration is MediaMs(0), which is 0.
    const std::int64_t nStep = nLast > 0 ? MediaMs(nLast) - MediaMs(nLast - 1) : 0;
    return MediaMs(nLast) + nStep;
}

std::size_t CFrameIndex::MemoryBytes() const
{
    return sizeof(*this) + m_arrPts.capacity() * sizeof(std::int64_t) +
           m_arrKeyFrames.capacity() * sizeof(int) + m_arrReversals.capacity() * sizeof(Reversal) +
           (m_pDecodeOrder ? m_pDecodeOrder->MemoryBytes() : 0);
}
