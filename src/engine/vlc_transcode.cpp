#include "engine/vlc_transcode.h"

#include "engine/CEngineEventLink.h"
#include "engine/CPlayerWindowMinimizer.h"
#include "engine/DebugOutput.h"
#include "engine/EngineEnvironment.h"
#include "engine/EngineSource.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// After the start the engine gets this long before the player's windows
// are minimised.
constexpr std::chrono::milliseconds kStartWait{250};
// The done flag is looked at once per this interval.
constexpr std::chrono::milliseconds kPollInterval{1000};

// The source's file name (name and extension): what follows the last "/".
std::string SourceFileName(std::string strSource)
{
    std::erase(strSource, '"');
    const std::size_t nSlash = strSource.find_last_of('/');
    return nSlash == std::string::npos ? strSource : strSource.substr(nSlash + 1);
}

} // namespace

std::string VlcTranscode::ResolveDestination(const std::string& strSource, const std::string& strDestination)
{
    std::string strResult = strDestination;
    std::erase(strResult, '"');
    // An empty destination names no folder; taken as one it would put the
    // output at the root of the file system.
    if (strResult.find_first_not_of(" \t\r\n") == std::string::npos)
        return {};
    if (strResult.find('.') == std::string::npos) {
        const std::string strName = SourceFileName(strSource);
        if (strName.empty())
            return {};
        if (strResult.back() != '/')
            strResult += '/';
        strResult += strName;
    }
    return strResult;
}

std::string VlcTranscode::BuildChain(const std::string& strDestination)
{
    // Inside a quoted value the chain parser ends the value only at an
    // unescaped quote and removes the backslash before a backslash or a
    // quote; braces, commas, colons and equals signs in it are plain text.
    std::string strQuoted = "\"";
    for (const char c : strDestination) {
        if (c == '\\' || c == '"' || c == '\'')
            strQuoted += '\\';
        strQuoted += c;
    }
    strQuoted += '"';
    return "#transcode{vcodec=h264,scodec=dvbs,soverlay}:std{access=file,mux=ts,dst=" + strQuoted + "}";
}

bool VlcTranscode::InitVlc(const std::string& strDestination)
{
    m_bDone = false;
    m_strChain = BuildChain(strDestination);

    // The chain itself goes to the media as options: given here it would not
    // reach the player's stream output.
    std::vector<const char*> arrArguments = BaseEngineArguments();
    arrArguments.insert(arrArguments.begin(), "-vvv");
    PointEngineAtPluginsFolder();
    m_pInstance.reset(NewEngineInstance("vlc_transcode", "VlcTranscode::InitVlc", arrArguments));
    if (m_pInstance)
        RouteEngineLogToDebugOutput(m_pInstance.get());
    return m_pInstance != nullptr;
}

void VlcTranscode::HandleEvent(const libvlc_event_t* pEvent, void* pTranscode)
{
    auto* pSelf = static_cast<VlcTranscode*>(pTranscode);
    Outcome nOutcome = Outcome::Stopped;
    if (pEvent->type == libvlc_MediaPlayerEndReached)
        nOutcome = Outcome::EndReached;
    else if (pEvent->type == libvlc_MediaPlayerEncounteredError)
        nOutcome = Outcome::EngineError;
    // The first event tells how it ended; a stop follows every end.
    Outcome nRunning = Outcome::Running;
    pSelf->m_nOutcome.compare_exchange_strong(nRunning, nOutcome);
    pSelf->m_bDone = true;
}

void VlcTranscode::OverlayDVBS(const std::string& strSource, const std::string& strDestination)
{
    m_nOutcome = Outcome::NotRun;
    m_strOutputPath = ResolveDestination(strSource, strDestination);
    if (m_strOutputPath.empty()) {
        WriteDebugOutput("VlcTranscode: no destination file; nothing is transcoded\n");
        return;
    }
    if (!InitVlc(m_strOutputPath))
        return;

    // A plain path given as a location yields an empty output, so only a
    // source with a scheme is opened as a location.
    VlcMediaPtr pMedia(Engine("VlcTranscode::OverlayDVBS", [&] {
        return HasUrlScheme(strSource) ? libvlc_media_new_location(m_pInstance.get(), strSource.c_str())
                                       : libvlc_media_new_path(m_pInstance.get(), strSource.c_str());
    }));
    if (!pMedia)
        return;
    const std::string strChainOption = ":sout=" + m_strChain;
    libvlc_media_add_option(pMedia.get(), strChainOption.c_str());
    libvlc_media_add_option(pMedia.get(), ":sout-all");
    libvlc_media_add_option(pMedia.get(), ":no-sout-display");
    // A subtitle file lying beside the recording would be burnt in on top
    // of the recording's own track.
    libvlc_media_add_option(pMedia.get(), ":no-sub-autodetect-file");

    VlcPlayerPtr pPlayer(Engine("VlcTranscode::OverlayDVBS",
                                [&] { return libvlc_media_player_new_from_media(pMedia.get()); }));
    if (!pPlayer)
        return;
    // The player holds its own reference.
    pMedia.reset();

    CEngineEventLink events(libvlc_media_player_event_manager(pPlayer.get()), HandleEvent, this);
    m_nOutcome = Outcome::Running;
    const int nAttached = events.Attach(
        {libvlc_MediaPlayerEndReached, libvlc_MediaPlayerStopped, libvlc_MediaPlayerEncounteredError});
    const int nStarted =
        Engine("VlcTranscode::OverlayDVBS", [&] { return libvlc_media_player_play(pPlayer.get()); });
    // Without a start, or without a handler to report the end, no end would
    // ever be seen.
    if (nStarted != 0 || nAttached == 0) {
        m_nOutcome = Outcome::EngineError;
        m_bDone = true;
    }

    std::this_thread::sleep_for(kStartWait);
    CPlayerWindowMinimizer().MinimizeAll();

    while (!m_bDone)
        std::this_thread::sleep_for(kPollInterval);

    events.Detach();
    libvlc_media_player_stop(pPlayer.get());
    pPlayer.reset();
}
