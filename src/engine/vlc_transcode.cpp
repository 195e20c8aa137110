#include "engine/vlc_transcode.h"

#include "common/FileCreationMask.h"
#include "common/FileSystemText.h"
#include "engine/CEngineEventLink.h"
#include "engine/CPlayerWindowMinimizer.h"
#include "engine/DebugOutput.h"
#include "engine/EngineEnvironment.h"
#include "engine/EngineSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// After the start the engine gets this long before the player's windows
// are minimised.
constexpr std::chrono::milliseconds kStartWait{250};
// The progress is reported once per this interval.
constexpr std::chrono::milliseconds kPollInterval{1000};
// The end and a stop request are looked for this often: an end seen a
// second late would add half a second to every run.
constexpr std::chrono::milliseconds kEndCheckInterval{50};

// A file path as a location whose reader is the engine's movie-file reader.
std::string MovieFileLocation(const std::string& strPath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strLocation = "file/mp4://";
    for (const unsigned char c : strPath) {
        if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            strLocation += static_cast<char>(c);
        } else {
            strLocation += '%';
            strLocation += kHex[c >> 4];
            strLocation += kHex[c & 15];
        }
    }
    return strLocation;
}

} // namespace

std::string VlcTranscode::ResolveDestination(const std::string& strDestination)
{
    // An empty destination names no file; taken as a folder it would put
    // the output at the root of the file system.
    if (strDestination.find_first_not_of(" \t\r\n") == std::string::npos)
        return {};
    return strDestination;
}

std::string VlcTranscode::BuildChain(const std::string& strDestination, ChainKind nKind)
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
    // The engine's own transport-stream muxer writes only whole intervals
    // and drops the last one when the stream ends (one to five frames); the
    // libavformat muxer writes every packet it is given. It refuses a frame
    // whose decoding time does not follow the one before, which the
    // encoder's B-frame pyramid gives the first frames of a recording read
    // by the engine's libavformat reader: without the pyramid the file is
    // whole. It takes no subtitle stream, and none is given: the subtitles
    // are burnt into the picture ("soverlay"), and a subtitle stream of
    // their own would stay empty.
    const std::string strOutput = ":std{access=file,mux=avformat{mux=mpegts},dst=" + strQuoted + "}";
    if (nKind == ChainKind::LookAhead)
        return "#transcode{vcodec=h264,venc=x264{bpyramid=none},soverlay}" + strOutput;
    // Without look-ahead and with sliced rather than frame threads the
    // encoder holds back no frames, on any number of cores.
    return "#transcode{vcodec=h264,venc=x264{tune=zerolatency},soverlay}" + strOutput;
}

int VlcTranscode::HeldBackFrames(unsigned nProcessors)
{
    // The encoder's own choice: one and a half frame threads per processor,
    // at most 128 (the most it takes when the number is unknown).
    constexpr unsigned kMostThreads = 128;
    const unsigned nThreads =
        nProcessors == 0 ? kMostThreads : std::clamp(nProcessors * 3 / 2, 1U, kMostThreads);
    // Look-ahead 40, three B-frames and their sync look-ahead of four, one
    // for a variable frame rate, and the frame threads.
    return 40 + 3 + 4 + 1 + static_cast<int>(nThreads);
}

VlcTranscode::ChainKind VlcTranscode::ChooseChain(int nFrames, unsigned nProcessors)
{
    if (nFrames < kLookAheadFrames || nFrames < 2 * HeldBackFrames(nProcessors))
        return ChainKind::NoLookAhead;
    return ChainKind::LookAhead;
}

bool VlcTranscode::InitVlc(const std::string& strDestination)
{
    m_bDone = false;
    m_strChain = BuildChain(strDestination, ChainKind::NoLookAhead);

    // The chain itself goes to the media as options: given here it would not
    // reach the player's stream output.
    std::vector<const char*> arrArguments = BaseEngineArguments();
    // The engine's scripts that look for meta data and cover art take half
    // a second; a transcode needs none.
    arrArguments.push_back("--no-lua");
    // The player makes its sound output when it is made, although a stream
    // output never plays sound: looking for a sound server and reading the
    // sound card's configuration cost 50 to 250 ms before every run.
    arrArguments.push_back("--aout=adummy");
    const std::string strMuxWait = "--sout-mux-caching=" + std::to_string(m_nMuxWaitMs);
    arrArguments.push_back(strMuxWait.c_str());
    // The engine's verbose output only in debug mode: it would otherwise
    // reach standard error before any log handler is in place. Outside it
    // the engine is quiet, or the libavformat muxer inside it writes its
    // complaints straight to standard error.
    if (m_bDebug)
        arrArguments.insert(arrArguments.begin(), "-vvv");
    else
        arrArguments.push_back("--quiet");
    m_pInstance.reset(NewEngineInstance("vlc_transcode", "VlcTranscode::InitVlc", arrArguments, m_bDebug));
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
        Refuse("cannot read the recording " + strSource + ": " + ::ErrorText(errno));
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
        // However it is spelt ("out", "./out", "out/"): the output is a file.
        if (S_ISDIR(existing.st_mode)) {
            Refuse("the destination " + m_strOutputPath + " is a folder; name the file to write");
            return false;
        }
        if (!S_ISREG(existing.st_mode)) {
            Refuse("the destination " + m_strOutputPath + " exists and is not a regular file");
            return false;
        }
    }

    const std::string strFolder = FolderOf(m_strOutputPath);
    // A run that was killed could not remove its work file; this one can.
    CTranscodeWorkFile::RemoveAbandoned(strFolder);
    // The finished file gets the permissions any new file of this user gets.
    if (!m_workFile.Create(strFolder, NewFileMode())) {
        Refuse("cannot write in the folder " + strFolder + ": " + ::ErrorText(errno));
        return false;
    }
    return true;
}

bool VlcTranscode::CheckOutput()
{
    struct stat written {};
    if (::stat(m_workFile.Path().c_str(), &written) != 0 || written.st_size == 0) {
        m_strError = "the engine wrote nothing for the recording";
        m_nOutcome = Outcome::NoOutput;
        return false;
    }
    const std::string strMissing = m_frameCheck.CheckCopy(m_workFile.Path(), m_bStopRequested);
    if (m_bStopRequested) {
        m_nOutcome = Outcome::Interrupted;
        m_strError = "the run was interrupted";
        return false;
    }
    if (!strMissing.empty()) {
        m_strError = strMissing;
        m_nOutcome = Outcome::Incomplete;
        return false;
    }
    return true;
}

void VlcTranscode::FinishOutput()
{
    if (m_workFile.Path().empty())
        return;
    if (m_nOutcome == Outcome::EndReached) {
        if (CheckOutput()) {
            if (m_workFile.MoveTo(m_strOutputPath))
                return;
            m_strError = "cannot put the output in place of " + m_strOutputPath + ": " + ::ErrorText(errno);
            m_nOutcome = Outcome::NoOutput;
        }
    } else if (m_nOutcome == Outcome::Interrupted) {
        m_strError = "the run was interrupted";
    } else if (m_nOutcome == Outcome::NotRun) {
        m_strError = "the engine did not start";
    } else if (m_nOutcome == Outcome::Stopped) {
        m_strError = "the engine stopped before the end of the recording";
    } else {
        m_strError = "the engine could not read the recording or write the output";
    }
    m_workFile.Remove();
}

void VlcTranscode::OverlayDVBS(const std::string& strSource, const std::string& strDestination)
{
    m_nOutcome = Outcome::NotRun;
    m_strError.clear();
    m_strOutputPath = ResolveDestination(strDestination);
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

void VlcTranscode::ChooseReaders(libvlc_media_t* pMedia, const std::string& strSource)
{
    // The engine's own readers lose frames: the transport-stream reader the
    // last one, the movie-file reader the first ones of a recording with
    // B-frames and an edit (their times come out clamped and doubled). Its
    // libavformat reader keeps them all but reads no movie-file text track:
    // those tracks are copied into a file of their own that the movie-file
    // reader reads beside the recording, and look as they always did.
    // Subtitle tracks of other kinds stay with the engine's own readers;
    // the check of the copy tells when a frame went missing.
    switch (m_subtitles.Make(strSource, m_bStopRequested)) {
    case CSubtitleTrackCopy::Result::NoSubtitles:
        libvlc_media_add_option(pMedia, ":demux=avformat");
        break;
    case CSubtitleTrackCopy::Result::Copied: {
        libvlc_media_add_option(pMedia, ":demux=avformat");
        const std::string strSlave = ":input-slave=" + MovieFileLocation(m_subtitles.Path());
        libvlc_media_add_option(pMedia, strSlave.c_str());
        break;
    }
    case CSubtitleTrackCopy::Result::OtherTracks:
        break;
    case CSubtitleTrackCopy::Result::Failed:
        if (m_bStopRequested)
            break;
        WriteDebugOutput("VlcTranscode: the subtitle tracks were not copied (" + m_subtitles.Error() +
                         "); the engine reads them from the recording\n");
        break;
    }
}

void VlcTranscode::WaitWhileRunning(std::chrono::milliseconds nTime) const
{
    const auto end = std::chrono::steady_clock::now() + nTime;
    while (!m_bDone && !m_bStopRequested && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(kEndCheckInterval);
}

void VlcTranscode::Transcode(const std::string& strSource)
{
    if (m_bStopRequested) {
        m_nOutcome = Outcome::Interrupted;
        return;
    }
    // The frames are counted before anything is started: a recording whose
    // copy could not be checked is not transcoded.
    if (!m_frameCheck.ReadSource(strSource, m_bStopRequested)) {
        if (m_bStopRequested) {
            m_nOutcome = Outcome::Interrupted;
        } else {
            Refuse(m_frameCheck.Error());
            m_workFile.Remove();
        }
        return;
    }
    // The muxer takes no stream that comes after it began writing, and the
    // video stream comes only with the encoder's first frames, when the
    // sound may be seconds ahead (more than twice the time the encoder holds
    // frames back was seen). The wait is a time on the wall clock: on a
    // machine a few times slower (the engine under the address checker) the
    // first video frames of a 60 s recording came more than 10 s after the
    // start, and the copy held none. The muxer waits for the whole recording
    // and two seconds more, but not longer than 30 s or four times that
    // hold-back, if longer: what it waits for is held in memory, and a wait
    // of a whole minute made the run a second slower. It goes with the
    // engine's arguments (InitVlc).
    const long long nFrameMs = m_frameCheck.SourceDurationMs() / m_frameCheck.SourceFrames();
    const long long nHeldBackMs = HeldBackFrames(std::thread::hardware_concurrency()) * nFrameMs;
    m_nMuxWaitMs = std::min(m_frameCheck.SourceDurationMs() + 2000, std::max(30000LL, 4 * nHeldBackMs));
    if (!InitVlc(m_workFile.Path()))
        return;

    VlcMediaPtr pMedia(Engine("VlcTranscode::OverlayDVBS",
                              [&] { return libvlc_media_new_path(m_pInstance.get(), strSource.c_str()); }));
    if (!pMedia)
        return;
    m_nChain = ChooseChain(m_frameCheck.SourceFrames(), std::thread::hardware_concurrency());
    m_strChain = BuildChain(m_workFile.Path(), m_nChain);
    const std::string strChainOption = ":sout=" + m_strChain;
    libvlc_media_add_option(pMedia.get(), strChainOption.c_str());
    ChooseReaders(pMedia.get(), strSource);
    if (m_bStopRequested) {
        m_nOutcome = Outcome::Interrupted;
        return;
    }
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
    // Evidence is decoded in software, with no graphics driver probed (the
    // VDPAU library writes its failure to find one straight to standard
    // error). The stream output's decoder takes its settings from the
    // player, not from the media, and the player's hardware setting is
    // empty, which lets the decoder probe every driver: this call is the
    // one that sets it to none. The chain has no display, so the picture
    // callbacks it also names are never called.
    libvlc_video_set_callbacks(pPlayer.get(), nullptr, nullptr, nullptr, nullptr);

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

    WaitWhileRunning(kStartWait);
    if (!m_bDone && !m_bStopRequested)
        CPlayerWindowMinimizer().MinimizeAll();

    while (!m_bDone && !m_bStopRequested) {
        if (m_pfnProgress)
            m_pfnProgress(libvlc_media_player_get_position(pPlayer.get()));
        WaitWhileRunning(kPollInterval);
    }
    // A stop asked for before the end: whatever the engine wrote goes.
    Outcome nRunning = Outcome::Running;
    if (m_bStopRequested)
        m_nOutcome.compare_exchange_strong(nRunning, Outcome::Interrupted);

    events.Detach();
    libvlc_media_player_stop(pPlayer.get());
    pPlayer.reset();
    m_subtitles.Remove();
}
