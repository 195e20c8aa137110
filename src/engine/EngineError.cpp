/*
 * Turns the engine's per-thread failure text into one debug line and then clears it;
 * NewEngineInstance asks only after a creation that succeeded.
 */
#include "engine/EngineError.h"

#include "engine/DebugOutput.h"

#include <vlc/vlc.h>

#include <string>

void ClearEngineError()
{
    libvlc_clearerr();
}

void ReportEngineError(const char* strUnit, const char* strOperation, unsigned nLine, bool bShown)
{
    const char* strText = libvlc_errmsg();
    if (strText == nullptr)
        return;
    // Outside debug mode the failure is still cleared, so a later report does not repeat it.
    if (!bShown) {
        libvlc_clearerr();
        return;
    }
    std::string strLine = "VLC EX [";
    strLine += strUnit;
    strLine += "]::";
    strLine += strOperation;
    strLine += ':';
    strLine += std::to_string(nLine);
    strLine += ' ';
    strLine += strText;
    strLine += '\n';
    WriteDebugOutput(strLine);
    libvlc_clearerr();
}

libvlc_instance_t* NewEngineInstance(const char* strUnit, const char* strOperation,
                                     const std::vector<const char*>& arrArguments, bool bShown,
                                     std::source_location where)
{
    libvlc_instance_t* pInstance = libvlc_new(static_cast<int>(arrArguments.size()), arrArguments.data());
    // Only a made instance guarantees that the failure slot exists to be asked.
    if (pInstance != nullptr)
        ReportEngineError(strUnit, strOperation, where.line(), bShown);
    return pInstance;
}
