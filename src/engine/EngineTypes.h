#pragma once

// The engine's playback state as the client reports it; None while there is
// no player (nothing was loaded yet, or the engine could not start).
enum class PlayerState { None, Idle, Opening, Buffering, Playing, Paused, Stopped, Ended, Error };

// Which microphone is heard: the left, both, or the right; None while there
// is no sound output to ask.
enum class AudioSource { None, Left, Both, Right };
