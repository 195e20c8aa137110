#pragma once

#include <atomic>
#include <string>

// The frames of a transcode's recording and of its copy, both counted by the
// frame index (the container's packets, never the engine's own account), so
// that a copy is only kept when it holds every video frame of the recording.
class CTranscodeFrameCheck {
  public:
    // Counts the recording's video frames; false, with Error() saying why,
    // when they cannot be counted (no video stream, a file no container
    // reader knows). stop is looked at between packets.
    bool ReadSource(const std::string& strSource, const std::atomic<bool>& stop);
    // The recording's video frames, once ReadSource succeeded; else -1.
    int SourceFrames() const { return m_nSourceFrames; }
    // How long the recording's video frames last, once ReadSource succeeded.
    long long SourceDurationMs() const { return m_nSourceDurationMs; }
    const std::string& Error() const { return m_strError; }

    // Counts the copy's video frames: empty when it holds as many as the
    // recording, else a line that says what is missing.
    std::string CheckCopy(const std::string& strCopy, const std::atomic<bool>& stop) const;

  private:
    int m_nSourceFrames = -1;
    long long m_nSourceDurationMs = 0;
    std::string m_strError;
};
