#include "cli/ClipCommand.h"

#include "cli/CCommandProgressLine.h"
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
#include <filesystem>
#include <memory>
#include <ostream>

namespace {

// Enters the clip kept in its package's disclosure record; what goes wrong
// there is said, and the clip stays.
void RecordClip(const ClipRequest& request, const RecordingStart& start, const std::string& strClip,
                std::ostream& err)
{
    if (request.strPackageDir.empty()) {
        err << "qvvinspect: the recording belongs to no package, so the clip is in no disclosure record\n";
        return;
    }
    DisclosureRequest disclosure;
    disclosure.kind =
        request.way == ClipRequest::Way::Captions ? DisclosureKind::clipCaptioned : DisclosureKind::clipExact;
    disclosure.packageDir = request.strPackageDir;
    disclosure.outputs = {strClip};
    disclosure.sources = {request.strSource};
    disclosure.frames =
        "frames " + std::to_string(request.nFirst + 1) + " to " + std::to_string(request.nLast + 1);
    const std::int64_t nFirstMs = request.pIndex->MediaMs(request.nFirst);
    const std::int64_t nLastMs = request.pIndex->MediaMs(request.nLast);
    disclosure.times = DisclosureTimesText(start, nFirstMs, nLastMs);
    disclosure.program = std::string("qvvinspect ") + kProgramVersion;
    ReportDisclosureProblem(RecordDisclosure(disclosure), err);
}

} // namespace

int MakeClip(const ClipOptions& options, std::ostream& out, std::ostream& err)
{
    const CStopSignals stopSignals;
    std::atomic<bool>& bStop = CStopSignals::Flag();
    ClipRequest request;
    request.strSource = options.file;
    request.strOut = options.out;
    request.strProgram = std::string("qvvinspect ") + kProgramVersion;
    request.strPackageDir = options.package ? *options.package : PackageAboveFile(options.file);
    request.strCamera =
        options.camera ? *options.camera : std::filesystem::path(FolderOf(options.file)).filename().string();
    std::unique_ptr<QGuiApplication> pApplication;
    if (options.captions) {
        std::string strError;
        const std::optional<CClipCaption::Items> items =
            CClipCaption::Items::Parse(*options.captions, strError);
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
    if (bStop) {
        err << "qvvinspect: stopped; nothing written\n";
        return kExitStopped;
    }
    if (!index) {
        err << "qvvinspect: " << TerminalText(options.file) << ": " << TerminalText(strError) << "\n";
        return kExitInputError;
    }
    const RecordingStart start = CRecordingClock().StartOf(options.file);
    if (!ReadFrameRange(options.from, options.to, *index, start, err, request.nFirst, request.nLast))
        return kExitUsage;
    request.pIndex = std::make_shared<const CFrameIndex>(std::move(*index));

    CCommandProgressLine progress(err, ErrorIsTerminal(), "making the clip");
    CClipExport::Outcome outcome;
    const bool bMade = CClipExport::Run(
        request, bStop, [&progress](double fShare) { progress.Show(fShare); }, outcome, strError);
    progress.Clear();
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
    if (options.record)
        RecordClip(request, start, outcome.strClip, err);
    return kExitOk;
}
