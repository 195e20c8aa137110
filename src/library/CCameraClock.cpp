/*
 * Maps between one shared timeline and each camera's media time. A camera's effective start is its
 * clock start, or 0 unless every start is known, plus its frame offset times its frame duration,
 * rounded. Begin and End span all cameras, and MediaTimeAt and SharedTimeOf invert each other
 * within a recording. Whether the clock is known is fixed at construction; the setters change only
 * the length, frame duration and offset. An empty clock gives 0 for Begin and End.
 */
#include "library/CCameraClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

CCameraClock::CCameraClock(std::vector<Camera> arrCameras) : m_arrCameras(std::move(arrCameras))
{
    // One camera without a known start puts them all on their starts: a
    // clock time mixed with a guessed one would claim an order nobody knows.
    m_bClockKnown = !m_arrCameras.empty() &&
                    std::all_of(m_arrCameras.begin(), m_arrCameras.end(),
                                [](const Camera& camera) { return camera.nStartMs.has_value(); });
}

void CCameraClock::SetLength(std::size_t nCamera, std::int64_t nLengthMs)
{
    // A negative length becomes 0, which MediaTimeAt treats as not yet known.
    m_arrCameras.at(nCamera).nLengthMs = std::max<std::int64_t>(0, nLengthMs);
}

void CCameraClock::SetFrameDuration(std::size_t nCamera, double fFrameMs)
{
    // A duration that is zero, negative, NaN or infinite is ignored, and the previous one (40 by
    // default) stays.
    if (fFrameMs > 0.0 && std::isfinite(fFrameMs))
        m_arrCameras.at(nCamera).fFrameMs = fFrameMs;
}

void CCameraClock::SetOffsetFrames(std::size_t nCamera, int nFrames)
{
    m_arrCameras.at(nCamera).nOffsetFrames = nFrames;
}

std::int64_t CCameraClock::EffectiveStart(std::size_t nCamera) const
{
    const Camera& camera = m_arrCameras.at(nCamera);
    const std::int64_t nStart = m_bClockKnown ? *camera.nStartMs : 0;
    // For example, start 1000, offset -3 and 40 ms frames give 1000 - 120 = 880.
    return nStart + std::llround(camera.nOffsetFrames * camera.fFrameMs);
}

std::int64_t CCameraClock::Begin() const
{
    if (m_arrCameras.empty())
        return 0;
    std::int64_t nBegin = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i)
        nBegin = std::min(nBegin, EffectiveStart(i));
    return nBegin;
}

std::int64_t CCameraClock::End() const
{
    if (m_arrCameras.empty())
        return 0;
    std::int64_t nEnd = std::numeric_limits<std::int64_t>::min();
    // A camera whose length is still 0 adds only its start.
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i)
        nEnd = std::max(nEnd, EffectiveStart(i) + m_arrCameras[i].nLengthMs);
    return nEnd;
}

std::optional<std::int64_t> CCameraClock::MediaTimeAt(std::size_t nCamera, std::int64_t nShared) const
{
    const std::int64_t nMedia = nShared - EffectiveStart(nCamera);
    const std::int64_t nLength = m_arrCameras.at(nCamera).nLengthMs;
    // For example, with an effective start of 880 and a length of 5000, shared time 900 gives 20
    // and shared time 5880 gives none. With a length of 0, any time from the start on counts.
    if (nMedia < 0 || (nLength > 0 && nMedia >= nLength))
        return std::nullopt;
    return nMedia;
}

std::int64_t CCameraClock::SharedTimeOf(std::size_t nCamera, std::int64_t nMediaMs) const
{
    return EffectiveStart(nCamera) + nMediaMs;
}
