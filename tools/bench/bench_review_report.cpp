// The printed review of COUNT (100) markers on one video against decoding
// those frames alone, side by side in one run: each in a process of its own,
// its wall time and its peak memory (resident set). The review is
// `qvvinspect --review` on a package holding the video and its checksum
// list; the decoding alone reads the video's frame index and decodes the
// same frames in the same (clock) order with the project's own decoder.
// Medians of RUNS (3).
//
//   bench_review_report VIDEO [COUNT [RUNS]]   (tools/bench_review.sh)

#include "frames/CFrameDecoder.h"
#include "frames/CFrameIndexer.h"
#include "integrity/CSha256.h"
#include "integrity/FileHash.h"
#include "review/CReviewStore.h"
#include "review/PackageReviewIdentity.h"

#include "BenchMedian.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <vector>

namespace {

// One child's figures: wall time in seconds, peak resident memory in MiB, and whether it exited
// normally with status 0. A child killed by a signal leaves bOk false.
struct Run {
    double fSeconds = 0;
    double fPeakMiB = 0;
    bool bOk = false;
};

// Runs work in a child process: its wall time and peak resident memory.
Run InChild(const std::function<int()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    // The clock starts before the fork, so the wall time covers the fork, the work and the wait
    // alike for both kinds of run.
    const pid_t child = ::fork();
    // The child leaves through _exit with the work's return value as its status, skipping the
    // parent's exit handlers and static destructors.
    if (child == 0)
        ::_exit(work());
    int status = 0;
    // wait4 blocks until that child ends and fills usage with its resources only. On Linux
    // ru_maxrss is in kilobytes, so 153600 becomes 150 MiB.
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    Run run;
    run.fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.fPeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.bOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_review_report VIDEO [COUNT [RUNS]]\n");
        return 64;
    }
    const std::string strVideo = std::filesystem::absolute(argv[1]).string();
    const int nCount = argc > 2 ? std::atoi(argv[2]) : 100;
    const int nRuns = argc > 3 ? std::atoi(argv[3]) : 3;
    char strRoot[] = "/tmp/qvvbench-review-XXXXXX";
    // mkdtemp replaces the XXXXXX in place with a fresh folder name; without a folder there is
    // nowhere to build the package.
    if (::mkdtemp(strRoot) == nullptr)
        return 1;
    const std::string strData = std::string(strRoot) + "/data";
    ::setenv("XDG_DATA_HOME", strData.c_str(), 1);

    // The package: the video (linked in: the package's own folder holds it)
    // and its checksum list.
    const std::string strPackage = std::string(strRoot) + "/package";
    std::filesystem::create_directories(strPackage + "/Event1");
    const std::string strFile = "Event1/" + std::filesystem::path(strVideo).filename().string();
    // The manifest line below is written in the sha256sum format: the digest, two spaces, then the
    // path relative to the package.
    std::filesystem::copy_file(strVideo, strPackage + "/" + strFile);
    const FileHashResult hash = HashFile(strPackage + "/" + strFile);
    std::ofstream(strPackage + "/manifest-sha256.txt") << hash.sha256 << "  " << strFile << "\n";

    std::string strError;
    const std::atomic<bool> stop{false};
    // This index is read once in the parent to pick the frames and their media times. The decoding
    // child reads its own, so that reading counts in its time and memory.
    const std::optional<CFrameIndex> index = CFrameIndexer::Read(strVideo, stop, strError);
    if (!index || index->Count() < nCount) {
        std::fprintf(stderr, "bench_review_report: %s: %s\n", strVideo.c_str(),
                     index ? "fewer frames than markers" : strError.c_str());
        return 1;
    }
    std::mt19937 random(33);
    std::set<int> frames;
    // The fixed seed gives the same frames on every run. The set drops duplicates and keeps them
    // ascending, so the loop ends only because Count() >= nCount was checked above; with 100
    // frames and 100 markers, every frame ends up picked.
    while (static_cast<int>(frames.size()) < nCount)
        frames.insert(static_cast<int>(random() % static_cast<unsigned>(index->Count())));
    const ReviewIdentity identity = PackageReviewIdentity(strPackage);
    {
        CReviewStore store(CReviewStore::ReviewsFolder(), identity.sha256, identity.source, "package");
        ReviewDocument review{identity.sha256, identity.source, "package", {}};
        for (const int nFrame : frames) {
            Marker marker;
            marker.id = "m" + std::to_string(nFrame);
            marker.file = strFile;
            marker.fileSha256 = hash.sha256;
            marker.camera = "Event1";
            marker.frameCount = index->Count();
            // Markers count frames from 1 and the index from 0: index frame 41 is stored as frame
            // 42.
            marker.start.frame = nFrame + 1;
            marker.start.mediaTimeMs = index->MediaMs(nFrame);
            // The clock time is the fixed base plus the media time in microseconds: 2000 ms adds
            // 2,000,000.
            marker.start.clockTimeUs = 1434037500000000LL + marker.start.mediaTimeMs * 1000;
            marker.start.clockSource = "camera clock, from the file name";
            marker.title = "Frame " + std::to_string(nFrame + 1);
            marker.note = "What the frame shows.";
            review.markers.push_back(std::move(marker));
        }
        std::filesystem::create_directories(CReviewStore::ReviewsFolder());
        std::ofstream(store.FilePath()) << ReviewToJson(review);
    }

    // qvvinspect is expected in the same folder as this program, taken from argv[0].
    const std::string strInspect = std::filesystem::path(argv[0]).parent_path().string() + "/qvvinspect";
    const std::string strPdf = std::string(strRoot) + "/review.pdf";
    std::vector<double> arrDecode, arrReport, arrDecodeMiB, arrReportMiB;
    for (int i = 0; i < nRuns; ++i) {
        // The frames are decoded in the set's ascending order. Any frame with no picture ends the
        // child with status 1.
        const Run decode = InChild([&] {
            std::string strWhy;
            std::optional<CFrameIndex> own = CFrameIndexer::Read(strPackage + "/" + strFile, stop, strWhy);
            if (!own)
                return 1;
            CFrameDecoder decoder(strPackage + "/" + strFile,
                                  std::make_shared<const CFrameIndex>(std::move(*own)), 16u << 20);
            for (const int nFrame : frames)
                if (!decoder.Picture(nFrame))
                    return 1;
            return 0;
        });
        const Run report = InChild([&] {
            ::execl(strInspect.c_str(), "qvvinspect", "--review", strPackage.c_str(), "--report",
                    strPdf.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        // A single failed run in either child stops the bench before any figure is printed.
        if (!decode.bOk || !report.bOk) {
            std::fprintf(stderr, "bench_review_report: a run failed (decoding %d, report %d)\n", decode.bOk,
                         report.bOk);
            return 1;
        }
        arrDecode.push_back(decode.fSeconds);
        arrReport.push_back(report.fSeconds);
        arrDecodeMiB.push_back(decode.fPeakMiB);
        arrReportMiB.push_back(report.fPeakMiB);
    }
    const double fDecode = Median(arrDecode);
    const double fReport = Median(arrReport);
    std::printf("markers: %d on %s (%d frames)\n", nCount, strFile.c_str(), index->Count());
    std::printf("decoding the frames alone: %.2f s, peak %.0f MiB\n", fDecode, Median(arrDecodeMiB));
    std::printf(
        "review report: %.2f s, peak %.0f MiB; %.2f of decoding alone (target 2), peak %.2f of 150 MiB\n",
        fReport, Median(arrReportMiB), fReport / fDecode, Median(arrReportMiB) / 150.0);
    // The size is taken from the PDF written by the last run. It is divided by 1 << 20 (1,048,576)
    // to give MiB.
    std::printf("report size: %.1f MiB\n",
                static_cast<double>(std::filesystem::file_size(strPdf)) / (1 << 20));
    // This removes the package, the review data and the PDF, all of which lie under the temporary
    // root.
    std::filesystem::remove_all(strRoot);
    return 0;
}
