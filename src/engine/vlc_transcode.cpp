#include "engine/vlc_transcode.h"

#include "common/FileCreationMask.h"
#include "engine/CEngineEventLink.h"
#include "engine/CPlayerWindowMinimizer.h"
#include "engine/DebugOutput.h"
#include "engine/EngineEnvironment.h"
#include "engine/EngineSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// After the start the engine gets this long before the player's windows
// are minimised.
constexpr std::chrono::milliseconds kStartWait{250};
// The done flag is looked at once per this interval.
constexpr std::chrono::milliseconds kPollInterval{1000};

// The source's file name (name and extension): what follows the last "/".
std::string SourceFileName(const std::string& strSource)
{
    const std::size_t nSlash = strSource.find_last_of('/');
    return nSlash == std::string::npos ? strSource : strSource.substr(nSlash + 1);
}

// The folder that holds a file path: "." for a bare name.
std::string FolderOf(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string ErrorName(int nError)
{
    return std::strerror(nError);
}

} // namespace

std::string VlcTranscode::ResolveDestination(const std::string& strSource, const std::string& strDestination)
{
    std::string strResult = strDestination;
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
    // Without look-ahead and with sliced rather than frame threads, the
    // encoder holds back no frames, on any number of cores.
    const std::string strTranscode =
        "#transcode{vcodec=h264,venc=x264{tune=zerolatency},scodec=dvbs,soverlay}";
    return strTranscode + ":std{access=file,mux=ts,dst=" + strQuoted + "}";
}

bool VlcTranscode::InitVlc(const std::string& strDestination)
{
    m_bDone = false;
    m_strChain = BuildChain(strDestination);

    // The chain itself goes to the media as options: given here it would not
    // reach the player's stream output.
    std::vector<const char*> arrArguments = BaseEngineArguments();
    // The engine's verbose output only in debug mode: it would otherwise
    // reach standard error before any log handler is in place.
    if (m_bDebug)
        arrArguments.insert(arrArguments.begin(), "-vvv");
    m_pInstance.reset(NewEngineInstance("vlc_transcode", "VlcTranscode::InitVlc", arrArguments));
    if (m_pInstance && m_bDebug)
        RouteEngineLogToDebugOutput(m_pInstance.get());
    else
        SilenceEngineLog(m_pInstance.get());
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

void VlcTranscode::Refuse(std::string strError)
{
    m_nOutcome = Outcome::Refused;
    m_strError = std::move(strError);
}

bool VlcTranscode::PrepareOutput(const std::string& strSource)
{
    // A location with a scheme, a FIFO, a device or a folder could keep the
    // engine reading for ever, or read something that is no recording.
    if (HasUrlScheme(strSource)) {
        Refuse("the recording " + strSource + " is not a file; only a recording file is transcoded");
        return false;
    }
    struct stat source {};
    if (::stat(strSource.c_str(), &source) != 0) {
        Refuse("cannot read the recording " + strSource + ": " + ErrorName(errno));
        return false;
    }
    if (!S_ISREG(source.st_mode)) {
        Refuse("the recording " + strSource + " is not a regular file");
        return false;
    }
    struct stat existing {};
    if (::stat(m_strOutputPath.c_str(), &existing) == 0) {
        // The same file by any path: a link, a hard link, another spelling.
        if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino) {
            Refuse("the destination " + m_strOutputPath + " is the recording itself");
            return false;
        }
        if (!S_ISREG(existing.st_mode)) {
            Refuse("the destination " + m_strOutputPath + " exists and is not a regular file");
            return false;
        }
    }

    const std::string strFolder = FolderOf(m_strOutputPath);
    std::string strWork = (strFolder == "/" ? std::string() : strFolder) + "/.qvv-transcode-XXXXXX";
    const int nFile = ::mkostemp(strWork.data(), O_CLOEXEC);
    if (nFile < 0) {
        Refuse("cannot write in the folder " + strFolder + ": " + ErrorName(errno));
        return false;
    }
    // The finished file gets the permissions any new file of this user gets.
    ::fchmod(nFile, NewFileMode());
    ::close(nFile);
    m_strWorkPath = strWork;
    return true;
}

void VlcTranscode::FinishOutput()
{
    if (m_strWorkPath.empty())
        return;
    if (m_nOutcome == Outcome::EndReached) {
        struct stat written {};
        if (::stat(m_strWorkPath.c_str(), &written) != 0 || written.st_size == 0) {
            m_strError = "the engine wrote nothing for the recording";
        } else if (::rename(m_strWorkPath.c_str(), m_strOutputPath.c_str()) != 0) {
            m_strError = "cannot put the output in place of " + m_strOutputPath + ": " + ErrorName(errno);
        } else {
            m_strWorkPath.clear();
            return;
        }
        m_nOutcome = Outcome::NoOutput;
    } else if (m_nOutcome == Outcome::NotRun) {
        m_strError = "the engine did not start";
    } else if (m_nOutcome == Outcome::Stopped) {
        m_strError = "the engine stopped before the end of the recording";
    } else {
        m_strError = "the engine could not read the recording or write the output";
    }
    ::unlink(m_strWorkPath.c_str());
    m_strWorkPath.clear();
}

void VlcTranscode::OverlayDVBS(const std::string& strSource, const std::string& strDestination)
{
    m_nOutcome = Outcome::NotRun;
    m_strError.clear();
    m_strOutputPath = ResolveDestination(strSource, strDestination);
    if (m_strOutputPath.empty()) {
        m_strError = "no destination file";
        WriteDebugOutput("VlcTranscode: no destination file; nothing is transcoded\n");
        return;
    }
    if (!PrepareOutput(strSource))
        return;
    Transcode(strSource);
    FinishOutput();
}

void VlcTranscode::Transcode(const std::string& strSource)
{
    if (!InitVlc(m_strWorkPath))
        return;

    VlcMediaPtr pMedia(Engine("VlcTranscode::OverlayDVBS",
                              [&] { return libvlc_media_new_path(m_pInstance.get(), strSource.c_str()); }));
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

    while (!m_bDone) {
        if (m_pfnProgress)
            m_pfnProgress(libvlc_media_player_get_position(pPlayer.get()));
        std::this_thread::sleep_for(kPollInterval);
    }

    events.Detach();
    libvlc_media_player_stop(pPlayer.get());
    pPlayer.reset();
}
