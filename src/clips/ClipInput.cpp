/*
 * Opens the recording through OpenAvInput, then reads up to one megabyte or one second of packets
 * to fill in stream parameters.
 */
#include "clips/ClipInput.h"

AvInputPtr OpenClipInput(const std::string& strPath, std::string& strError, const std::atomic<bool>& stop)
{
    AvInputPtr pInput = OpenAvInput(strPath, strError, &stop);
    if (!pInput)
        return nullptr;
    pInput->probesize = 1 << 20;
    pInput->max_analyze_duration = AV_TIME_BASE;
    avformat_find_stream_info(pInput.get(), nullptr);
    return pInput;
}
