/*
 * Runs the clip command. It builds a ClipRequest from the options, checks the output place, reads
 * the recording's frame index, turns --from and --to into frame numbers, runs CClipExport behind a
 * progress line and prints the outcome. The CStopSignals object lives for the whole call, so a
 * watched signal sets the flag that both the index read and the export poll. Either check of that
 * flag ends with status 130. When asked, the finished clip is then entered in its package's
 * disclosure record; trouble there is reported but leaves the status OK.
 */
#include "cli/ClipCommand.h"

#include "cli/CStopSignals.h"
#include "cli/DisclosureReport.h"
#include "cli/FrameOption.h"
#include "cli/OffscreenApplication.h"
#include "cli/PackageHashes.h"
#include "cli/PackageSearch.h"
#include "cli/ReportPdf.h"
#include "cli/Reports.h"
#include "clips/CClipExport.h"
#include "common/FileSystemText.h"
#include "common/ProgramVersion.h"
#include "common/TerminalText.h"
#include "frames/CFrameIndexer.h"
#include "library/CRecordingClock.h"
#include "review/DisclosureOutput.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>

namespace {

// "clip 42% (frame 101 to 250)", rewritten in place at most ten times a second.
class ClipProgressLine {
  public:
    ClipProgressLine(std::ostream& err, bool bOn) : m_err(err), m_bOn(bOn) {}
    void Show(double fShare)
    {
        const auto now = std::chrono::steady_clock::now();
        // The first call always draws, then at most every 100 ms, and a share of 1 always draws so
        // 100% shows.
        if (!m_bOn || (m_bShown && now - m_last < std::chrono::milliseconds(100) && fShare < 1))
            return;
        m_last = now;
        m_bShown = true;
        char text[64];
        std::snprintf(text, sizeof text, "\rqvvinspect: making the clip: %3d%%",
                      static_cast<int>(fShare * 100));
        m_err << text << std::flush;
    }
    void Clear()
    {
        if (m_bShown)
            m_err << "\r\033[K" << std::flush;
        m_bShown = false;
    }

  private:
    std::ostream& m_err;
    bool m_bOn;
    bool m_bShown = false;
    std::chrono::steady_clock::time_point m_last;
};

// Enters the clip kept in its package's disclosure record; what goes wrong
// there is said, and the clip stays.
void RecordClip(const ClipRequest& request, const RecordingStart& start, const std::string& strClip,
                std::ostream& err)
{
    // Without a package there is no record to enter the clip in; this is said and the clip is
    // kept.
    if (request.strPackageDir.empty()) {
        err << "qvvinspect: the recording belongs to no package, so the clip is in no disclosure record\n";
        return;
    }
    DisclosureRequest disclosure;
    // Captioned and exact clips are recorded as different kinds.
    disclosure.kind =
        request.way == ClipRequest::Way::Captions ? DisclosureKind::clipCaptioned : DisclosureKind::clipExact;
    disclosure.packageDir = request.strPackageDir;
    disclosure.outputs = {strClip};
    disclosure.sources = {request.strSource};
    // Frames are held from 0 but written from 1, so frames 0 to 149 are recorded as frames 1 to
    // 150.
    disclosure.frames =
        "frames " + std::to_string(request.nFirst + 1) + " to " + std::to_string(request.nLast + 1);
    const std::int64_t nFirstMs = request.pIndex->MediaMs(request.nFirst);
    const std::int64_t nLastMs = request.pIndex->MediaMs(request.nLast);
    // Clock times when the recording's start gives a clock, else the media times in milliseconds.
    disclosure.times =
        start.HasClock()
            ? "clock times " + start.ClockText(nFirstMs) + " to " + start.ClockText(nLastMs)
            : "media times " + std::to_string(nFirstMs) + " ms to " + std::to_string(nLastMs) + " ms";
    disclosure.program = std::string("qvvinspect ") + kProgramVersion;
    // An empty message from RecordDisclosure prints nothing.
    ReportDisclosureProblem(RecordDisclosure(disclosure), err);
}

} // namespace

int MakeClip(const ClipOptions& options, std::ostream& out, std::ostream& err)
{
    // Held until the function returns, so the signals stay taken for the whole run and get their
    // former handling back afterwards.
    const CStopSignals stopSignals;
    std::atomic<bool>& bStop = CStopSignals::Flag();
    ClipRequest request;
    request.strSource = options.file;
    request.strOut = options.out;
    request.strProgram = std::string("qvvinspect ") + kProgramVersion;
    request.strPackageDir = options.package ? *options.package : PackageAboveFile(options.file);
    // Without --camera, the name of the folder holding the file is used.
    request.strCamera =
        options.camera ? *options.camera : std::filesystem::path(FolderOf(options.file)).filename().string();
    std::unique_ptr<QGuiApplication> pApplication;
    if (options.captions) {
        std::string strError;
        const std::optional<CClipCaption::Items> items =
            CClipCaption::Items::Parse(*options.captions, strError);
        // A caption list that does not parse is a usage error, checked before anything is read.
        if (!items) {
            err << "qvvinspect: --captions: " << strError << "\n";
            return kExitUsage;
        }
        request.way = ClipRequest::Way::Captions;
        request.captions = *items;
        // The captions need the toolkit's fonts, never a display: whatever
        // platform the environment names, none is opened.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        pApplication = MakeOffscreenApplication();
    }
    // The place is checked before the recording is read.
    if (const std::string strWhy = CClipExport::RefusalReason(request); !strWhy.empty()) {
        err << "qvvinspect: " << TerminalText(options.out) << ": " << TerminalText(strWhy) << "\n";
        return kExitOutputError;
    }

    std::string strError;
    std::optional<CFrameIndex> index = CFrameIndexer::Read(options.file, bStop, strError);
    // The stop flag is tested before the index, so a read cut short by a signal is reported as
    // stopped, not as failed.
    if (bStop) {
        err << "qvvinspect: stopped; nothing written\n";
        return kExitStopped;
    }
    if (!index) {
        err << "qvvinspect: " << TerminalText(options.file) << ": " << TerminalText(strError) << "\n";
        return kExitInputError;
    }
    const RecordingStart start = CRecordingClock().StartOf(options.file);
    request.nFirst = ReadFrameOption("--from", options.from, *index, start, err);
    request.nLast = ReadFrameOption("--to", options.to, *index, start, err);
    // A negative frame from either option ends with a usage status; no message of its own is
    // written here.
    if (request.nFirst < 0 || request.nLast < 0)
        return kExitUsage;
    if (request.nLast < request.nFirst) {
        err << "qvvinspect: --to names frame " << request.nLast + 1 << ", before frame " << request.nFirst + 1
            << " of --from\n";
        return kExitUsage;
    }
    // The index is moved into shared ownership for the export; the local optional is not used
    // after this.
    request.pIndex = std::make_shared<const CFrameIndex>(std::move(*index));

    // Drawn only when standard error is a terminal.
    ClipProgressLine progress(err, ErrorIsTerminal());
    CClipExport::Outcome outcome;
    const bool bMade = CClipExport::Run(
        request, bStop, [&progress](double fShare) { progress.Show(fShare); }, outcome, strError);
    // Wiped before any message so the text does not land on the progress line.
    progress.Clear();
    // A stop is tested before the outcome, so a run cut short reports the stop even when the
    // export also reported failure.
    if (bStop) {
        err << "qvvinspect: stopped; nothing written\n";
        return kExitStopped;
    }
    if (!bMade) {
        err << "qvvinspect: " << TerminalText(options.out) << ": " << TerminalText(strError) << "\n";
        return kExitOutputError;
    }
    out << WayName(request.way) << " of frames " << request.nFirst + 1 << " to " << request.nLast + 1
        << " of " << request.pIndex->Count() << "\n"
        << "clip: " << TerminalText(outcome.strClip) << "\n"
        << "provenance: " << TerminalText(outcome.strProvenance) << "\n"
        << "checksum: " << TerminalText(outcome.strChecksum) << "\n"
        << "sha256: " << outcome.strClipSha256 << "\n"
        << "read back: " << outcome.nFramesShown
        << " frames shown, the first and last matched to the recording's, in " << outcome.nReadBackMs
        << " ms\n";
    // Entered only after the clip and its outcome are printed; the status stays OK whatever
    // happens there.
    if (options.record)
        RecordClip(request, start, outcome.strClip, err);
    return kExitOk;
}
