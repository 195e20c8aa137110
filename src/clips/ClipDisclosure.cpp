/*
 * Builds disclosure records for finished clips and hands them to QueueDisclosure: one for a single
 * clip, marked captioned or exact by the request's way, and one for a set of camera clips listing
 * every output and source. Nothing is queued without a package directory.
 */
#include "clips/ClipDisclosure.h"

#include "common/ProgramVersion.h"
#include "frames/CFrameIndex.h"
#include "library/CRecordingClock.h"
#include "review/DisclosureOutput.h"
#include "review/DisclosureQueue.h"

namespace {

std::string TimesOf(const ClipRequest& request)
{
    // Without a frame index, or with frames outside it, the times are left empty.
    if (!request.pIndex || request.nFirst < 0 || request.nLast >= request.pIndex->Count())
        return {};
    const std::int64_t nFirstMs = request.pIndex->MediaMs(request.nFirst);
    const std::int64_t nLastMs = request.pIndex->MediaMs(request.nLast);
    const RecordingStart start = CRecordingClock().StartOf(request.strSource);
    return DisclosureTimesText(start, nFirstMs, nLastMs);
}

std::string FramesOf(const ClipRequest& request)
{
    // Frames are shown counted from 1: nFirst 0 and nLast 24 give "frames 1 to 25".
    return "frames " + std::to_string(request.nFirst + 1) + " to " + std::to_string(request.nLast + 1);
}

} // namespace

void QueueClipDisclosure(const ClipRequest& request, const CClipExport::Outcome& outcome,
                         const std::string& strProgram)
{
    if (request.strPackageDir.empty())
        return;
    DisclosureRequest disclosure;
    disclosure.kind =
        request.way == ClipRequest::Way::Captions ? DisclosureKind::clipCaptioned : DisclosureKind::clipExact;
    disclosure.packageDir = request.strPackageDir;
    disclosure.outputs = {outcome.strClip};
    disclosure.sources = {request.strSource};
    disclosure.frames = FramesOf(request);
    disclosure.times = TimesOf(request);
    disclosure.program = strProgram + " " + kProgramVersion;
    QueueDisclosure(std::move(disclosure));
}

void QueueCameraClipsDisclosure(const std::vector<CCameraClips::Piece>& arrPieces,
                                const std::vector<CClipExport::Outcome>& arrOutcomes,
                                const std::string& strProgram)
{
    if (arrPieces.empty() || arrPieces.front().request.strPackageDir.empty())
        return;
    DisclosureRequest disclosure;
    disclosure.kind = DisclosureKind::cameraClips;
    disclosure.packageDir = arrPieces.front().request.strPackageDir;
    for (const CClipExport::Outcome& outcome : arrOutcomes)
        disclosure.outputs.push_back(outcome.strClip);
    for (const CCameraClips::Piece& piece : arrPieces) {
        disclosure.sources.push_back(piece.request.strSource);
        // Each piece adds its camera and frames, joined by "; ", as in "front frames 1 to 25; rear
        // frames 3 to 27".
        disclosure.frames +=
            (disclosure.frames.empty() ? "" : "; ") + piece.request.strCamera + " " + FramesOf(piece.request);
    }
    // Only the first piece's times are given, as its package directory stands for all.
    disclosure.times = TimesOf(arrPieces.front().request);
    disclosure.program = strProgram + " " + kProgramVersion;
    QueueDisclosure(std::move(disclosure));
}
