// Times the recording-library scan of a large generated package against a
// plain recursive listing of the same tree by `find`, in the same run, and
// prints both times, their ratio and the scan's peak memory. The ratio of
// processor times (the scan's threads against `find`'s user and system time)
// is printed beside it: on a busy machine it moves less than the wall-clock
// one, which carries the verdict.
//
//   bench_scan [events]          2000 events x 4 cameras x 10 videos, a metadata
//                                file per camera; target scan <= 1.5 x find
//   bench_scan --flat [events]   20000 flat events of 4 videos each and no
//                                metadata file anywhere; target scan <= 2 x find

#include "BenchMedian.h"
#include "library/VideoLibrary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kCameras = 4;
constexpr int kVideosPerCamera = 10;
constexpr int kFlatVideos = 4;
constexpr int kRuns = 9;
constexpr double kTargetRatio = 1.5;
constexpr double kFlatTargetRatio = 2.0;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The package lives in a temporary folder that is removed however the run ends normally.
class GeneratedPackage {
  public:
    GeneratedPackage(int events, bool flat)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvv-bench-scan-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_root = pattern;
        const std::string metadata =
            "<?xml version=\"1.0\"?>\n<recording>\n"
            "  <stream num=\"1\" audio-left=\"Officer\" audio-right=\"Dash\"/>\n"
            "  <stream num=\"2\" audio-left=\"Rear\" audio-right=\"Cage\"/>\n"
            "  <stream num=\"3\" audio-left=\"Left door\" audio-right=\"Right door\"/>\n"
            "  <stream num=\"4\" audio-left=\"Body\" audio-right=\"Radio\"/>\n"
            "</recording>\n";
        char name[96];
        if (flat) {
            // Flat events: the videos lie in the event folder, and no folder
            // holds a metadata file, so every event also looks at the root.
            for (int e = 0; e < events; ++e) {
                std::snprintf(name, sizeof name, "/Event%05d", e);
                const std::string event = m_root + name;
                std::filesystem::create_directory(event);
                for (int v = 0; v < kFlatVideos; ++v) {
                    std::snprintf(name, sizeof name, "/CAR%05d_20150612%02d%02d_%04d.ts", e, v, v, v + 1);
                    const int fd = open((event + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    if (fd >= 0)
                        close(fd);
                }
            }
            return;
        }
        for (int e = 0; e < events; ++e) {
            std::snprintf(name, sizeof name, "/Event%04d", e);
            const std::string event = m_root + name;
            for (int c = 1; c <= kCameras; ++c) {
                const std::string camera = event + "/" + std::to_string(c);
                std::filesystem::create_directories(camera);
                std::ofstream(camera + "/metadata.xml") << metadata;
                for (int v = 0; v < kVideosPerCamera; ++v) {
                    std::snprintf(name, sizeof name, "/CAR%04d_20150612%02d%02d%02d_%04d.ts", e, v % 24, c, v,
                                  v + 1);
                    const int fd = open((camera + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    if (fd >= 0)
                        close(fd);
                }
            }
        }
    }
    ~GeneratedPackage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    GeneratedPackage(const GeneratedPackage&) = delete;
    GeneratedPackage& operator=(const GeneratedPackage&) = delete;

    const std::string& Root() const { return m_root; }

  private:
    std::string m_root;
};

struct ScanCounts {
    int events = 0, cameras = 0, videos = 0;
};

// Every thread of this process: the scan may use several.
double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

double TimeScan(const std::string& root, ScanCounts& counts, double& processorSeconds)
{
    VideoLibrary library;
    const double processorStart = ProcessorSeconds();
    const Clock::time_point start = Clock::now();
    LoadVideoLibrary(root, library);
    const double seconds = SecondsSince(start);
    processorSeconds = ProcessorSeconds() - processorStart;
    counts = {};
    for (const auto& event : library) {
        ++counts.events;
        for (const auto& directory : event->m_arrDirectories) {
            ++counts.cameras;
            counts.videos += directory->m_arrFiles.GetSize();
        }
    }
    return seconds;
}

// `find <root> > /dev/null`, started directly (no shell).
double TimeFind(const std::string& root, double& processorSeconds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "find";
    std::string argument = root;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    int status = 0;
    rusage usage{};
    const int spawned = posix_spawnp(&child, "find", &actions, nullptr, argv, environ);
    if (spawned == 0)
        wait4(child, &status, 0, &usage);
    const double seconds = SecondsSince(start);
    processorSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_scan: find failed\n");
        return -1;
    }
    return seconds;
}

// The largest resident size of this process so far, in MiB.
double PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    int argument = 1;
    const bool flat = argc > argument && std::string(argv[argument]) == "--flat";
    if (flat)
        ++argument;
    const int events = argc > argument ? std::max(1, std::atoi(argv[argument])) : flat ? 20000 : 2000;
    const int videosPerEvent = flat ? kFlatVideos : kCameras * kVideosPerCamera;
    const double targetRatio = flat ? kFlatTargetRatio : kTargetRatio;
    if (flat)
        std::printf("Generating %d flat events x %d videos (no metadata XML)...\n", events, kFlatVideos);
    else
        std::printf("Generating %d events x %d cameras x %d videos (metadata XML per camera)...\n", events,
                    kCameras, kVideosPerCamera);
    std::fflush(stdout);
    const double memoryBefore = PeakMemoryMiB();
    Clock::time_point start = Clock::now();
    const GeneratedPackage package(events, flat);
    // Let the kernel write the new files back now, not while either side is timed.
    sync();
    std::printf("  generated in %.2f s at %s\n", SecondsSince(start), package.Root().c_str());

    // Warm the file system caches for both sides first.
    ScanCounts counts;
    double processor = 0;
    TimeScan(package.Root(), counts, processor);
    if (TimeFind(package.Root(), processor) < 0)
        return 1;
    std::printf("  scan found %d events, %d camera folders, %d videos\n", counts.events, counts.cameras,
                counts.videos);
    std::printf(
        "  peak resident memory after the first scan: %.1f MiB (%.1f MiB before the package was made)\n",
        PeakMemoryMiB(), memoryBefore);
    if (counts.events != events || counts.videos != events * videosPerEvent) {
        std::fprintf(stderr, "bench_scan: the scan did not find the generated package\n");
        return 1;
    }

    std::vector<double> scans, finds, scanProcessor, findProcessor;
    for (int run = 0; run < kRuns; ++run) {
        scans.push_back(TimeScan(package.Root(), counts, processor));
        scanProcessor.push_back(processor);
        finds.push_back(TimeFind(package.Root(), processor));
        findProcessor.push_back(processor);
    }
    const double scan = Median(scans), find = Median(finds);
    const double bestScan = *std::min_element(scans.begin(), scans.end());
    const double bestFind = *std::min_element(finds.begin(), finds.end());
    // The verdict uses the medians; the best runs, least disturbed by other
    // work on the machine, show the spread.
    const double ratio = scan / find;
    std::printf("scan: median %.1f ms, best %.1f ms (%d runs)\n", scan * 1e3, bestScan * 1e3, kRuns);
    std::printf("find: median %.1f ms, best %.1f ms (%d runs)\n", find * 1e3, bestFind * 1e3, kRuns);
    std::printf("processor time: scan median %.1f ms, find median %.1f ms, ratio %.2f\n",
                Median(scanProcessor) * 1e3, Median(findProcessor) * 1e3,
                Median(scanProcessor) / Median(findProcessor));
    std::printf("ratio scan/find: %.2f (median), %.2f (best); target <= %.1f: %s\n", ratio,
                bestScan / bestFind, targetRatio, ratio <= targetRatio ? "met" : "NOT met");
    return 0;
}
