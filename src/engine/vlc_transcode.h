#pragma once

#include "engine/EngineError.h"
#include "engine/VlcHandles.h"

#include <atomic>
#include <source_location>
#include <string>

// Turns one recording into an MPEG transport stream with H.264 video and the
// recording's subtitle track burnt into the picture, entirely through the
// engine's stream output. Used once per transcoding run: OverlayDVBS returns
// when the engine reported an end, a stop or an error; the caller then
// releases the engine instance (ReleaseInstance, or the destructor).
class VlcTranscode {
  public:
    // How the transcode ended.
    enum class Outcome {
        NotRun,      // no destination, or the engine or the media could not be made
        Running,     // started, no end reported yet
        EndReached,  // the engine read the whole source
        Stopped,     // the engine stopped before the end
        EngineError, // the engine could not open the source or the destination
    };

    VlcTranscode() = default;
    ~VlcTranscode() = default;
    VlcTranscode(const VlcTranscode&) = delete;
    VlcTranscode& operator=(const VlcTranscode&) = delete;

    // source: the recording, a path or a location with a scheme.
    // destination: a file, or a folder when it holds no "." at all.
    void OverlayDVBS(const std::string& strSource, const std::string& strDestination);

    // Clears the done flag, prepares the stream-output chain for the
    // destination and makes the engine instance. False when the engine
    // could not be made.
    bool InitVlc(const std::string& strDestination);

    bool HasInstance() const { return m_pInstance != nullptr; }
    void ReleaseInstance() { m_pInstance.reset(); }
    Outcome GetOutcome() const { return m_nOutcome; }
    // The file the last OverlayDVBS wrote to (after the destination rules).
    const std::string& OutputPath() const { return m_strOutputPath; }

    // The destination rules: a destination without any "." is a folder and
    // gets the source's file name (name and extension) appended; every
    // double quote is then removed.
    static std::string ResolveDestination(const std::string& strSource, const std::string& strDestination);

    // The stream-output chain writing to the destination. The destination is
    // quoted and escaped, so whatever it holds it is only ever a file name.
    static std::string BuildChain(const std::string& strDestination);

  private:
    static void HandleEvent(const libvlc_event_t* pEvent, void* pTranscode);

    template <typename Call>
    auto Engine(const char* strOperation, Call&& call,
                std::source_location where = std::source_location::current())
    {
        return CheckedEngineCall("vlc_transcode", strOperation, std::forward<Call>(call), where);
    }

    VlcInstancePtr m_pInstance;
    // Set on the engine's event thread when the transcode ends; read by the
    // polling loop on the calling thread.
    std::atomic<bool> m_bDone{false};
    std::atomic<Outcome> m_nOutcome{Outcome::NotRun};
    std::string m_strChain;
    std::string m_strOutputPath;
};
