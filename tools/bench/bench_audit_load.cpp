// Loading an audit log against what pugixml alone needs to parse the same
// file and walk every entry's attributes, measured side by side in one run:
// processor time (the load runs on one thread) and peak memory. The targets
// are ratios of at most 2 for both.
//
// Usage: bench_audit_load [repetitions]   (default 5; the median is reported)

#include "BenchAuditLogs.h"
#include "BenchMedian.h"
#include "audit/CAuditLogFile.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

using bench::kEntries;
using bench::MakeLog;
using bench::Shape;

// The smallest entries a file can hold, where the log's own records weigh
// most against the parser's.
std::string MakeEmptyEntriesLog(std::size_t bytes)
{
    std::string xml = "<qvva recordingEventID=\"RE-EMPTY\">\n";
    while (xml.size() < bytes)
        xml += "<entry/>\n";
    return xml + "</qvva>\n";
}

// Every entry an event of its own, so every entry makes a group.
std::string MakeOneGroupPerEntryLog(int entries)
{
    std::string xml = "<qvva recordingEventID=\"RE-GROUPS\">\n";
    for (int i = 0; i < entries; ++i)
        xml += "<entry event=\"" + std::to_string(i) + "\"/>\n";
    return xml + "</qvva>\n";
}

// Wall-clock and processor time (user and system, page faults included) of one run.
struct Times {
    double wall = 0;
    double cpu = 0;
};

class Stopwatch {
  public:
    // Every run starts with the memory freed by the one before handed back
    // to the system, so neither side finds the other's pages ready for use.
    Stopwatch() : m_wall((malloc_trim(0), std::chrono::steady_clock::now())), m_cpu(ProcessSeconds()) {}
    Times Elapsed() const
    {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(),
                ProcessSeconds() - m_cpu};
    }

  private:
    static double ProcessSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

// pugixml alone: parse, read every entry's attributes and text, and release
// the document again (as a load does before it returns).
Times TimeParseAndWalk(const std::string& path)
{
    const Stopwatch stopwatch;
    {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) {
            std::fprintf(stderr, "pugixml could not parse %s\n", path.c_str());
            std::exit(1);
        }
        std::size_t bytes = 0;
        for (const pugi::xml_node entry : document.child("qvva").children("entry")) {
            for (const pugi::xml_attribute attribute : entry.attributes())
                bytes += std::strlen(attribute.name()) + std::strlen(attribute.value());
            bytes += std::strlen(entry.first_child().value());
        }
        benchmark::DoNotOptimize(bytes);
    }
    return stopwatch.Elapsed();
}

Times TimeLoad(const std::string& path, int expectedEntries)
{
    const Stopwatch stopwatch;
    CAuditLogFile record;
    record.Load(path);
    const Times times = stopwatch.Elapsed();
    if (!record.m_bLoaded || record.m_log.GetEntryCount() != expectedEntries) {
        std::fprintf(stderr, "the log %s did not load whole\n", path.c_str());
        std::exit(1);
    }
    return times;
}

// The peak resident memory, in MiB, of this program started afresh to do
// one job on the file ("parse", "load" or "none"), less that of one that
// does nothing. A fresh process reuses no memory freed earlier in this one;
// it reports its own peak, as the peak of a child seen from here would
// include what this process held when it forked.
double PeakMiB(const char* job, const std::string& path, int expectedEntries)
{
    const auto childPeak = [&](const char* what) {
        const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --peak " + what + " '" +
                                    path + "' " + std::to_string(expectedEntries);
        FILE* child = popen(command.c_str(), "r");
        long kilobytes = -1;
        if (child == nullptr || std::fscanf(child, "%ld", &kilobytes) != 1 || pclose(child) != 0 ||
            kilobytes < 0) {
            std::fprintf(stderr, "the %s child failed\n", what);
            std::exit(1);
        }
        return static_cast<double>(kilobytes) / 1024.0;
    };
    return childPeak(job) - childPeak("none");
}

// The job of a measuring child; prints the peak resident memory in KiB.
int RunPeakJob(const std::string& job, const std::string& path, int expectedEntries)
{
    if (job == "parse")
        TimeParseAndWalk(path);
    else if (job == "load")
        TimeLoad(path, expectedEntries);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            std::printf("%ld\n", std::atol(line.c_str() + 6));
    return 0;
}

bool MeasureMemory(const char* name, const std::string& path, int expectedEntries)
{
    const double parser = PeakMiB("parse", path, expectedEntries);
    const double load = PeakMiB("load", path, expectedEntries);
    const double ratio = load / parser;
    std::printf("%-28s peak memory: load %7.1f MiB  pugixml %7.1f MiB  ratio %5.2f  %s\n", name, load, parser,
                ratio, ratio <= 2.0 ? "target <= 2 met" : "target <= 2 MISSED");
    return ratio <= 2.0;
}

int CountEntries(const std::string& xml)
{
    int count = 0;
    for (std::size_t at = xml.find("<entry"); at != std::string::npos; at = xml.find("<entry", at + 1))
        ++count;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--peak")
        return RunPeakJob(argv[2], argv[3], std::atoi(argv[4]));
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* zone = std::getenv("TZ");
    std::printf("audit log load / pugixml parse and walk, median of %d runs, TZ=%s\n", repetitions,
                zone ? zone : "(system)");

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qvv_bench_audit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "bench.qvva";
    const auto write = [&path](const std::string& xml) { std::ofstream(path, std::ios::binary) << xml; };

    bool allMet = true;
    for (const Shape& shape : {Shape{"one event", 1}, Shape{"10,000 events of 10 entries", 10000}}) {
        double megabytes = 0;
        {
            const std::string xml = MakeLog(shape);
            megabytes = static_cast<double>(xml.size()) / 1e6;
            write(xml);
        }
        std::vector<double> loads, walks, cpuRatios;
        TimeLoad(path.string(), kEntries); // warm the file cache and the allocator
        for (int i = 0; i < repetitions; ++i) {
            const Times walk = TimeParseAndWalk(path.string());
            const Times load = TimeLoad(path.string(), kEntries);
            walks.push_back(walk.cpu);
            loads.push_back(load.cpu);
            cpuRatios.push_back(load.cpu / walk.cpu);
        }
        const double cpuRatio = Median(cpuRatios);
        allMet = allMet && cpuRatio <= 2.0;
        std::printf(
            "%-28s %5.1f MB, %d entries  processor time: load %7.2f ms  pugixml %7.2f ms  ratio %5.2f  %s\n",
            shape.name, megabytes, kEntries, Median(loads) * 1e3, Median(walks) * 1e3, cpuRatio,
            cpuRatio <= 2.0 ? "target <= 2 met" : "target <= 2 MISSED");
        allMet = MeasureMemory(shape.name, path.string(), kEntries) && allMet;
    }

    struct Extreme {
        const char* name;
        std::string (*make)();
    };
    const Extreme extremes[] = {
        {"20 MiB of empty entries", [] { return MakeEmptyEntriesLog(20u << 20); }},
        {"500,000 one-entry events", [] { return MakeOneGroupPerEntryLog(500000); }},
    };
    for (const Extreme& extreme : extremes) {
        int entries = 0;
        {
            const std::string xml = extreme.make();
            entries = CountEntries(xml);
            write(xml);
        }
        allMet = MeasureMemory(extreme.name, path.string(), entries) && allMet;
    }
    std::filesystem::remove_all(folder);
    return allMet ? 0 : 1;
}
