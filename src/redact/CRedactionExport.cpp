/*
 * Runs a redaction export from request to files in place. Run checks the names, indexes the
 * recording's frames, reads the picture size and fits a copy of the plan to the recording. It then
 * has the tracked regions followed, collects the regions that go into the copy and refuses the
 * copy if any of their frames lack a box. Only after that does it open the copy, log and checksum
 * work files, write and hash the copy, read it back, and hash the source. LogText turns the facts
 * gathered along the way into the JSON that CRedactionLog::Parse reads, with frame numbers counted
 * from 1.
 */
#include "redact/CRedactionExport.h"

#include "common/CFileReplacement.h"
#include "common/FileSystemText.h"
#include "common/JsonText.h"
#include "frames/AvHandles.h"
#include "frames/CFrameIndexer.h"
#include "integrity/FileHash.h"
#include "library/COutputGuard.h"
#include "library/CRecordingClock.h"
#include "library/ClockEntry.h"
#include "redact/CRedactedCopy.h"
#include "writer/CopyProvenance.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace {

// Writes a box as a JSON object of its four numbers. It serves for both a key's box and its cut to
// the picture.
std::string BoxJson(const RedactionBox& box)
{
    return "{\"x\": " + std::to_string(box.x) + ", \"y\": " + std::to_string(box.y) +
           ", \"w\": " + std::to_string(box.w) + ", \"h\": " + std::to_string(box.h) + "}";
}

// Filled step by step by Run. The pointers borrow Run's request, plan and result, so the struct is
// valid only inside Run. LogText dereferences pRequest, pPlan and pCopy, so all three must be set
// before it is called.
struct LogFacts {
    const CRedactionExport::Request* pRequest = nullptr;
    const CRedactionPlan* pPlan = nullptr;
    std::vector<const CRedactionRegion*> arrRegions;
    FileHashResult sourceHash;
    std::string strListState;
    std::string strCopySha256;
    int nFirst = 0;
    int nLast = 0;
    const CRedactedCopy::Result* pCopy = nullptr;
    std::vector<std::string> arrNotes;
};

// Builds the log by hand with an ostringstream. Each item after the first in a list is preceded by
// a comma and a newline. Frames are written from 1. A region's "source" is "suggested, accepted"
// for any suggested region, because only accepted ones, or all of them under bAcceptSuggested,
// reach arrRegions; ReadRegion reads that exact text back. A region with an empty "who" is logged
// with the current user.
std::string LogText(const LogFacts& facts)
{
    const CRedactionExport::Request& request = *facts.pRequest;
    std::ostringstream out;
    const std::string strUser = CopyMakerName();
    out << "{\n  \"redacted copy\": " << JsonQuote(CopyFileName(request.strOut)) << ",\n"
        << "  \"sha256\": " << JsonQuote(facts.strCopySha256) << ",\n"
        << "  \"source\": {\n    \"path\": " << JsonQuote(request.strSource) << ",\n"
        << "    \"sha256\": "
        << (facts.sourceHash.outcome == HashOutcome::hashed ? JsonQuote(facts.sourceHash.sha256)
                                                            : JsonQuote(HashOutcomeText(facts.sourceHash)))
        << ",\n    \"package\": " << JsonQuote(request.strPackageDir) << ",\n"
        << "    \"checksum list\": " << JsonQuote(facts.strListState) << "\n  },\n"
        << "  \"frames\": {\"from\": " << facts.nFirst + 1 << ", \"to\": " << facts.nLast + 1
        << ", \"count\": " << facts.pCopy->nFrames << "},\n"
        << "  \"video\": " << JsonQuote(facts.pCopy->strVideoSettings) << ",\n"
        << "  \"sound\": " << JsonQuote(facts.pCopy->strSoundSettings) << ",\n"
        << "  \"plan\": " << JsonQuote(request.strPlan) << ",\n"
        << "  \"regions\": [";
    for (std::size_t i = 0; i < facts.arrRegions.size(); ++i) {
        const CRedactionRegion& region = *facts.arrRegions[i];
        out << (i ? ",\n" : "\n") << "    {\"label\": " << JsonQuote(region.m_strLabel)
            << ", \"shape\": " << JsonQuote(ShapeName(region.m_shape))
            << ", \"effect\": " << JsonQuote(EffectName(region.m_effect))
            << ", \"from\": " << region.m_nFrom + 1 << ", \"to\": " << region.m_nTo + 1
            << ", \"track\": " << (region.m_bTrack ? "true" : "false") << ",\n     \"source\": "
            << JsonQuote(region.m_bSuggested ? "suggested, accepted"
                         : region.m_bTrack   ? "tracked"
                                             : "drawn")
            << ", \"who\": " << JsonQuote(region.m_strWho.empty() ? strUser : region.m_strWho)
            << ", \"when\": " << JsonQuote(region.m_strWhen) << ",\n     \"keys\": [";
        for (std::size_t k = 0; k < region.m_arrKeys.size(); ++k) {
            const RedactionKey& key = region.m_arrKeys[k];
            out << (k ? ",\n" : "\n") << "       {\"frame\": " << key.nFrame + 1
                << ", \"source\": " << JsonQuote(KeySourceName(key.source));
            // A lost key has no box, so only the flag is written, and ReadKey then reads no box
            // for it.
            if (key.bLost)
                out << ", \"lost\": true}";
            else {
                out << ", \"box\": " << BoxJson(key.box);
                if (key.inPicture)
                    out << ", \"in the picture\": " << BoxJson(*key.inPicture);
                out << "}";
            }
        }
        out << "]}";
    }
    out << "],\n  \"sound ranges\": [";
    // Every sound range of the plan is logged, not only the ones inside the copied frames.
    for (std::size_t i = 0; i < facts.pPlan->m_arrSound.size(); ++i) {
        const SoundRange& range = facts.pPlan->m_arrSound[i];
        out << (i ? ",\n" : "\n") << "    {\"from\": " << JsonQuote(PlanTimeText(range.nFromMs))
            << ", \"to\": " << JsonQuote(PlanTimeText(range.nToMs))
            << ", \"channels\": " << JsonQuote(ChannelsName(range.channels))
            << ", \"effect\": " << JsonQuote(SoundEffectName(range.effect));
        // "as given" appears only when either end was given as a clock time. An end given without
        // one is filled with its media time, so the text always names both ends.
        if (!range.strFromClock.empty() || !range.strToClock.empty())
            out << ", \"as given\": "
                << JsonQuote((range.strFromClock.empty() ? PlanTimeText(range.nFromMs) : range.strFromClock) +
                             " to " +
                             (range.strToClock.empty() ? PlanTimeText(range.nToMs) : range.strToClock));
        out << "}";
    }
    out << "],\n  \"notes\": [";
    for (std::size_t i = 0; i < facts.arrNotes.size(); ++i)
        out << (i ? ",\n" : "\n") << "    " << JsonQuote(facts.arrNotes[i]);
    out << "],\n  \"made by\": " << JsonQuote(strUser) << ",\n  \"made\": " << JsonQuote(CopyMadeAtText())
        << ",\n"
        << "  \"program\": " << JsonQuote(request.strProgram) << "\n}\n";
    return out.str();
}

} // namespace

std::string CRedactionExport::LogPath(const std::string& strCopy)
{
    // The log and checksum names replace the copy's extension, using the same stem that
    // RefusalReason uses to split off the extension.
    return CopyStem(strCopy) + ".redaction.json";
}

std::string CRedactionExport::ChecksumPath(const std::string& strCopy)
{
    return CopyStem(strCopy) + ".sha256";
}

// The checks run in order and the first refusal is returned. Example: "clip.MP4" passes the
// extension check because the extension is lowercased first. "out/" names no file. The guard then
// keeps the copy out of the package and away from the recording, and last each of the three names
// must be replaceable.
std::string CRedactionExport::RefusalReason(const Request& request)
{
    const std::string& strOut = request.strOut;
    if (strOut.empty() || strOut.back() == '/')
        return "no file name for the copy";
    std::string strExtension = strOut.substr(CopyStem(strOut).size());
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (strExtension != ".mp4")
        return "the redacted copy is an MP4 file: name it .mp4";
    COutputGuard guard;
    guard.KeepPackage(request.strPackageDir);
    guard.KeepRecording(request.strSource);
    if (const std::string strWhy = guard.RefusalText(strOut); !strWhy.empty())
        return "the copy would go into " + strWhy;
    for (const std::string& strPath : {strOut, LogPath(strOut), ChecksumPath(strOut)})
        if (std::string strWhy = CFileReplacement::RefusalReason(strPath); !strWhy.empty())
            return strPath + ": " + strWhy;
    return {};
}

bool CRedactionExport::Run(const Request& request, const CRedactionPlan& planGiven,
                           const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                           Outcome& outcome, std::string& strError)
{
    // Run repeats the name checks, so a caller that skipped RefusalReason gets the same refusals.
    strError = RefusalReason(request);
    if (!strError.empty())
        return false;
    std::string strWhy;
    std::optional<CFrameIndex> index = CFrameIndexer::Read(request.strSource, stop, strWhy);
    // Stop is tested before the index is looked at, so a cancelled run reports "cancelled" rather
    // than a recording without frames.
    if (stop) {
        strError = "cancelled";
        return false;
    }
    if (!index || index->IsEmpty()) {
        outcome.bBadInput = true;
        strError =
            "redaction needs exact frames: " + (strWhy.empty() ? "the recording has no frames" : strWhy);
        return false;
    }
    int nStream = -1;
    AvInputPtr pProbe = OpenVideoInput(request.strSource, nStream, strError, &stop);
    // Every failure from here until the plan is fitted and the span checked is put down to the
    // input rather than the place.
    outcome.bBadInput = true; // until the plan fits the recording
    if (!pProbe)
        return false;
    // A stream that names its size only in its pictures (a transport
    // stream) is read a little for it.
    if (pProbe->streams[nStream]->codecpar->width <= 0)
        avformat_find_stream_info(pProbe.get(), nullptr);
    const int nWidth = pProbe->streams[nStream]->codecpar->width;
    const int nHeight = pProbe->streams[nStream]->codecpar->height;
    // Only the size was needed, so the probe is closed before the long work.
    pProbe.reset();
    if (nWidth <= 0 || nHeight <= 0) {
        strError = "the recording's picture size cannot be read";
        return false;
    }

    // Fit and tracking change the plan, so they work on a copy and the caller's plan is left as it
    // was.
    CRedactionPlan plan = planGiven;
    LogFacts facts;
    const RecordingStart start = CRecordingClock().StartOf(request.strSource);
    // Lets the plan turn sound times given as clock text into media milliseconds, using the
    // recording's start.
    const auto clockToMediaMs = [&start](std::string_view text) { return MediaMsOfClockText(text, start); };
    if (!plan.Fit(index->Count(), nWidth, nHeight, index->DurationMs(), clockToMediaMs, facts.arrNotes,
                  strError))
        return false;
    // Any negative value means the first or the last frame. Example: -1 and -1 on a recording of
    // 300 frames give frames 0 to 299, logged as 1 to 300.
    facts.nFirst = request.nFirst < 0 ? 0 : request.nFirst;
    facts.nLast = request.nLast < 0 ? index->Count() - 1 : request.nLast;
    if (facts.nFirst > facts.nLast || facts.nLast >= index->Count()) {
        strError = "frames " + std::to_string(facts.nFirst + 1) + " to " + std::to_string(facts.nLast + 1) +
                   " are not frames of the recording (1 to " + std::to_string(index->Count()) + ")";
        return false;
    }
    outcome.bBadInput = false;
    // The regions to track are followed first: their boxes are the
    // tracker's before coverage is checked. Tracking takes the first part of
    // the progress, in proportion to the frames it follows.
    std::vector<CRedactionRegion*> arrToTrack;
    long long nTrackFrames = 0;
    // Tracking skips a suggestion that was not accepted unless all suggestions are accepted. With
    // no tracker given, no region is tracked and regions keep their keys.
    for (CRedactionRegion& region : plan.m_arrRegions)
        if (region.m_bTrack && request.trackRegion &&
            (!region.m_bSuggested || region.m_bAccepted || request.bAcceptSuggested)) {
            arrToTrack.push_back(&region);
            nTrackFrames += region.m_nTo - region.m_nFrom + 1;
        }
    // Tracking gets half of the progress scaled by its share of all frames handled. Example: 200
    // frames to track on a 600-frame recording give 0.5 * 200 / 800 = 0.125.
    const double fTrackShare = arrToTrack.empty() ? 0 : 0.5 * nTrackFrames / (nTrackFrames + index->Count());
    long long nTracked = 0;
    for (CRedactionRegion* pRegion : arrToTrack) {
        const long long nFrames = pRegion->m_nTo - pRegion->m_nFrom + 1;
        // Maps one region's share onto the whole tracking part. Example: with 100 of 200 frames
        // tracked and a 100-frame region half done, this gives 0.125 * (100 + 50) / 200 = 0.09375.
        const auto reportTracking = [&](double fShare) {
            if (progress && nTrackFrames > 0)
                progress(fTrackShare * (nTracked + fShare * nFrames) / nTrackFrames);
        };
        if (!request.trackRegion(request.strSource, *index, *pRegion, stop, reportTracking, facts.arrNotes,
                                 strError)) {
            if (stop) {
                strError = "cancelled";
                return false;
            }
            // A frame the tracker cannot decode lies in the recording.
            outcome.bBadInput = true;
            // arrToTrack points into m_arrRegions, which does not change size while tracking runs,
            // so the difference of the pointers is the region's index in the plan.
            const auto nIndex = static_cast<std::size_t>(pRegion - plan.m_arrRegions.data());
            strError = "tracking " + CRedactionPlan::RegionName(nIndex, *pRegion) + ": " + strError;
            return false;
        }
        nTracked += nFrames;
    }
    // Gaps are collected for every kept region before refusing, so the caller sees all uncovered
    // frames at once. Only gaps inside the copied frames count.
    for (std::size_t i = 0; i < plan.m_arrRegions.size(); ++i) {
        const CRedactionRegion& region = plan.m_arrRegions[i];
        if (region.m_bSuggested && region.m_bRejected) {
            facts.arrNotes.push_back(CRedactionPlan::RegionName(i, region) +
                                     " is a suggestion the reviewer rejected: it is left out");
            continue;
        }
        if (region.m_bSuggested && !region.m_bAccepted && !request.bAcceptSuggested) {
            facts.arrNotes.push_back(CRedactionPlan::RegionName(i, region) +
                                     " is a suggestion not accepted: it is left out");
            continue;
        }
        facts.arrRegions.push_back(&region);
        for (const FrameSpan& gap : region.Gaps(facts.nFirst, facts.nLast))
            outcome.arrGaps.push_back(region.GapText(gap));
    }
    // The notes are handed out before the gap check, so they also reach the caller when the copy
    // is refused.
    outcome.arrNotes = facts.arrNotes;
    if (!outcome.arrGaps.empty()) {
        strError = "regions leave frames uncovered; nothing written";
        return false;
    }

    // Every file is opened before the long work, so a folder that cannot be
    // written is known at once.
    CFileReplacement copy(request.strOut, 0644);
    CFileReplacement log(LogPath(request.strOut), 0644);
    CFileReplacement checksum(ChecksumPath(request.strOut), 0644);
    for (const CFileReplacement* pFile : {&copy, &log, &checksum})
        if (!pFile->IsOpen()) {
            strError = "cannot write " + pFile->Destination() + ": " + pFile->Error();
            return false;
        }
    CRedactedCopy::Result result;
    // The copy's own share is mapped from fTrackShare up to 0.9, and the last tenth is left for
    // hashing, reading back and the logs. Example: with fTrackShare 0.125, a copy half done
    // reports 0.125 + 0.775 * 0.5 = 0.5125.
    const auto report = [&progress, fTrackShare](double fShare) {
        if (progress)
            progress(std::clamp(fTrackShare + (0.9 - fTrackShare) * fShare, 0.0, 1.0));
    };
    if (!CRedactedCopy::Write(request.strSource, *index, facts.nFirst, facts.nLast, facts.arrRegions,
                              plan.m_arrSound, copy.Descriptor(), stop, report, result, strError)) {
        // A fault in the source during the copy counts as bad input; any other failure does not.
        outcome.bBadInput = result.bSourceFault;
        return false;
    }
    // Hashes the bytes through the open work file, before anything is renamed into place.
    if (!HashOpenCopy(copy.Descriptor(), "copy", outcome.strCopySha256, strError))
        return false;
    // Read back through the open work file: what is checked is what will be
    // put in place.
    if (!CRedactedCopy::ReadBack("/proc/self/fd/" + std::to_string(copy.Descriptor()), result, strError)) {
        strError = "the copy failed its read-back: " + strError;
        return false;
    }
    HashControl control;
    control.cancel = &stop;
    // If the hash does not succeed, LogText writes the outcome's text in place of a source digest.
    facts.sourceHash = HashFile(request.strSource, control);
    if (stop) {
        strError = "cancelled";
        return false;
    }
    facts.pRequest = &request;
    facts.pPlan = &plan;
    std::string strRelative;
    facts.strListState =
        SourceListState(request.strSource, request.strPackageDir, facts.sourceHash, strRelative);
    facts.strCopySha256 = outcome.strCopySha256;
    facts.pCopy = &result;
    // Both texts go only into work files here. The checksum line is the digest, two spaces and the
    // copy's file name, the layout that sha256sum reads.
    if (!log.Write(LogText(facts)) ||
        !checksum.Write(outcome.strCopySha256 + "  " + CopyFileName(request.strOut) + "\n")) {
        strError = "the redaction log could not be written: " +
                   (log.Error().empty() ? checksum.Error() : log.Error());
        return false;
    }
    // The copy first, then what describes it; a later failure takes the copy
    // away again, so no copy stands without its log.
    if (!copy.Commit()) {
        strError = "the copy could not be put in place: " + copy.Error();
        return false;
    }
    // When the log was put in place but the checksum was not, the log's name is removed along with
    // the copy.
    if (!log.Commit() || !checksum.Commit()) {
        strError = "the redaction log could not be put in place: " +
                   (log.Error().empty() ? checksum.Error() : log.Error());
        ::unlink(request.strOut.c_str());
        ::unlink(LogPath(request.strOut).c_str());
        return false;
    }
    // The outcome's names and counts are filled only when everything is in place.
    outcome.strCopy = request.strOut;
    outcome.strLog = LogPath(request.strOut);
    outcome.strChecksum = ChecksumPath(request.strOut);
    outcome.strSourceSha256 = facts.sourceHash.sha256;
    outcome.nFrames = result.nFrames;
    if (progress)
        progress(1);
    return true;
}
