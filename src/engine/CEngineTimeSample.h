#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

// The engine's media time as it last told it, and when. The engine tells its
// time a few times a second while playing (two to four), so a reading taken
// between two tellings is up to half a second old; the time carried on from
// the last telling at the playing rate is exact to a few milliseconds. The
// engine's thread tells; any thread reads (one lock).
class CEngineTimeSample {
  public:
    using Clock = std::chrono::steady_clock;

    // The engine told its time (ms) at that moment.
    void Told(std::int64_t nMediaMs, Clock::time_point when);
    // The rate from that moment on: what was told is carried to the moment
    // at the old rate and on from there at the new one.
    void SetRate(double fRate, Clock::time_point when);
    // What was told no longer holds: the player paused, moved, stopped or
    // took another media. Readings are none until the next telling.
    void Forget();
    // The media time at that moment, carried on at the rate from the last
    // telling since Forget; none without one.
    std::optional<std::int64_t> At(Clock::time_point when) const;

  private:
    mutable std::mutex m_lock;
    std::optional<double> m_fMediaMs;
    Clock::time_point m_told;
    double m_fRate = 1.0;
};
