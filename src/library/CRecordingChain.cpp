/*
 * Lays the numbered files of a recording one after another on one timeline, each starting at the
 * start of the one before plus that one's length. The two-argument Of reads lengths from the
 * containers in microseconds and passes them on in milliseconds.
 */
#include "library/CRecordingChain.h"

#include "library/CContainerTimes.h"
#include "library/CRecordingName.h"

#include <unordered_map>

std::vector<CRecordingChain::File> CRecordingChain::Of(const std::string& strFirst,
                                                       const std::vector<std::string>& folderVideos)
{
    return Of(strFirst, folderVideos, [](const std::string& strPath) -> std::optional<std::int64_t> {
        const CContainerTimes times = CContainerTimes::Read(strPath);
        // No stated length, or a length the file's size cannot hold, counts as unreadable.
        if (!times.m_nDurationUs || !times.IsLengthHeld())
            return std::nullopt;
        return *times.m_nDurationUs / 1000;
    });
}

std::vector<CRecordingChain::File> CRecordingChain::Of(const std::string& strFirst,
                                                       const std::vector<std::string>& folderVideos,
                                                       const LengthReader& readLength)
{
    const CRecordingName first(strFirst);
    // The first file always starts at 0; an unreadable length is stored as 0.
    std::vector<File> arrFiles{{strFirst, 0, readLength(strFirst).value_or(0)}};
    if (!first.GetSegment())
        return arrFiles;
    // Each name is taken apart once: the files of this recording by number
    // (a camera writes thousands of short files into one folder).
    std::unordered_map<int, std::vector<const std::string*>> numbered;
    // Only files numbered higher than the first and with its recording key are indexed; all their
    // names for one number are kept so duplicates can be seen.
    for (const std::string& strOther : folderVideos) {
        const CRecordingName other(strOther);
        if (other.GetSegment() && *other.GetSegment() > *first.GetSegment() &&
            other.GetRecordingKey() == first.GetRecordingKey())
            numbered[*other.GetSegment()].push_back(&strOther);
    }
    // The loop stops once the last file's length is 0: a file with an unread length is still
    // listed, but nothing after it. With _0001 60000 ms long, _0002 starts at 60000; if _0002's
    // length cannot be read, the chain ends with it.
    for (int nNumber = *first.GetSegment() + 1; arrFiles.back().nLengthMs > 0; ++nNumber) {
        const auto found = numbered.find(nNumber);
        // A missing number or a number held by two files ends the chain.
        if (found == numbered.end() || found->second.size() != 1)
            break;
        const File& before = arrFiles.back();
        const std::string& strPath = *found->second.front();
        arrFiles.push_back({strPath, before.nStartMs + before.nLengthMs, readLength(strPath).value_or(0)});
    }
    return arrFiles;
}
