#include "engine/StartupTimeline.h"

#include "engine/DebugOutput.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace {

// The process's start in milliseconds of the boot clock: field 22 of
// /proc/self/stat, in clock ticks since boot (10 ms steps). Zero when it
// cannot be read; the steps then count from the first one noted.
double ProcessStartMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string strLine;
    std::getline(stat, strLine);
    // The program's name may hold spaces and parentheses: fields are
    // counted after the last ')'.
    const std::size_t nClose = strLine.rfind(')');
    if (nClose == std::string::npos)
        return 0;
    std::size_t nAt = nClose + 2;
    for (int nField = 3; nField < 22 && nAt < strLine.size(); ++nField) {
        nAt = strLine.find(' ', nAt);
        if (nAt == std::string::npos)
            return 0;
        ++nAt;
    }
    const double fTicks = std::strtod(strLine.c_str() + nAt, nullptr);
    const long nTicksPerSecond = ::sysconf(_SC_CLK_TCK);
    return nTicksPerSecond > 0 ? fTicks * 1000.0 / static_cast<double>(nTicksPerSecond) : 0;
}

double BootClockMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The steps noted once, whichever thread reached them first.
std::mutex g_notedLock;
std::set<std::string, std::less<>> g_noted;

} // namespace

void NoteStartupStep(std::string_view strStep)
{
    static const bool bReport = std::getenv("QVV_REPORT_READY") != nullptr;
    if (!bReport)
        return;
    static const double fStartMs = [] {
        const double fStart = ProcessStartMs();
        return fStart > 0 ? fStart : BootClockMs();
    }();
    std::string strLine =
        "qvvplayer: at " + std::to_string(static_cast<long long>(BootClockMs() - fStartMs)) + " ms: ";
    strLine += strStep;
    strLine += '\n';
    WriteDebugOutput(strLine);
}

void NoteStartupStepOnce(std::string_view strStep)
{
    {
        const std::lock_guard<std::mutex> guard(g_notedLock);
        if (!g_noted.emplace(strStep).second)
            return;
    }
    NoteStartupStep(strStep);
}
