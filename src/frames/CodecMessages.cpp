#include "frames/CodecMessages.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdarg>
#include <mutex>

namespace {

std::atomic<bool> g_bShown{false};

void HandleCodecMessage(void* pContext, int nLevel, const char* strFormat, va_list args)
{
    if (g_bShown.load(std::memory_order_relaxed))
        av_log_default_callback(pContext, nLevel, strFormat, args);
}

void InstallHandler()
{
    // The libraries store the handler without a lock: it is set once, before
    // the threads that decode would read it.
    static std::once_flag s_once;
    std::call_once(s_once, [] { av_log_set_callback(HandleCodecMessage); });
}

} // namespace

void RouteCodecMessages(bool bShown)
{
    g_bShown = bShown;
    InstallHandler();
}

void KeepCodecMessagesQuiet()
{
    InstallHandler();
}
