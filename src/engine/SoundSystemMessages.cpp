#include "engine/SoundSystemMessages.h"

#include <dlfcn.h>

namespace {

// The library's error handler type, declared here so that the program does
// not depend on the library's headers: it is loaded only where it exists.
using SoundErrorHandler = void (*)(const char* strFile, int nLine, const char* strFunction, int nError,
                                   const char* strFormat, ...);
using SetSoundErrorHandler = int (*)(SoundErrorHandler handler);

extern "C" void IgnoreSoundError(const char* /*strFile*/, int /*nLine*/, const char* /*strFunction*/,
                                 int /*nError*/, const char* /*strFormat*/, ...)
{
}

} // namespace

void QuietSoundSystemMessages(bool bDebug)
{
    if (bDebug)
        return;
    // Loaded now and kept for the run, so the engine's sound output, which
    // loads the same library later, finds the handler set.
    void* pLibrary = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (pLibrary == nullptr)
        return;
    if (auto setHandler = reinterpret_cast<SetSoundErrorHandler>(::dlsym(pLibrary, "snd_lib_error_set_handler")))
        setHandler(&IgnoreSoundError);
}
