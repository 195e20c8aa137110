// A disclosure record of COUNT (100,000) entries loaded as the window and
// qvvinspect load it, beside reading the same file's bytes alone and beside
// parsing the same text with Qt's JSON document, in one run. Target: the
// load under 200 ms. Medians of RUNS (5).
//
//   bench_disclosures [COUNT [RUNS]]   (tools/bench_disclosures.sh)

#include "review/CDisclosureRecord.h"
#include "review/DisclosureDocument.h"

#include "BenchMedian.h"

#include <QJsonDocument>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// This thread's processor time: on a machine busy with other work the wall
// time counts their turns too.
double CpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Hex(unsigned long long nSeed)
{
    std::string strHex;
    for (int i = 0; i < 64; ++i) {
        nSeed = nSeed * 6364136223846793005ULL + 1442695040888963407ULL;
        strHex += "0123456789abcdef"[(nSeed >> 60) & 15];
    }
    return strHex;
}

} // namespace

int main(int argc, char** argv)
{
    const int nCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int nRuns = argc > 2 ? std::atoi(argv[2]) : 5;
    char strTemplate[] = "/tmp/bench-disclosures-XXXXXX";
    if (nCount <= 0 || nRuns <= 0 || ::mkdtemp(strTemplate) == nullptr)
        return 2;
    const std::string strFolder = strTemplate;
    const std::string strIdentity(64, 'e');

    // Entries as outputs leave them: a clip's or a snapshot's path, its
    // hash, size, frames and times, one of 40 recordings as its source.
    DisclosureDocument record{strIdentity, "2015-06-11 patrol", {}};
    record.entries.reserve(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        DisclosureEntry entry;
        entry.kind = i % 3 == 0 ? DisclosureKind::snapshot : DisclosureKind::clipExact;
        entry.files = {
            {"/home/reviewer/Disclosed/case-4471/clip-" + std::to_string(i) + ".mp4", Hex(i), 1234567 + i}};
        const int nSource = i % 40;
        entry.sources = {
            {"CAR12_20150612_093000/1/CAR12_20150612093000_000" + std::to_string(nSource) + ".mp4",
             Hex(1000000 + nSource), "verified against manifest-sha256.txt"}};
        entry.frames = "frames " + std::to_string(i % 5000) + " to " + std::to_string(i % 5000 + 250);
        entry.who = "Reviewer A";
        entry.when = "2026-12-14T06:41:23+01:00";
        entry.program = "qvvplayer 3.1.2.0";
        record.entries.push_back(std::move(entry));
    }
    const std::string strText = DisclosuresToJson(record);
    const std::string strPath = CDisclosureRecord::PathFor(strFolder, strIdentity);
    std::ofstream(strPath, std::ios::binary) << strText;

    std::vector<double> load, loadCpu, bytes, qt;
    bool bOk = true;
    for (int n = 0; n < nRuns; ++n) {
        auto start = std::chrono::steady_clock::now();
        std::string strRead;
        bOk = ReadDisclosureText(strPath, strRead).empty() && bOk;
        bytes.push_back(Seconds(start));

        start = std::chrono::steady_clock::now();
        const double fCpuStart = CpuSeconds();
        const CDisclosureRecord loaded(strFolder, strIdentity, "2015-06-11 patrol");
        loadCpu.push_back(CpuSeconds() - fCpuStart);
        load.push_back(Seconds(start));
        bOk = bOk && loaded.Problem().empty() && loaded.Entries().size() == static_cast<std::size_t>(nCount);

        start = std::chrono::steady_clock::now();
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(strRead));
        qt.push_back(Seconds(start));
        bOk = bOk && document.isObject();
    }
    std::filesystem::remove_all(strFolder);
    if (!bOk) {
        std::printf("the record did not load whole\n");
        return 1;
    }
    const double fLoad = Median(load);
    std::printf("disclosure record of %d entries, %.1f MiB, median of %d runs:\n", nCount,
                static_cast<double>(strText.size()) / (1024.0 * 1024.0), nRuns);
    std::printf("  loaded as the program loads it   %7.1f ms (target 200 ms: %s)\n", fLoad * 1000,
                fLoad < 0.2 ? "met" : "NOT met");
    std::printf("  of which this thread's processor time %7.1f ms\n", Median(loadCpu) * 1000);
    std::printf("  its bytes read alone             %7.1f ms (load / read = %.1f x)\n", Median(bytes) * 1000,
                fLoad / Median(bytes));
    std::printf("  parsed by Qt's JSON document     %7.1f ms (load / Qt = %.2f x)\n", Median(qt) * 1000,
                fLoad / Median(qt));
    return 0;
}
