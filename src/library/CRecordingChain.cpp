#include "library/CRecordingChain.h"

#include "library/CContainerTimes.h"
#include "library/CRecordingName.h"

std::vector<CRecordingChain::File> CRecordingChain::Of(const std::string& strFirst,
                                                       const std::vector<std::string>& folderVideos)
{
    return Of(strFirst, folderVideos, [](const std::string& strPath) -> std::optional<std::int64_t> {
        const CContainerTimes times = CContainerTimes::Read(strPath);
        if (!times.m_nDurationUs)
            return std::nullopt;
        return *times.m_nDurationUs / 1000;
    });
}

std::vector<CRecordingChain::File> CRecordingChain::Of(const std::string& strFirst,
                                                       const std::vector<std::string>& folderVideos,
                                                       const LengthReader& readLength)
{
    const CRecordingName first(strFirst);
    std::vector<File> arrFiles{{strFirst, 0, readLength(strFirst).value_or(0)}};
    if (!first.GetSegment())
        return arrFiles;
    for (int nNumber = *first.GetSegment() + 1; arrFiles.back().nLengthMs > 0; ++nNumber) {
        std::vector<const std::string*> arrNumbered;
        for (const std::string& strOther : folderVideos) {
            const CRecordingName other(strOther);
            if (other.GetSegment() == nNumber && other.GetRecordingKey() == first.GetRecordingKey())
                arrNumbered.push_back(&strOther);
        }
        if (arrNumbered.size() != 1)
            break;
        const File& before = arrFiles.back();
        arrFiles.push_back({*arrNumbered.front(), before.nStartMs + before.nLengthMs,
                            readLength(*arrNumbered.front()).value_or(0)});
    }
    return arrFiles;
}
