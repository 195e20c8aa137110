/*
 * Turns one range of the shared clock into clip requests, one per camera file the range reaches,
 * and then makes them as one unit. Plan maps the range onto each camera's media time, cuts it per
 * numbered file, fills each request from a common template and gives it a unique output name. Run
 * reads the frame index of each request that has none, which is every request Plan makes, turns
 * the piece's times into frames with FramesOf, and makes every clip into work files before putting
 * any in place.
 */
#include "clips/CCameraClips.h"

#include "clips/CCopyContainer.h"
#include "frames/CFrameIndex.h"
#include "frames/CFrameIndexer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace {

// A name from the package as a part of a file name: letters, digits, '-',
// '_' and '.' kept, anything else '_', and never hidden or empty.
std::string NamePart(const std::string& strText)
{
    // Each byte is tested alone: "cam 1/A" gives "cam_1_A", ".hidden" gives "_.hidden" and an
    // empty name gives "_".
    std::string strPart;
    for (const char c : strText)
        strPart += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    if (strPart.empty() || strPart.front() == '.')
        strPart.insert(strPart.begin(), '_');
    return strPart;
}

// The last part of a path without its last extension: "/rec/cam.01.mp4" gives "cam.01"; a name
// whose only dot is its first character, such as ".mp4", is kept whole.
std::string StemOfFile(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of('/');
    std::string strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
    const std::size_t nDot = strName.find_last_of('.');
    return nDot == std::string::npos || nDot == 0 ? strName : strName.substr(0, nDot);
}

} // namespace

// Drops the name's extension, unless the last dot lies before the last '/', then adds the one for
// the way; for an exact copy that is the first extension listed for the source's container.
std::string CCameraClips::NameFor(const std::string& strName, const std::string& strSource,
                                  ClipRequest::Way way)
{
    const std::size_t nSlash = strName.find_last_of('/');
    const std::size_t nDot = strName.find_last_of('.');
    const std::string strStem = nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash)
                                    ? strName
                                    : strName.substr(0, nDot);
    // An exact copy keeps its source's container (or goes into Matroska);
    // the other ways write MP4.
    return strStem + (way == ClipRequest::Way::ExactCopy
                          ? CCopyContainer::ForName(strSource).arrExtensions.front()
                          : std::string(".mp4"));
}

std::vector<CCameraClips::Piece> CCameraClips::Plan(const std::vector<Camera>& arrCameras, std::int64_t nFrom,
                                                    std::int64_t nTo, const ClipRequest& common,
                                                    const std::string& strFolder,
                                                    const std::string& strSuffix,
                                                    std::vector<std::string>& arrSkipped)
{
    // A reversed range is taken as the same range, so callers need not order the two ends.
    if (nTo < nFrom)
        std::swap(nFrom, nTo);
    // All cameras' names are gathered first so every piece lists the whole set side by side,
    // cameras that turn out to be skipped included.
    std::vector<std::string> arrNames;
    for (const Camera& camera : arrCameras)
        arrNames.push_back(camera.strName);
    std::vector<Piece> arrPieces;
    std::set<std::string> taken;
    for (const Camera& camera : arrCameras) {
        // Shared time to this camera's media time: with nStartShared 10000 and the range 12000 to
        // 15000, the camera's media range is 2000 to 5000.
        const std::int64_t nMediaFrom = nFrom - camera.nStartShared;
        const std::int64_t nMediaTo = nTo - camera.nStartShared;
        bool bAny = false;
        for (std::size_t i = 0; i < camera.arrFiles.size(); ++i) {
            const CRecordingChain::File& file = camera.arrFiles[i];
            // A file reaches to the next one's start, or by its own length
            // (the last one, its length unknown: on to any moment after).
            std::optional<std::int64_t> nEnd;
            if (i + 1 < camera.arrFiles.size())
                nEnd = camera.arrFiles[i + 1].nStartMs;
            else if (file.nLengthMs > 0)
                nEnd = file.nStartMs + file.nLengthMs;
            // Skipped when the range ends before the file starts or starts at or after its end.
            // Files starting at 0 and 60000 with media range 55000 to 65000 give two pieces: 55000
            // to 65000 in the first (past its end) and -5000 to 5000 in the second (before its
            // start).
            if (nMediaTo < file.nStartMs || (nEnd && nMediaFrom >= *nEnd))
                continue;
            bAny = true;
            Piece piece;
            piece.request = common;
            piece.request.strSource = file.strPath;
            piece.request.strCamera = camera.strName;
            // The template's frame index and source hash would belong to another file, so they are
            // cleared; Run then reads this file's own index.
            piece.request.pIndex.reset();
            piece.request.strSourceSha256.clear();
            piece.nFromMs = nMediaFrom - file.nStartMs;
            piece.nToMs = nMediaTo - file.nStartMs;
            // Side-by-side settings come from the template, or defaults when it has none, with
            // this camera's frame offset and the full camera list.
            ClipRequest::SideBySide together = common.sideBySide.value_or(ClipRequest::SideBySide{});
            together.nOffsetFrames = camera.nOffsetFrames;
            together.arrCameras = arrNames;
            piece.request.sideBySide = together;
            // Camera "cam 1", file "rec.mp4" and suffix "a" give "cam_1_rec_a"; a camera named
            // "cam/1" with a file of the same stem then gets "cam_1_rec_a_2". The set of taken
            // names spans all cameras.
            std::string strName = NamePart(camera.strName) + "_" + NamePart(StemOfFile(file.strPath)) + "_" +
                                  NamePart(strSuffix);
            // Two cameras' files may bear one name: each clip has its own.
            for (int n = 2; taken.count(strName) != 0; ++n)
                strName = NamePart(camera.strName) + "_" + NamePart(StemOfFile(file.strPath)) + "_" +
                          NamePart(strSuffix) + "_" + std::to_string(n);
            taken.insert(strName);
            const std::string strFolderSlash =
                strFolder.empty() || strFolder.back() == '/' ? strFolder : strFolder + "/";
            // ".mp4" is appended so NameFor strips only that, not a dot NamePart kept inside the
            // name, as in "cam.01".
            piece.request.strOut = strFolderSlash + NameFor(strName + ".mp4", file.strPath, common.way);
            arrPieces.push_back(std::move(piece));
        }
        // A camera with no file in the range gets no piece and is reported back by name.
        if (!bAny)
            arrSkipped.push_back(camera.strName);
    }
    return arrPieces;
}

std::pair<int, int> CCameraClips::FramesOf(const CFrameIndex& index, std::int64_t nFromMs, std::int64_t nToMs)
{
    // A range that begins before the file is clamped to its start, and the last frame is never
    // taken before the first, so the pair never runs backwards.
    const int nFirst = index.FrameAt(std::max<std::int64_t>(nFromMs, 0));
    const int nLast = std::max(nFirst, index.FrameAt(nToMs));
    return {nFirst, nLast};
}

bool CCameraClips::Run(std::vector<Piece>& arrPieces, const std::atomic<bool>& stop,
                       const std::function<void(double)>& progress,
                       std::vector<CClipExport::Outcome>& arrOutcomes, std::string& strError)
{
    arrOutcomes.clear();
    // No pieces means no camera recorded in the range; this is a failure, not an empty success.
    if (arrPieces.empty()) {
        strError = "no camera records in the range";
        return false;
    }
    const double fPieces = static_cast<double>(arrPieces.size());
    // Every clip's place is checked before any is read or written.
    for (const Piece& piece : arrPieces)
        if (std::string strWhy = CClipExport::RefusalReason(piece.request); !strWhy.empty()) {
            strError = strWhy;
            return false;
        }
    // Work results and outcomes are kept per piece by index, so the final loop can put in place,
    // or remove, each one in order.
    std::vector<CClipExport::Written> arrWritten(arrPieces.size());
    arrOutcomes.resize(arrPieces.size());
    for (std::size_t i = 0; i < arrPieces.size(); ++i) {
        ClipRequest& request = arrPieces[i].request;
        // Piece i at share f of its own work reports (i + f) / count: with three pieces, the
        // second one half done reports 0.5.
        const auto share = [&progress, i, fPieces](double fShare) {
            if (progress)
                progress((static_cast<double>(i) + fShare) / fPieces);
        };
        share(0);
        if (!request.pIndex) {
            // On failure Read's message becomes "cancelled" when the stop flag is set, otherwise
            // it is prefixed with the source path.
            std::optional<CFrameIndex> read = CFrameIndexer::Read(request.strSource, stop, strError);
            if (!read) {
                strError = request.strSource + ": " + (stop ? std::string("cancelled") : strError);
                return false;
            }
            request.pIndex = std::make_shared<const CFrameIndex>(std::move(*read));
        }
        // An index with no frames has no frame to cut at, so the whole set fails.
        if (request.pIndex->IsEmpty()) {
            strError = request.strSource + ": the recording has no frames";
            return false;
        }
        // The piece's media times become the request's first and last frame numbers in this file's
        // index.
        std::tie(request.nFirst, request.nLast) =
            FramesOf(*request.pIndex, arrPieces[i].nFromMs, arrPieces[i].nToMs);
        // A failure while stop is set is reported as cancelled; any other is prefixed with the
        // camera's name.
        if (!CClipExport::Make(request, stop, share, arrOutcomes[i], arrWritten[i], strError)) {
            if (stop)
                strError = "cancelled";
            else
                strError = request.strCamera + ": " + strError;
            return false;
        }
        // A stop seen after a clip was made still ends the set, so no partial set is put in place.
        if (stop) {
            strError = "cancelled";
            return false;
        }
    }
    // All whole: each put in place; one that cannot be takes those before
    // it away again.
    for (std::size_t i = 0; i < arrPieces.size(); ++i)
        if (!CClipExport::PutInPlace(arrWritten[i], arrOutcomes[i], strError)) {
            // Only the clips already put in place, those before the failing one, are taken away
            // again.
            for (std::size_t j = 0; j < i; ++j)
                CClipExport::Remove(arrOutcomes[j]);
            return false;
        }
    // The final report of 1 comes only after every clip is in place.
    if (progress)
        progress(1);
    return true;
}
