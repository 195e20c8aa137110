#pragma once

#include <cstdint>
#include <optional>

// One camera as the conductor of the cameras side by side sees it: what it
// shows and plays, and what it can be told. The grid's tiles are such
// cameras; the conductor's tests use cameras of their own.
class CConductedCamera {
  public:
    // One frame of the recording by its number: the media time it starts at
    // and its number in the file that holds that time. Frames may lie less
    // than a millisecond apart, so the number, not the time, says which one.
    struct Frame {
        std::int64_t nMediaMs = 0;
        int nFrame = 0;
    };

    virtual ~CConductedCamera() = default;

    // Gave up: its file cannot be played or is gone.
    virtual bool IsFailed() const = 0;
    // Open (or opening) at a time its recording holds.
    virtual bool IsRecording() const = 0;
    // Whether its engine showed media of this video (a length or a time).
    virtual bool HasShownMedia() const = 0;
    virtual bool IsEnginePlaying() const = 0;
    virtual std::int64_t EngineTime() const = 0;
    // While playing, the recording's media time now from the engine's last
    // telling; none until the engine told one since it last paused or moved.
    virtual std::optional<std::int64_t> PlayingTime() const = 0;
    // 0 while the engine has not told it.
    virtual std::int64_t Length() const = 0;
    virtual double FrameMs() const = 0;
    // Whether its idle panel is shown instead of its picture.
    virtual bool ShowsIdlePanel() const = 0;
    // Whether the file it plays is no longer there.
    virtual bool IsFileGone() const = 0;
    // Its frame numbers are still being read; it has them.
    virtual bool IsReadingFrames() const = 0;
    virtual bool HasFrameNumbers() const = 0;
    // The next (1) or previous (-1) frame from the one shown at nMediaMs;
    // none without frame numbers or beyond its frames.
    virtual std::optional<Frame> NeighbourFrame(std::int64_t nMediaMs, int nDirection) const = 0;
    // The media time it was made ready at (Prepare), until moved or shown.
    virtual std::optional<std::int64_t> PreparedAt() const = 0;
    // Made ready, it waits at its frame, paused, able to play at once.
    virtual bool IsWaitingToPlay() const = 0;

    // Plays from where it was made ready; false when it is not ready so.
    virtual bool PlayPrepared() = 0;
    // To the media time, playing or paused; bExact false: a still only
    // until the cameras are let go, no exact frame decoded for it.
    virtual void Go(std::int64_t nMediaMs, bool bPlay, bool bExact) = 0;
    // Paused on exactly that frame.
    virtual void GoToFrame(const Frame& frame) = 0;
    // Opened paused at the media time behind its idle panel, to play when
    // its recording begins.
    virtual void Prepare(std::int64_t nMediaMs) = 0;
    virtual void ShowNotRecording() = 0;
    // Gives up, saying its file is gone.
    virtual void ShowFileGone() = 0;
    virtual void SetPlaying(bool bPlay) = 0;
    virtual void SetRate(float fRate) = 0;
    // Plays at this factor of the rate for a while, to keep in step.
    virtual void SetPaceFactor(double fFactor) = 0;
};
