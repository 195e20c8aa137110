/*
 * Makes the redacted copy of a recording from the command line. The options become a
 * CRedactionExport request, and the output place is refused before the plan is read. Then
 * CRedactionExport::Run does the work while a throttled progress line shows on stderr, and the
 * stop flag from CStopSignals can end the run. The outcome is judged in a fixed order: stop,
 * uncovered frames, failure, success. Only a finished copy is printed and, when asked, entered in
 * its package's disclosure record.
 */
#include "cli/RedactCommand.h"

#include "cli/CStopSignals.h"
#include "cli/PackageHashes.h"
#include "cli/PackageSearch.h"
#include "cli/Reports.h"
#include "common/ProgramVersion.h"
#include "common/TerminalText.h"
#include "redact/CRedactionExport.h"
#include "track/CKeyframeTracking.h"
#ifdef QVV_HAVE_DISCLOSURE_RECORD
#include "cli/DisclosureReport.h"
#include "review/DisclosureOutput.h"
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>

namespace {

// Uncovered frames and an output that cannot be made both give status 1, so only the lines on
// stderr tell them apart.
constexpr int kExitUncovered = 1;
constexpr int kExitOutput = 1;
constexpr int kExitStoppedRun = 130;

// "making the redacted copy:  42%", rewritten in place at most ten times a
// second on a terminal.
class RedactionProgressLine {
  public:
    RedactionProgressLine(std::ostream& err, bool bOn) : m_err(err), m_bOn(bOn) {}
    void Show(double fShare)
    {
        const auto now = std::chrono::steady_clock::now();
        // The first call always prints, and so does a share of 1. Between those, a call within 100
        // ms of the last shown one is skipped: calls at 0, 40 and 120 ms print at 0 and 120.
        if (!m_bOn || (m_bShown && now - m_last < std::chrono::milliseconds(100) && fShare < 1))
            return;
        m_last = now;
        m_bShown = true;
        char text[64];
        // The leading carriage return makes each line overwrite the last. The cast truncates, so
        // 0.425 prints as " 42%".
        std::snprintf(text, sizeof text, "\rqvvinspect: making the redacted copy: %3d%%",
                      static_cast<int>(fShare * 100));
        m_err << text << std::flush;
    }
    void Clear()
    {
        // The carriage return and the erase-line sequence wipe the progress text, but only when
        // some was written. A stderr that is not a terminal therefore never gets them.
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

// Enters the copy kept in its package's disclosure record: the copy with its
// log and checksum beside it, made from the whole recording. What goes wrong
// there is said, and the copy stays.
void RecordRedactedCopy(const CRedactionExport::Request& request, const CRedactionExport::Outcome& outcome,
                        std::ostream& err)
{
#ifdef QVV_HAVE_DISCLOSURE_RECORD
    // An empty package folder means neither the option nor the search above the file found one.
    if (request.strPackageDir.empty()) {
        err << "qvvinspect: the recording belongs to no package, so the copy is in no disclosure record\n";
        return;
    }
    DisclosureRequest disclosure;
    disclosure.kind = DisclosureKind::redactedCopy;
    disclosure.packageDir = request.strPackageDir;
    disclosure.outputs = {outcome.strCopy, outcome.strLog, outcome.strChecksum};
    disclosure.sources = {request.strSource};
    // The range always starts at frame 1 because the copy is made from the whole recording: 250
    // frames give "frames 1 to 250".
    disclosure.frames = "frames 1 to " + std::to_string(outcome.nFrames);
    disclosure.program = request.strProgram;
    // A failure to record is only reported on err. The copy stays and the caller still returns
    // success.
    ReportDisclosureProblem(RecordDisclosure(disclosure), err);
#else
    (void)request;
    (void)outcome;
    (void)err;
#endif
}

} // namespace

int MakeRedactedCopy(const RedactOptions& options, std::ostream& out, std::ostream& err)
{
    // This object lives until the function returns, so the stop flag it provides covers the plan
    // read and the whole export.
    const CStopSignals stopSignals;
    std::atomic<bool>& bStop = CStopSignals::Flag();
    CRedactionExport::Request request;
    request.strSource = options.file;
    // A package named in the options wins. Otherwise the search above the file may give an empty
    // string, which later means no record.
    request.strPackageDir = options.package ? *options.package : PackageAboveFile(options.file);
    request.strPlan = options.plan;
    request.strOut = options.out;
    request.bAcceptSuggested = options.acceptSuggested;
    request.strProgram = std::string("qvvinspect ") + kProgramVersion;
    request.trackRegion = &CKeyframeTracking::TrackInRecording;
    // The place is checked before anything is read.
    if (const std::string strWhy = CRedactionExport::RefusalReason(request); !strWhy.empty()) {
        err << "qvvinspect: " << TerminalText(options.out) << ": " << TerminalText(strWhy) << "\n";
        return kExitOutput;
    }
    std::string strError;
    // The plan is read only after the place is accepted. A plan that cannot be read gives status
    // 2, not the output status 1.
    const std::optional<CRedactionPlan> plan = CRedactionPlan::Read(options.plan, strError);
    if (!plan) {
        err << "qvvinspect: " << TerminalText(options.plan) << ": " << TerminalText(strError) << "\n";
        return kExitInputError;
    }
    CRedactionExport::Outcome outcome;
    RedactionProgressLine progress(err, ErrorIsTerminal());
    const bool bMade = CRedactionExport::Run(
        request, *plan, bStop, [&progress](double fShare) { progress.Show(fShare); }, outcome, strError);
    // The progress line is cleared before any note is written, so no note lands on the end of a
    // half-drawn line.
    progress.Clear();
    for (const std::string& strNote : outcome.arrNotes)
        err << "qvvinspect: " << TerminalText(strNote) << "\n";
    // A stop is checked first, so a stopped run reports "nothing written" with status 130 even if
    // gaps or an error were also set.
    if (bStop) {
        err << "qvvinspect: stopped; nothing written\n";
        return kExitStoppedRun;
    }
    // Uncovered frames come before the general failure. Each gap goes out on its own line, then
    // the error that sums them up.
    if (!outcome.arrGaps.empty()) {
        for (const std::string& strGap : outcome.arrGaps)
            err << TerminalText(strGap) << "\n";
        err << "qvvinspect: " << TerminalText(strError) << "\n";
        return kExitUncovered;
    }
    if (!bMade) {
        err << "qvvinspect: " << TerminalText(options.out) << ": " << TerminalText(strError) << "\n";
        // bBadInput separates an unusable recording or plan (status 2) from an output that could
        // not be made (status 1).
        return outcome.bBadInput ? kExitInputError : kExitOutput;
    }
    out << "redacted copy of " << outcome.nFrames << " frames\n"
        << "copy: " << TerminalText(outcome.strCopy) << "\n"
        << "redaction log: " << TerminalText(outcome.strLog) << "\n"
        << "checksum: " << TerminalText(outcome.strChecksum) << "\n"
        << "sha256: " << outcome.strCopySha256 << "\n";
    // Only a copy that was fully made reaches the record. All the earlier returns skip it.
    if (options.record)
        RecordRedactedCopy(request, outcome, err);
    return kExitOk;
}
