#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The cameras of one recording event on one shared clock. Shared time is the
// time of day in milliseconds since the epoch when every camera's recording
// start is known; otherwise every camera is aligned on its start and shared
// time counts from that common start. A camera shifted by whole frames shows
// its pictures that many frames later (or earlier) on the shared clock.
class CCameraClock {
  public:
    struct Camera {
        // The clock time of the recording's first frame, when known.
        std::optional<std::int64_t> nStartMs;
        // The recording's length; 0 while the engine has not told it.
        std::int64_t nLengthMs = 0;
        int nOffsetFrames = 0;
        double fFrameMs = 40.0;
    };

    explicit CCameraClock(std::vector<Camera> arrCameras = {});

    std::size_t Count() const { return m_arrCameras.size(); }
    const Camera& At(std::size_t nCamera) const { return m_arrCameras.at(nCamera); }
    // Whether shared time is the time of day (every start known).
    bool IsClockKnown() const { return m_bClockKnown; }

    void SetLength(std::size_t nCamera, std::int64_t nLengthMs);
    void SetFrameDuration(std::size_t nCamera, double fFrameMs);
    void SetOffsetFrames(std::size_t nCamera, int nFrames);

    // The earliest and latest shared time at which any camera records.
    std::int64_t Begin() const;
    std::int64_t End() const;
    // The camera's media time at a shared time; none while it is not
    // recording then (before its start, or at or after its end once the
    // length is known).
    std::optional<std::int64_t> MediaTimeAt(std::size_t nCamera, std::int64_t nShared) const;
    // The shared time at which the camera shows the media time.
    std::int64_t SharedTimeOf(std::size_t nCamera, std::int64_t nMediaMs) const;

  private:
    std::int64_t EffectiveStart(std::size_t nCamera) const;

    std::vector<Camera> m_arrCameras;
    bool m_bClockKnown = false;
};
