#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

// Keeps one playing camera in step with the shared clock without moving it:
// from how far its engine time stands from the clock, look after look, the
// factor on its rate that brings it back. A move of a playing engine lands
// half a second or more behind where it was sent (it decodes from the key
// frame before), so small and middling differences are made up by playing a
// little faster or slower; only a camera far off is moved.
//
// Each look is the engine's last telling of its time carried on to the
// moment of the look; the offset is the mean of the last second of looks, so
// that a telling that came a little late does not change the pace.
class CCameraPace {
  public:
    // Looks, one per tick of the grid, that make a full second.
    explicit CCameraPace(std::size_t nLooks = 10) : m_nLooks(nLooks) {}

    // Forgets the looks: after the camera was moved, started or stopped.
    void Reset() { m_arrOffsets.clear(); }
    // One look: the camera's engine time on the shared clock minus the
    // shared time (negative: behind).
    void Look(std::int64_t nOffsetMs);
    // The mean offset once a full second of looks was taken.
    std::optional<double> Offset() const;
    // The factor to play at: 1 while within kInStepMs, faster behind,
    // slower ahead, at most kMostTrim either way, in steps of kTrimStep
    // (each change of an engine's rate costs it work, so it changes seldom).
    double Factor() const;
    // Whether the camera is too far off to be brought back by its pace.
    bool IsFarOff() const;

    // Within this the camera is in step (a frame at 25 fps).
    static constexpr double kInStepMs = 40.0;
    // An offset is made up within about this time.
    static constexpr double kCatchUpMs = 2000.0;
    static constexpr double kMostTrim = 0.2;
    static constexpr double kTrimStep = 0.025;
    static constexpr double kFarOffMs = 2000.0;

  private:
    std::size_t m_nLooks;
    std::deque<std::int64_t> m_arrOffsets;
};
