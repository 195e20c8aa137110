// The video metadata reader: any document is parsed without a crash, a hang
// or a leak, and answers for every camera number; a document it refuses
// gives the default labels.

#include "library/CVideoMetadata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize > CVideoMetadata::kMaxFileBytes)
        return -1; // never read: the file size limit comes first
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    CVideoMetadata metadata;
    const bool bParsed = metadata.Parse(strText);
    if (!bParsed && metadata.GetStreamCount() != 0)
        std::abort();
    for (const char* strWanted : {"", "1", "2", "4", "9", "x", "\xff"}) {
        const AudioLabels labels = metadata.Resolve(strWanted);
        if (metadata.GetStreamCount() == 0 && !(labels == AudioLabels{}))
            std::abort();
    }
    return 0;
}
