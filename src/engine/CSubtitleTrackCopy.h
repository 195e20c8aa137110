#pragma once

#include <atomic>
#include <string>

// The text subtitle tracks of a movie-file recording, copied packet by packet
// into a movie file of their own in a private temporary folder, for the
// engine to read beside the recording: its libavformat reader, which keeps
// every video frame, cannot read those tracks, and its movie-file reader,
// which can, loses the first frames of many recordings. The recording is
// only read. The copy goes with this object.
class CSubtitleTrackCopy {
  public:
    enum class Result {
        NoSubtitles, // the recording has no subtitle track
        Copied,      // every subtitle track is a movie-file text track, and all are at Path()
        OtherTracks, // a subtitle track of another kind: nothing was copied
        Failed,      // the copy could not be made (Error() says why) or was stopped
    };

    CSubtitleTrackCopy() = default;
    ~CSubtitleTrackCopy() { Remove(); }
    CSubtitleTrackCopy(const CSubtitleTrackCopy&) = delete;
    CSubtitleTrackCopy& operator=(const CSubtitleTrackCopy&) = delete;

    // stop is looked at between packets.
    Result Make(const std::string& strSource, const std::atomic<bool>& stop);
    // The copy once Make gave Copied, else empty.
    const std::string& Path() const { return m_strPath; }
    const std::string& Error() const { return m_strError; }
    // Removes the copy and its folder, if there are any.
    void Remove();

  private:
    bool Copy(const std::string& strSource, const std::atomic<bool>& stop);

    std::string m_strFolder;
    std::string m_strPath;
    std::string m_strError;
};
