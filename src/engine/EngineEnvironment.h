#pragma once

#include <vlc/vlc.h>

#include <string>
#include <vector>

// What every engine instance of this program needs before and right after it
// is made: where the engine's plugins are and where its verbose output goes.

// The arguments every engine instance of this program starts with: no
// interface of its own, no single-instance handling, no statistics, no media
// library, no user configuration, no scripts and no network access for
// metadata.
std::vector<const char*> BaseEngineArguments();

// The media option that keeps a media's decoding in software. It is given
// to each media: the engine's player keeps a decoder setting of its own
// (empty: any hardware decoder), so an instance argument never reaches the
// decoder of a media it plays. A transcode's stream output decodes under
// that setting of its player, which no option reaches through libVLC 3.
const char* SoftwareDecodingOption();

// The folder that holds the running program file, without a trailing "/";
// empty when the system does not tell.
std::string ProgramFolder();

// Points the engine at the "plugins" folder beside the program through
// VLC_PLUGIN_PATH; the engine adds that folder to its own plugin folder.
// Every program that makes engine instances calls this first thing in main,
// before any thread starts: the environment must not change while another
// thread may read it. The first call does the work, later ones nothing; if
// other threads already run, it leaves the environment alone and says so on
// the debug output.
void PointEngineAtPluginsFolder();

// Sends every engine log message of the instance, at every level, to the
// debug output, one line per message.
void RouteEngineLogToDebugOutput(libvlc_instance_t* pInstance);

// Drops every engine log message of the instance. Without a handler the
// engine writes its own errors to standard error, which outside debug mode
// nobody asked for; the program's own "VLC EX" lines are not affected.
void SilenceEngineLog(libvlc_instance_t* pInstance);
