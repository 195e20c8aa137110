#pragma once

// The engine's playback state as the client reports it; None while there is
// no player (nothing was loaded yet, or the engine could not start).
enum class PlayerState { None, Idle, Opening, Buffering, Playing, Paused, Stopped, Ended, Error };

// Which microphone is heard: the left, both, or the right; None while there
// is no sound output to ask.
enum class AudioSource { None, Left, Both, Right };

// Whether the engine blends the two fields of interlaced video: never, where
// the stream says it is interlaced, or always.
enum class Deinterlacing { Off, Automatic, On };

// A part of the video's picture in its own pixels; empty: the whole picture.
struct VideoCrop {
    unsigned nX = 0;
    unsigned nY = 0;
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    bool IsWhole() const { return nWidth == 0 || nHeight == 0; }
};

// The picture's levels as the engine applies them: each 1 as recorded;
// brightness, contrast and saturation 0 .. 2, gamma 0.01 .. 10.
struct PictureLevels {
    float fBrightness = 1.0f;
    float fContrast = 1.0f;
    float fGamma = 1.0f;
    float fSaturation = 1.0f;
    bool IsNeutral() const
    {
        return fBrightness == 1.0f && fContrast == 1.0f && fGamma == 1.0f && fSaturation == 1.0f;
    }
};

// The video's picture size in pixels and the shape of one pixel; 0 wide
// while the engine shows none.
struct VideoShape {
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    unsigned nSarNum = 1;
    unsigned nSarDen = 1;
};
