/*
 * Runs the face-finding command. It checks the plan's output place, reads the recording's frame
 * index, settles the searched range and runs CSuggestionFinder behind a progress line. It then
 * writes the found regions as a redaction plan through a CFileReplacement. The plan is read back
 * through the still-open descriptor and parsed again, and is committed only when the reread has as
 * many regions as were written. The counts printed come from that reread. A signal, taken by
 * CStopSignals for the whole call, sets the flag both the index read and the finder poll, and a
 * stop ends with status 130.
 */
#include "cli/FindFacesCommand.h"

#include "cli/CStopSignals.h"
#include "cli/FrameOption.h"
#include "cli/PackageHashes.h"
#include "cli/PackageSearch.h"
#include "cli/Reports.h"
#include "common/CFileReplacement.h"
#include "common/JsonText.h"
#include "common/SmallFile.h"
#include "common/TerminalText.h"
#include "frames/CFrameIndexer.h"
#include "library/COutputGuard.h"
#include "library/CRecordingClock.h"
#include "redact/CRedactionPlan.h"
#include "track/CSuggestionFinder.h"
#include "writer/CopyProvenance.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

namespace {

constexpr int kExitOutput = 1;
constexpr int kExitStoppedRun = 130;

// "finding faces:  42%", rewritten in place at most ten times a second on a
// terminal.
class FindProgressLine {
  public:
    FindProgressLine(std::ostream& err, bool bOn) : m_err(err), m_bOn(bOn) {}
    void Show(double fShare)
    {
        const auto now = std::chrono::steady_clock::now();
        // The first call always draws, then at most every 100 ms, and a share of 1 always draws.
        if (!m_bOn || (m_bShown && now - m_last < std::chrono::milliseconds(100) && fShare < 1))
            return;
        m_last = now;
        m_bShown = true;
        char text[64];
        std::snprintf(text, sizeof text, "\rqvvinspect: finding faces: %3d%%",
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

// Why the plan may not be written at strOut; empty when it may.
std::string RefusalReason(const FindFacesOptions& options, const std::string& strPackage)
{
    // An empty name, or one ending in a slash, names no file for the plan.
    if (options.out.empty() || options.out.back() == '/')
        return "no file name for the plan";
    // The guard is told of the package and the recording so the plan is refused inside either; a
    // non-empty text names where it would have gone.
    COutputGuard guard;
    guard.KeepPackage(strPackage);
    guard.KeepRecording(options.file);
    if (const std::string strWhy = guard.RefusalText(options.out); !strWhy.empty())
        return "the plan would go into " + strWhy;
    // Last comes the replacement's own refusal, empty when the file may be written.
    return CFileReplacement::RefusalReason(options.out);
}

// The plan in its own form, led by what found its suggestions (the plan's
// reader passes over members it does not use).
std::string PlanText(const CRedactionPlan& plan, const std::string& strDetectors, int nFirst, int nLast)
{
    // Splices two members in front of the plan's own by dropping the first character of Text(),
    // which must be the object's opening brace. Frames 0 to 99 are written as from 1 to 100.
    std::string strText = plan.Text();
    return "{\"suggested by\": " + JsonQuote(strDetectors) +
           ",\n \"searched frames\": {\"from\": " + std::to_string(nFirst + 1) +
           ", \"to\": " + std::to_string(nLast + 1) + "},\n " + strText.substr(1);
}

} // namespace

int FindFaces(const FindFacesOptions& options, std::ostream& out, std::ostream& err)
{
    const CStopSignals stopSignals;
    std::atomic<bool>& bStop = CStopSignals::Flag();
    const std::string strPackage = options.package ? *options.package : PackageAboveFile(options.file);
    // The place is checked before anything is read.
    if (const std::string strWhy = RefusalReason(options, strPackage); !strWhy.empty()) {
        err << "qvvinspect: " << TerminalText(options.out) << ": " << TerminalText(strWhy) << "\n";
        return kExitOutput;
    }
    std::string strError;
    std::optional<CFrameIndex> index = CFrameIndexer::Read(options.file, bStop, strError);
    if (bStop) {
        err << "qvvinspect: stopped; nothing written\n";
        return kExitStoppedRun;
    }
    // An empty index is refused too; with no reason from the reader, the message says the
    // recording has no frames.
    if (!index || index->IsEmpty()) {
        err << "qvvinspect: " << TerminalText(options.file) << ": finding faces needs exact frames: "
            << TerminalText(strError.empty() ? "the recording has no frames" : strError) << "\n";
        return kExitInputError;
    }
    const RecordingStart start = CRecordingClock().StartOf(options.file);
    CSuggestionFinder::Request request;
    request.strSource = options.file;
    // Without the options the whole recording is searched, frame 0 to Count() - 1.
    request.nFirst = options.from ? ReadFrameOption("--from", *options.from, *index, start, err) : 0;
    request.nLast =
        options.to ? ReadFrameOption("--to", *options.to, *index, start, err) : index->Count() - 1;
    // A negative frame means an option was refused, and the status is usage.
    if (request.nFirst < 0 || request.nLast < 0)
        return kExitUsage;
    if (request.nLast < request.nFirst) {
        err << "qvvinspect: --to names frame " << request.nLast + 1 << ", before frame " << request.nFirst + 1
            << " of --from\n";
        return kExitUsage;
    }
    request.bPlates = options.plates;
    request.pIndex = std::make_shared<const CFrameIndex>(std::move(*index));

    FindProgressLine progress(err, ErrorIsTerminal());
    CSuggestionFinder::Outcome found;
    const bool bFound = CSuggestionFinder::Find(
        request, bStop, [&progress](double fShare) { progress.Show(fShare); }, found, strError);
    // Wiped before any message so the text does not land on the progress line.
    progress.Clear();
    // A stop is tested before the outcome, so a search cut short reports the stop.
    if (bStop) {
        err << "qvvinspect: stopped; nothing written\n";
        return kExitStoppedRun;
    }
    if (!bFound) {
        err << "qvvinspect: " << TerminalText(options.file) << ": " << TerminalText(strError) << "\n";
        return kExitInputError;
    }

    CRedactionPlan plan;
    plan.m_arrRegions = std::move(found.arrRegions);
    // Maker and time are taken once, so every region carries the same pair.
    const std::string strWho = CopyMakerName();
    const std::string strWhen = CopyMadeAtText();
    for (CRedactionRegion& region : plan.m_arrRegions) {
        region.m_strWho = strWho;
        region.m_strWhen = strWhen;
    }
    // The plan is written with mode 0644.
    CFileReplacement file(options.out, 0644);
    const std::string strText = PlanText(plan, found.strDetectors, request.nFirst, request.nLast);
    if (!file.IsOpen() || !file.Write(strText)) {
        err << "qvvinspect: " << TerminalText(options.out)
            << ": cannot write the plan: " << TerminalText(file.Error()) << "\n";
        return kExitOutput;
    }
    // What is put in place is what was read back through the open file.
    const SmallFile readBack =
        ReadSmallFile("/proc/self/fd/" + std::to_string(file.Descriptor()), CRedactionPlan::kMaxBytes);
    std::string strWhy;
    const std::optional<CRedactionPlan> reread = readBack.outcome == SmallFile::Outcome::read
                                                     ? CRedactionPlan::Parse(readBack.strContent, strWhy)
                                                     : std::nullopt;
    // A failed read, a parse error or a different region count each refuse the plan, and it is
    // never committed.
    if (!reread || reread->m_arrRegions.size() != plan.m_arrRegions.size()) {
        err << "qvvinspect: " << TerminalText(options.out) << ": the plan failed its read-back"
            << (strWhy.empty() ? std::string() : ": " + TerminalText(strWhy)) << "; nothing written\n";
        return kExitOutput;
    }
    if (!file.Commit()) {
        err << "qvvinspect: " << TerminalText(options.out) << ": " << TerminalText(file.Error()) << "\n";
        return kExitOutput;
    }
    std::size_t nFaces = 0;
    // rfind with position 0 matches only at the start, so only labels beginning with "face " count
    // as faces.
    for (const CRedactionRegion& region : reread->m_arrRegions)
        nFaces += region.m_strLabel.rfind("face ", 0) == 0 ? 1 : 0;
    out << "suggested regions: " << reread->m_arrRegions.size() << " (" << nFaces << " faces";
    // Plates are every other region, printed only when they were searched for.
    if (options.plates)
        out << ", " << reread->m_arrRegions.size() - nFaces << " plates";
    out << "), none accepted, on frames " << request.nFirst + 1 << " to " << request.nLast + 1 << "\n"
        << "found by: " << found.strDetectors << "\n"
        << "plan: " << TerminalText(options.out) << "\n";
    return kExitOk;
}
