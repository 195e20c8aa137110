#pragma once

#include <vlc/vlc.h>

#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

// The engine keeps the text of its last failure per thread. After an engine
// call the caller asks for it and, if there is one, writes the line
// "VLC EX [unit]::operation:line text" to the debug output in debug mode
// (bShown); otherwise the failure is only forgotten. It goes no further:
// the caller carries on as if the call had succeeded. Outside debug mode
// nothing is written: a failure such as "No active audio output" while a
// video starts is an ordinary moment of playing, not a message for a user.
//
// The engine's failure slot exists only while at least one engine instance
// exists in the process: before the first instance, and after the last one
// is released, touching it reads a thread key the engine does not own. So it
// is only asked about calls made while an instance is alive.

// Forgets any failure the engine noted earlier on this thread.
void ClearEngineError();

// Writes the error line, when bShown, if the engine reported a failure on
// this thread, then forgets the failure so that it is reported once only.
void ReportEngineError(const char* strUnit, const char* strOperation, unsigned nLine, bool bShown);

// Makes an engine instance with the arguments and reports a failure text the
// engine left; a failed creation leaves no slot to ask.
libvlc_instance_t* NewEngineInstance(const char* strUnit, const char* strOperation,
                                     const std::vector<const char*>& arrArguments, bool bShown,
                                     std::source_location where = std::source_location::current());

// Runs one engine call, made while an engine instance exists, with a clean
// failure slot and reports what it left there. The line reported is the
// line of the call.
template <typename Call>
auto CheckedEngineCall(const char* strUnit, const char* strOperation, bool bShown, Call&& call,
                       std::source_location where = std::source_location::current())
{
    ClearEngineError();
    if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
        std::forward<Call>(call)();
        ReportEngineError(strUnit, strOperation, where.line(), bShown);
    } else {
        auto result = std::forward<Call>(call)();
        ReportEngineError(strUnit, strOperation, where.line(), bShown);
        return result;
    }
}
