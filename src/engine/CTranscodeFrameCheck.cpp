/*
 * ReadSource indexes the recording once and keeps its frame count and duration; CheckCopy indexes
 * a copy on each call and compares the copy against that count, so ReadSource must succeed first.
 */
#include "engine/CTranscodeFrameCheck.h"

#include "frames/CFrameIndexer.h"

#include <optional>

bool CTranscodeFrameCheck::ReadSource(const std::string& strSource, const std::atomic<bool>& stop)
{
    // The fields are reset first, so a failed read leaves the -1 that CheckCopy refuses.
    m_nSourceFrames = -1;
    m_nSourceDurationMs = 0;
    m_strError.clear();
    std::string strWhy;
    const std::optional<CFrameIndex> index = CFrameIndexer::Read(strSource, stop, strWhy);
    if (!index) {
        m_strError = "cannot count the video frames of the recording " + strSource + ": " + strWhy;
        return false;
    }
    m_nSourceFrames = index->Count();
    m_nSourceDurationMs = index->DurationMs();
    return true;
}

std::string CTranscodeFrameCheck::CheckCopy(const std::string& strCopy, const std::atomic<bool>& stop) const
{
    if (m_nSourceFrames < 0)
        return "the recording's video frames were not counted";
    std::string strWhy;
    const std::optional<CFrameIndex> index = CFrameIndexer::Read(strCopy, stop, strWhy);
    // When the index reports no video, the copy counts as zero frames, so a recording that has
    // frames fails at the comparison below, not as a read error.
    const int nCopyFrames = index ? index->Count() : 0;
    // A copy without video holds no frames; one that cannot be read is
    // not known to hold any.
    if (!index && strWhy != "no video frames" && strWhy != "no video stream")
        return "cannot count the video frames of the copy (" + strWhy + "); the recording has " +
               std::to_string(m_nSourceFrames);
    // A copy with as many frames as the recording, or more, passes.
    if (nCopyFrames < m_nSourceFrames)
        return "the copy holds " + std::to_string(nCopyFrames) + " of the recording's " +
               std::to_string(m_nSourceFrames) + " video frames";
    return {};
}
