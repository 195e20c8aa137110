// Follows one box over a whole recording as a redacted copy's tracked region
// does (the frame index read, every frame decoded exactly, the tracker on
// each), and prints the time it took beside the recording's own length.
// tools/bench_redact.sh runs it.
//
//   bench_track FILE X Y W H     the box on the first frame, in the recording's pixels

#include "frames/CFrameIndexer.h"
#include "track/CRegionTracker.h"
#include "track/CTrackPictures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_track FILE X Y W H\n");
        return 64;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::atomic<bool> stop{false};
    std::string strError;
    std::optional<CFrameIndex> index = CFrameIndexer::Read(argv[1], stop, strError);
    if (!index || index->IsEmpty()) {
        std::fprintf(stderr, "bench_track: %s: %s\n", argv[1], strError.c_str());
        return 2;
    }
    const auto pIndex = std::make_shared<const CFrameIndex>(std::move(*index));
    CTrackPictures pictures(argv[1], pIndex, 1.0);
    CRegionTracker tracker(pictures);
    const RedactionBox box{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const CRegionTracker::Outcome outcome = tracker.Follow(0, box, pIndex->Count() - 1, stop);
    const double fMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.strError.empty()) {
        std::fprintf(stderr, "bench_track: %s\n", outcome.strError.c_str());
        return 1;
    }
    std::printf("%.0f %lld %zu %d\n", fMs, static_cast<long long>(pIndex->DurationMs()),
                outcome.arrKeys.size() + 1, outcome.nLostAt < 0 ? 0 : outcome.nLostAt + 1);
    return 0;
}
