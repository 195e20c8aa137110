#include "track/CSuggestionFinder.h"

#include "frames/CFrameIndex.h"
#include "track/CSuggestionDetector.h"
#include "track/CSuggestionLinker.h"
#include "track/CTrackPictures.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <exception>
#include <future>
#include <tuple>

namespace {

struct Search {
    std::unique_ptr<CSuggestionDetector> pDetector;
    std::unique_ptr<CSuggestionLinker> pLinker;
};

} // namespace

bool CSuggestionFinder::Find(const Request& request, const std::atomic<bool>& stop,
                             const std::function<void(double)>& progress, Outcome& outcome,
                             std::string& strError)
{
    if (!request.pIndex || request.nFirst < 0 || request.nLast < request.nFirst ||
        request.nLast >= request.pIndex->Count()) {
        strError = "no such frames in the recording";
        return false;
    }
    // The size of the recording's pictures, from its first frame looked at;
    // a larger picture is reduced to the detector's lines.
    auto pPictures = std::make_unique<CTrackPictures>(request.strSource, request.pIndex, 1.0, &stop);
    if (pPictures->Picture(request.nFirst).empty()) {
        strError = stop ? "stopped" : pPictures->Error();
        return false;
    }
    const int nWidth = pPictures->Width();
    const int nHeight = pPictures->Height();
    if (nHeight > CSuggestionDetector::kDetectLines)
        pPictures = std::make_unique<CTrackPictures>(
            request.strSource, request.pIndex,
            static_cast<double>(CSuggestionDetector::kDetectLines) / nHeight, &stop);
    const double fScale = pPictures->Scale();

    std::vector<Search> arrSearches;
    for (const auto& [bWanted, kind, pLabel] :
         {std::tuple(request.bFaces, CSuggestionDetector::Kind::face, "face"),
          std::tuple(request.bPlates, CSuggestionDetector::Kind::plate, "plate")}) {
        if (!bWanted)
            continue;
        Search search;
        search.pDetector = std::make_unique<CSuggestionDetector>(kind);
        if (!search.pDetector->IsReady()) {
            strError = search.pDetector->Error();
            return false;
        }
        search.pLinker =
            std::make_unique<CSuggestionLinker>(pLabel, fScale, nWidth, nHeight, request.fMargin);
        arrSearches.push_back(std::move(search));
    }
    std::string strSize = std::to_string(static_cast<int>(nWidth * fScale + 0.5)) + "x" +
                          std::to_string(static_cast<int>(nHeight * fScale + 0.5));
    for (const Search& search : arrSearches)
        outcome.strDetectors += (outcome.strDetectors.empty() ? "" : "; ") + search.pDetector->Name() +
                                " on every " + std::to_string(kLookEvery) + "th frame at " + strSize +
                                ", followed between by OpenCV's KCF tracker";

    // The detectors look at a frame on a thread of their own while the
    // frames after it are decoded and the trackers follow the frames before
    // it: the frames since a look wait (at most kLookEvery of them) until
    // its boxes are in. One look runs at a time, so each detector is used by
    // one thread at a time.
    using Found = std::vector<std::vector<cv::Rect>>;
    std::future<Found> looking;
    std::string strDetectorError;
    std::vector<CSuggestionLinker::Picture> arrWaiting; // the look's frame first
    std::vector<CSuggestionLinker::Picture> arrSince;   // the frames between the last two looks
    const auto takeLook = [&] {
        const Found found = looking.get();
        if (!strDetectorError.empty())
            return false;
        for (std::size_t i = 0; i < arrSearches.size(); ++i)
            arrSearches[i].pLinker->Detected(arrWaiting.front(), found[i], arrSince);
        arrSince.clear();
        for (std::size_t n = 1; n < arrWaiting.size(); ++n) {
            for (Search& search : arrSearches)
                search.pLinker->Follow(arrWaiting[n]);
            arrSince.push_back(arrWaiting[n]);
        }
        arrWaiting.clear();
        return true;
    };
    const int nCount = request.nLast - request.nFirst + 1;
    for (int nFrame = request.nFirst; nFrame <= request.nLast; ++nFrame) {
        // A picture is a new one each frame: holding it keeps it.
        const cv::Mat picture = stop ? cv::Mat() : pPictures->Picture(nFrame);
        if (picture.empty()) {
            if (looking.valid())
                looking.wait();
            strError = stop ? "stopped" : pPictures->Error();
            return false;
        }
        if ((nFrame - request.nFirst) % kLookEvery == 0) {
            if (looking.valid() && !takeLook()) {
                strError = strDetectorError;
                return false;
            }
            cv::Mat grey;
            cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
            looking = std::async(std::launch::async, [&arrSearches, &strDetectorError, grey] {
                Found found;
                try {
                    for (Search& search : arrSearches)
                        found.push_back(search.pDetector->Detect(grey));
                } catch (const std::exception& error) {
                    strDetectorError = std::string("the detector failed: ") + error.what();
                }
                return found;
            });
        }
        arrWaiting.emplace_back(nFrame, picture);
        if (progress)
            progress(static_cast<double>(nFrame - request.nFirst + 1) / nCount);
    }
    if (looking.valid() && !takeLook()) {
        strError = strDetectorError;
        return false;
    }
    for (Search& search : arrSearches)
        for (CRedactionRegion& region : search.pLinker->Finish())
            outcome.arrRegions.push_back(std::move(region));
    std::stable_sort(
        outcome.arrRegions.begin(), outcome.arrRegions.end(),
        [](const CRedactionRegion& a, const CRedactionRegion& b) { return a.m_nFrom < b.m_nFrom; });
    return true;
}
