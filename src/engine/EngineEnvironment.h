#pragma once

#include <vlc/vlc.h>

#include <string>
#include <vector>

// What every engine instance of this program needs before and right after it
// is made: where the engine's plugins are and where its verbose output goes.

// The arguments every engine instance of this program starts with: no
// interface of its own, no plugin cache, no single-instance handling, no
// statistics, no media library and no user configuration.
std::vector<const char*> BaseEngineArguments();

// The folder that holds the running program file, without a trailing "/";
// empty when the system does not tell.
std::string ProgramFolder();

// Points the engine at the "plugins" folder beside the program through
// VLC_PLUGIN_PATH. The engine adds that folder to its own plugin folder.
// Done once per process, before the first engine instance is made, because
// the environment must not change while engine threads may read it.
void PointEngineAtPluginsFolder();

// Sends every engine log message of the instance, at every level, to the
// debug output, one line per message.
void RouteEngineLogToDebugOutput(libvlc_instance_t* pInstance);
