/*
 * Makes a clip of a recording's span by exact packet copy or by captioned re-encode, then reads it
 * back and checks it. It hashes the clip and the source, and writes the provenance and checksum.
 * Make does all the work into three CFileReplacement work files held in Written. PutInPlace then
 * commits them, clip first. Run chains the two, and Remove deletes a committed clip's three files
 * by the Outcome's paths. RefusalReason is checked before any file is opened, so a bad name or a
 * protected folder costs nothing.
 */
#include "clips/CClipExport.h"

#include "clips/CCaptionedCopy.h"
#include "clips/CClipReadBack.h"
#include "clips/CCopyContainer.h"
#include "clips/CExactCopy.h"
#include "clips/CSourceHashing.h"
#include "clips/ClipProvenance.h"
#include "common/CFileReplacement.h"
#include "common/FileSystemText.h"
#include "frames/CFrameIndexer.h"
#include "integrity/FileHash.h"
#include "library/COutputGuard.h"
#include "library/CRecordingClock.h"
#include "writer/CopyProvenance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// The extension is lower-cased so the checks below treat ".MP4" and ".mp4" alike.
std::string ExtensionOf(const std::string& strClip)
{
    const std::string strStem = CopyStem(strClip);
    std::string strExtension = strClip.substr(strStem.size());
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strExtension;
}

} // namespace

std::string CClipExport::ProvenancePath(const std::string& strClip)
{
    return CopyStem(strClip) + ".provenance.json";
}

std::string CClipExport::ChecksumPath(const std::string& strClip)
{
    return CopyStem(strClip) + ".sha256";
}

std::string CClipExport::RefusalReason(const ClipRequest& request)
{
    const std::string& strOut = request.strOut;
    // A name ending in '/' names a folder, not a file.
    if (strOut.empty() || strOut.back() == '/')
        return "no file name for the clip";
    if (ExtensionOf(strOut).empty())
        return "the clip's name needs an extension (.mp4)";
    // For an exact copy, the container follows the source's file name and must take the clip's
    // extension. The captioned copy always writes MP4, which .mp4, .mov and .m4v all take.
    if (request.way == ClipRequest::Way::ExactCopy) {
        if (const CCopyContainer container = CCopyContainer::ForName(request.strSource);
            !container.TakesExtension(ExtensionOf(strOut)))
            return container.NameItText(ExtensionOf(strOut));
    } else if (const std::string strExtension = ExtensionOf(strOut);
               strExtension != ".mp4" && strExtension != ".mov" && strExtension != ".m4v") {
        return "The frame-exact copy with captions is an MP4 file: name it .mp4.";
    }
    // Naming a package says which package the provenance names; the guard
    // keeps the package the recording really lies in all the same.
    COutputGuard guard;
    guard.KeepPackage(request.strPackageDir);
    guard.KeepRecording(request.strSource);
    for (const std::string& strFolder : request.arrKeptFolders)
        guard.KeepFolder(strFolder);
    if (const std::string strWhy = guard.RefusalText(strOut); !strWhy.empty())
        return "the clip would go into " + strWhy;
    // All three destinations are checked here, so a refusal comes before any work file exists.
    for (const std::string& strPath : {strOut, ProvenancePath(strOut), ChecksumPath(strOut)})
        if (std::string strWhy = CFileReplacement::RefusalReason(strPath); !strWhy.empty())
            return strPath + ": " + strWhy;
    return {};
}

// A stop seen after Make succeeds still fails the run, and the work files held in written are not
// committed.
bool CClipExport::Run(const ClipRequest& request, const std::atomic<bool>& stop,
                      const std::function<void(double)>& progress, Outcome& outcome, std::string& strError)
{
    Written written;
    if (!Make(request, stop, progress, outcome, written, strError))
        return false;
    if (stop) {
        strError = "cancelled";
        return false;
    }
    return PutInPlace(written, outcome, strError);
}

bool CClipExport::Make(const ClipRequest& request, const std::atomic<bool>& stop,
                       const std::function<void(double)>& progress, Outcome& outcome, Written& written,
                       std::string& strError)
{
    // Checked again because Make is also called directly, for clips that are put in place
    // together.
    strError = RefusalReason(request);
    if (!strError.empty())
        return false;
    const bool bExact = request.way == ClipRequest::Way::ExactCopy;
    const std::string strExtension = ExtensionOf(request.strOut);
    if (bExact) {
        // Here the container comes from the source itself rather than its name. An empty muxer
        // means it could not be worked out, with strError already set. Its extension rule is then
        // applied again.
        const CCopyContainer container = CExactCopy::OutputContainer(request.strSource, strError);
        if (container.strMuxer.empty())
            return false;
        if (!container.TakesExtension(strExtension)) {
            strError = container.NameItText(strExtension);
            return false;
        }
    } else if (strExtension != ".mp4" && strExtension != ".mov" && strExtension != ".m4v") {
        strError = "The frame-exact copy with captions is an MP4 file: name it .mp4.";
        return false;
    }
    const auto report = [&progress](double fShare) {
        if (progress)
            progress(std::clamp(fShare, 0.0, 1.0));
    };

    // Every file is opened before the long work, so a folder that cannot be
    // written is known at once.
    written.pClip = std::make_unique<CFileReplacement>(request.strOut, 0644);
    written.pProvenance = std::make_unique<CFileReplacement>(ProvenancePath(request.strOut), 0644);
    written.pChecksum = std::make_unique<CFileReplacement>(ChecksumPath(request.strOut), 0644);
    CFileReplacement& clip = *written.pClip;
    CFileReplacement& provenance = *written.pProvenance;
    CFileReplacement& checksum = *written.pChecksum;
    for (const CFileReplacement* pFile : {&clip, &provenance, &checksum})
        if (!pFile->IsOpen()) {
            strError = "cannot write " + pFile->Destination() + ": " + pFile->Error();
            return false;
        }

    // A caller's index is shared, not read again; without one, the recording is indexed here, and
    // that can be stopped.
    std::shared_ptr<const CFrameIndex> index = request.pIndex;
    if (!index) {
        std::optional<CFrameIndex> read = CFrameIndexer::Read(request.strSource, stop, strError);
        if (!read)
            return false;
        index = std::make_shared<const CFrameIndex>(std::move(*read));
    }
    // Frames are 0-based here, and the message is 1-based. With 100 frames, asking for 95..100
    // fails as "frames 96 to 101 are not all in it".
    if (request.nFirst < 0 || request.nLast < request.nFirst || request.nLast >= index->Count()) {
        strError = "the recording has frames 1 to " + std::to_string(index->Count()) + ": frames " +
                   std::to_string(request.nFirst + 1) + " to " + std::to_string(request.nLast + 1) +
                   " are not all in it";
        return false;
    }

    ClipProvenanceFacts facts;
    facts.request = &request;
    facts.pIndex = index.get();
    facts.start = CRecordingClock().StartOf(request.strSource);
    // The source's hash, read beside the copy unless the caller knows it
    // (the window hashes the package's files on its own).
    std::unique_ptr<CSourceHashing> pHashing;
    if (request.strSourceSha256.empty()) {
        pHashing = std::make_unique<CSourceHashing>(request.strSource, request.strPackageDir);
    } else {
        facts.sourceHash.outcome = HashOutcome::hashed;
        facts.sourceHash.sha256 = request.strSourceSha256;
    }
    // The hash counts for a third of the progress while it is read.
    const double fHashShare = pHashing ? 0.3 : 0;
    double fWork = 0;
    const auto showProgress = [&](double fHashDone) {
        // The two shares are weighted and scaled to at most 0.97, leaving the rest for read-back
        // and hashing until report(1). With hashing, fWork 0.5 and the hash 0.2 done give 0.97 ×
        // (0.7 × 0.5 + 0.3 × 0.2) ≈ 0.40.
        report(0.97 * ((1 - fHashShare) * fWork + fHashShare * fHashDone));
    };
    const auto workProgress = [&](double fShare) {
        fWork = fShare;
        // Each step of the copy also picks up the hash's latest share, so one figure covers both.
        showProgress(pHashing ? pHashing->Share() : 0);
    };

    if (bExact) {
        if (!CExactCopy::Write(request.strSource, *index, request.nFirst, request.nLast, clip.Descriptor(),
                               stop, workProgress, facts.exact, strError))
            return false;
    } else {
        // The caption must live until Write returns, because the draw step reads its lines frame
        // by frame.
        std::unique_ptr<CClipCaption> pCaption;
        if (request.captions.Any())
            pCaption = std::make_unique<CClipCaption>(request.captions, facts.start, request.strCamera,
                                                      CopyFileName(request.strSource), *index);
        if (!CCaptionedCopy::Write(request.strSource, *index, request.nFirst, request.nLast, pCaption.get(),
                                   clip.Descriptor(), stop, workProgress, facts.encoded, strError))
            return false;
    }
    // Read back as a player plays it before anything is said about it.
    CClipReadBack::Expected expected;
    expected.nFirst = request.nFirst;
    expected.nLast = request.nLast;
    // Only an exact copy can be held to the source's pictures and packet hashes; a re-encoded clip
    // is checked on the frames it shows.
    expected.bSamePictures = bExact;
    expected.bHashPackets = bExact;
    if (bExact)
        expected.pCopied = &facts.exact.copied;
    // Without an edit list, the read-back is checked against the span the copy reports it took,
    // nCopiedFrom..nCopiedTo, rather than the span asked for.
    if (bExact && !facts.exact.bEditList) {
        expected.nFirst = facts.exact.nCopiedFrom;
        expected.nLast = facts.exact.nCopiedTo;
    }
    std::string strWhyNot;
    const auto readBackStart = std::chrono::steady_clock::now();
    if (!CClipReadBack::Check(clip.Descriptor(), request.strSource, index, expected, stop, facts.readBack,
                              strWhyNot)) {
        // A failed check during a stop is reported as a cancel, not as a bad clip.
        strError = stop ? std::string("cancelled") : "the clip is not kept: " + strWhyNot;
        return false;
    }
    outcome.nFramesShown = facts.readBack.nFrames;
    // This time covers the read-back alone, from just before Check to here.
    outcome.nReadBackMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - readBackStart)
                              .count();
    // The read-back's video and sound packet hashes and counts must each equal what the copy
    // recorded while writing.
    if (bExact && (facts.readBack.strVideoSha256 != facts.exact.strVideoSha256 ||
                   facts.readBack.nVideoPackets != facts.exact.nVideoPackets ||
                   facts.readBack.strSoundSha256 != facts.exact.strSoundSha256 ||
                   facts.readBack.nSoundPackets != facts.exact.nSoundPackets)) {
        strError = "the clip is not kept: read back from the " + facts.exact.container.strName +
                   " file, its packets are not the recording's as they were copied";
        return false;
    }
    // The clip's own hash while the source's is still being read on its
    // thread: the two take the two cores instead of one after the other.
    if (!HashOpenCopy(clip.Descriptor(), "clip", outcome.strClipSha256, strError))
        return false;
    if (pHashing) {
        // Waiting drives showProgress, so the bar keeps moving on the hash's share while fWork
        // stays at its last value.
        if (!pHashing->Wait(stop, showProgress)) {
            strError = "cancelled";
            return false;
        }
        facts.sourceHash = pHashing->Result();
    }
    // A stop that came while hashing finished is still honoured before anything describing the
    // clip is written.
    if (stop) {
        strError = "cancelled";
        return false;
    }
    facts.strClipSha256 = outcome.strClipSha256;
    facts.strClipName = CopyFileName(request.strOut);
    outcome.strProvenanceText = ClipProvenanceText(facts);
    // The checksum line names the clip by its bare file name, not its path, so it resolves beside
    // the clip.
    if (!provenance.Write(outcome.strProvenanceText) ||
        !checksum.Write(outcome.strClipSha256 + "  " + CopyFileName(request.strOut) + "\n")) {
        strError = "the provenance could not be written: " +
                   (provenance.Error().empty() ? checksum.Error() : provenance.Error());
        return false;
    }
    // The outcome's paths are set only once every file's content is whole; PutInPlace and Remove
    // rely on them.
    outcome.strClip = request.strOut;
    outcome.strProvenance = ProvenancePath(request.strOut);
    outcome.strChecksum = ChecksumPath(request.strOut);
    report(1);
    return true;
}

bool CClipExport::PutInPlace(Written& written, Outcome& outcome, std::string& strError)
{
    // A Written from a Make that failed before opening its files holds nothing to commit.
    if (!written.pClip || !written.pProvenance || !written.pChecksum) {
        strError = "the clip was not made";
        return false;
    }
    CFileReplacement& provenance = *written.pProvenance;
    CFileReplacement& checksum = *written.pChecksum;
    // The clip first, then what describes it; a later failure takes the
    // clip away again, so no clip stands without its provenance.
    if (!written.pClip->Commit()) {
        strError = "the clip could not be put in place: " + written.pClip->Error();
        return false;
    }
    if (!provenance.Commit() || !checksum.Commit()) {
        strError = "the provenance could not be put in place: " +
                   (provenance.Error().empty() ? checksum.Error() : provenance.Error());
        ::unlink(outcome.strClip.c_str());
        ::unlink(outcome.strProvenance.c_str());
        return false;
    }
    return true;
}

void CClipExport::Remove(const Outcome& outcome)
{
    // Empty paths are skipped, so an Outcome from a failed Make, whose paths are set only at its
    // end, removes nothing. Errors from unlink are ignored.
    for (const std::string* pPath : {&outcome.strClip, &outcome.strProvenance, &outcome.strChecksum})
        if (!pPath->empty())
            ::unlink(pPath->c_str());
}
