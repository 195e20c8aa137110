#pragma once

#include "engine/CSubtitleTrackCopy.h"
#include "engine/CTranscodeFrameCheck.h"
#include "engine/CTranscodeWorkFile.h"
#include "engine/EngineError.h"
#include "engine/VlcHandles.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <source_location>
#include <string>

// Turns one recording into an MPEG transport stream with H.264 video and the
// recording's subtitle track burnt into the picture, through the engine's
// stream output (a movie-file text track is read from a copy of it in a
// private temporary folder, see ChooseReaders). Used once per transcoding
// run: OverlayDVBS returns
// when the engine reported an end, a stop or an error; the caller then
// releases the engine instance (ReleaseInstance, or the destructor).
//
// The recording is evidence and the destination may be a file the user
// keeps: only a regular file is read, a destination that is the source (by
// any path) is refused before anything is opened for writing, and the
// engine writes into a new file beside the destination that replaces it only
// when the whole recording was written: the copy must hold as many video
// frames as the recording, both counted by the frame index. A failed run
// leaves the destination's folder as it was.
class VlcTranscode {
  public:
    // How the transcode ended.
    enum class Outcome {
        NotRun,     // no destination, or the engine or the media could not be made
        Refused,    // the source or the destination cannot be used (ErrorText says why)
        Running,    // started, no end reported yet
        EndReached, // the engine read the whole source; the output is at OutputPath
        NoOutput,   // the engine read to the end but wrote nothing, or the output could not be put in place
        Incomplete, // the engine read to the end but the copy lacks frames of the recording; nothing was kept
        Stopped,    // the engine stopped before the end
        EngineError, // the engine could not open the source or the destination
        Interrupted, // RequestStop was called before the end; nothing was kept
    };

    // Called on the calling thread at every poll while the transcode runs,
    // with how far through the recording the engine is (0 to 1).
    using ProgressCallback = std::function<void(float fPosition)>;

    VlcTranscode() = default;
    ~VlcTranscode() = default;
    VlcTranscode(const VlcTranscode&) = delete;
    VlcTranscode& operator=(const VlcTranscode&) = delete;

    // source: the recording, a path to a regular file.
    // destination: the file to write; a folder is refused.
    void OverlayDVBS(const std::string& strSource, const std::string& strDestination);

    // Ends a running (or the next) OverlayDVBS without output, as soon as the
    // engine is stopped. Safe to call from a signal handler and any thread.
    void RequestStop() { m_bStopRequested = true; }

    // Clears the done flag, prepares the stream-output chain for the
    // destination and makes the engine instance. False when the engine
    // could not be made.
    bool InitVlc(const std::string& strDestination);

    // Debug mode: the engine's own verbose log reaches the debug output.
    // Otherwise it is dropped and only the program's own lines are written.
    void SetDebug(bool bDebug) { m_bDebug = bDebug; }
    void SetProgressCallback(ProgressCallback pfnProgress) { m_pfnProgress = std::move(pfnProgress); }

    bool HasInstance() const { return m_pInstance != nullptr; }
    void ReleaseInstance() { m_pInstance.reset(); }
    Outcome GetOutcome() const { return m_nOutcome; }
    // Why the last OverlayDVBS wrote nothing; empty after a success.
    const std::string& ErrorText() const { return m_strError; }
    // The file the last OverlayDVBS wrote to (after the destination rules).
    const std::string& OutputPath() const { return m_strOutputPath; }

    // The destination as it is written to: the text exactly as given (a
    // quote is part of a name); empty for a blank text.
    static std::string ResolveDestination(const std::string& strDestination);

    // Which encoder settings a recording gets. With look-ahead the encoder
    // holds back dozens of frames (more on more cores), and the engine
    // drains them at the end only when the encoder has given at least one
    // frame before: a short recording would lose every frame. Without it
    // the run takes 1.7 times as long and the file is half as big again.
    enum class ChainKind { LookAhead, NoLookAhead };
    // Recordings of at least this many frames get the look-ahead, and of at
    // least twice what the encoder may hold back on this many processors.
    static constexpr int kLookAheadFrames = 250;
    // nFrames: the video stream's own frame count (the frame index), not
    // the container's length, which a longer subtitle or sound track sets;
    // below 1 when unknown. nProcessors: 0 when unknown.
    static ChainKind ChooseChain(int nFrames, unsigned nProcessors);
    // The most frames the look-ahead encoder holds back on this many
    // processors (its look-ahead, B-frames, their sync and one per frame thread).
    static int HeldBackFrames(unsigned nProcessors);
    // The chain of the last OverlayDVBS that reached the engine.
    ChainKind GetChain() const { return m_nChain; }

    // The stream-output chain writing to the destination. The destination is
    // quoted and escaped, so whatever it holds it is only ever a file name.
    static std::string BuildChain(const std::string& strDestination, ChainKind nKind);
    // The recording's video frames as the last OverlayDVBS counted them, -1
    // when it did not get that far.
    int GetSourceFrames() const { return m_frameCheck.SourceFrames(); }

  private:
    // Checks the source and the destination and makes the new output file
    // beside the destination; false (with the error text set) when the run
    // must not start.
    bool PrepareOutput(const std::string& strSource);
    // Runs the engine from the source into the new output file.
    void Transcode(const std::string& strSource);
    // Chooses the engine's readers for the recording and gives the media
    // their options.
    void ChooseReaders(libvlc_media_t* pMedia, const std::string& strSource);
    // Puts the finished output in place of the destination when it holds
    // every video frame of the recording, or removes it.
    void FinishOutput();
    // Whether the finished output may replace the destination; sets the
    // outcome and the error text when not.
    bool CheckOutput();
    // Sleeps for the time, or until the end or a stop request.
    void WaitWhileRunning(std::chrono::milliseconds nTime) const;
    void Refuse(std::string strError);

    static void HandleEvent(const libvlc_event_t* pEvent, void* pTranscode);

    template <typename Call>
    auto Engine(const char* strOperation, Call&& call,
                std::source_location where = std::source_location::current())
    {
        return CheckedEngineCall("vlc_transcode", strOperation, m_bDebug, std::forward<Call>(call), where);
    }

    VlcInstancePtr m_pInstance;
    // Set on the engine's event thread when the transcode ends; read by the
    // polling loop on the calling thread.
    std::atomic<bool> m_bDone{false};
    // Set by RequestStop (a signal handler among others); never cleared.
    std::atomic<bool> m_bStopRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
    std::atomic<Outcome> m_nOutcome{Outcome::NotRun};
    bool m_bDebug = false;
    ProgressCallback m_pfnProgress;
    std::string m_strChain;
    ChainKind m_nChain = ChainKind::NoLookAhead;
    long long m_nMuxWaitMs = 1500; // how much of the recording the muxer waits for before it writes
    std::string m_strOutputPath;
    CTranscodeWorkFile m_workFile;     // the new file the engine writes, beside the destination
    CTranscodeFrameCheck m_frameCheck; // the recording's frames, and the copy's against them
    CSubtitleTrackCopy m_subtitles; // the recording's text subtitle tracks, for the engine to read beside it
    std::string m_strError;
};
