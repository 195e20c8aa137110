#pragma once

// The sound system's library writes its own complaints straight to standard
// error (a missing card, an unknown device), once for every attempt the
// engine makes to open its output: thousands of lines in a run without a
// sound card. Outside debug mode they are silenced; the engine's own report
// of a failed output still reaches the debug output.
void QuietSoundSystemMessages(bool bDebug);
