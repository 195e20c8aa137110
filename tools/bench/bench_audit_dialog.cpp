// The Audit Log dialog on large logs, against the load of the same log,
// measured side by side in one run on the offscreen platform: the load
// alone, then opening the dialog until its grid is shown, Expand All, and a
// change of the Display filter (to "Viewed" and back to "Show All"). Target:
// every dialog step at most 0.5 x the load. Then qvvinspect --report against
// qvvinspect --audit --json on the 10,000-event log; target at most 3.
//
// Usage: bench_audit_dialog [repetitions] [--dialog-only]
//        (default 5 repetitions; the median is reported; --dialog-only skips qvvinspect)

#include "BenchAuditLogs.h"
#include "BenchMedian.h"
#include "audit/CAuditLogFile.h"
#include "audit/CAuditRowModel.h"
#include "audit/CDisplayFilterList.h"
#include "auditdlg/CAuditGrid.h"
#include "auditdlg/CAuditLogDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// posix_spawn below takes this to pass this process's environment to the child.
extern char** environ;

namespace {

using bench::kEntries;
using bench::MakeLog;
using bench::Shape;

double Seconds(const QElapsedTimer& timer)
{
    // Converts nanoseconds to seconds, e.g. 250,000,000 ns gives 0.25 s.
    return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

// Counts the paints of a widget, so a step ends once the grid is on screen.
class PaintCounter : public QObject {
  public:
    // Read by WaitForPaint before and after a step. A change in the count marks a new paint.
    int m_nPaints = 0;

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        // Only counts. The event still goes on to the widget, so painting is not blocked.
        return QObject::eventFilter(pWatched, pEvent);
    }
};

// Processes events until the grid has painted again (or a few seconds pass).
void WaitForPaint(PaintCounter& counter)
{
    const int before = counter.m_nPaints;
    QElapsedTimer limit;
    limit.start();
    // Each pass handles events for up to 50 ms. If no paint comes, the step's time includes the
    // full 5-second limit.
    while (counter.m_nPaints == before && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

CAuditLogFile Load(const std::string& path)
{
    CAuditLogFile record;
    record.Load(path);
    // A short load would make every ratio to it meaningless, so the run stops with status 1.
    if (!record.m_bLoaded || record.m_log.GetEntryCount() != kEntries) {
        std::fprintf(stderr, "the log %s did not load whole\n", path.c_str());
        std::exit(1);
    }
    return record;
}

struct StepTimes {
    // All in seconds. main divides every field but load by load from the same run.
    double load = 0, rowFill = 0, open = 0, expand = 0, filter = 0, showAll = 0;
};

StepTimes TimeDialog(const std::string& path)
{
    StepTimes times;
    QElapsedTimer timer;
    timer.start();
    const CAuditLogFile record = Load(path);
    times.load = Seconds(timer);

    // The core's share of opening: laying the log out as grid rows once.
    timer.restart();
    {
        CAuditRowModel rows;
        // The block ends before the timer is read, so the row model's destruction is counted in
        // rowFill.
        rows.Populate(record.m_log, false);
    }
    times.rowFill = Seconds(timer);

    PaintCounter counter;
    timer.restart();
    CAuditLogDlg dialog(record.m_log);
    // The filter goes on the viewport, where the grid's cells are painted. It is installed after
    // construction, which the open time still covers.
    dialog.GetGrid().viewport()->installEventFilter(&counter);
    dialog.show();
    // The open time spans construction, show and the first paint of the grid.
    WaitForPaint(counter);
    times.open = Seconds(timer);

    timer.restart();
    dialog.OnExpandAll();
    WaitForPaint(counter);
    times.expand = Seconds(timer);

    timer.restart();
    // Sets the Display list as a user would. The time runs until the grid paints again.
    dialog.GetDisplayList().setCurrentIndex(CDisplayFilterList::FindLabel("Viewed"));
    WaitForPaint(counter);
    times.filter = Seconds(timer);

    timer.restart();
    // Item 0, which the report labels "Show All".
    dialog.GetDisplayList().setCurrentIndex(0);
    WaitForPaint(counter);
    times.showAll = Seconds(timer);
    dialog.hide();
    return times;
}

// Runs a program with its output thrown away; the wall-clock seconds it took.
double TimeRun(const std::vector<std::string>& arguments)
{
    // These pointers point into the strings in arguments, which outlive the spawn. The list must
    // end with nullptr.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, so its printing costs no terminal time.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    // argv[0] is used as a path as given. If the spawn fails, status stays -1, which is not a
    // normal exit, so the run ends with the error below.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // The measured time includes starting the process and waiting for it.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", arguments.front().c_str());
        std::exit(1);
    }
    return seconds;
}

const char* Verdict(double ratio, double target)
{
    // A ratio equal to the target counts as met.
    return ratio <= target ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    // Sets offscreen only when the variable is unset or empty, so a platform chosen by the caller
    // stands.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    // A non-numeric argument gives 0 from atoi, and max raises it to 1.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool dialogOnly = argc > 2 && std::string(argv[2]) == "--dialog-only";
    const char* zone = std::getenv("TZ");
    std::printf(
        "Audit Log dialog steps / audit log load, %d entries, median of %d runs, platform %s, TZ=%s\n",
        kEntries, repetitions, qPrintable(QGuiApplication::platformName()), zone ? zone : "(system)");

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qvv_bench_audit_dialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // qvvinspect is looked for in this program's own directory.
    const std::string inspect = (std::filesystem::path(argv[0]).parent_path() / "qvvinspect").string();

    bool allMet = true;
    std::string manyEventsLog;
    for (const Shape& shape : {Shape{"one event", 1}, Shape{"10,000 events of 10 entries", 10000}}) {
        const std::filesystem::path path = folder / (std::to_string(shape.events) + ".qvva");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the first load.
        std::ofstream(path, std::ios::binary) << MakeLog(shape);
        if (shape.events > 1)
            manyEventsLog = path.string();

        // This untimed run is discarded, so the first timed run doesn't pay for cold caches.
        TimeDialog(path.string()); // warm the file cache, the allocator and the fonts
        std::vector<double> loads, rowFill, open, expand, filter, showAll;
        for (int i = 0; i < repetitions; ++i) {
            const StepTimes times = TimeDialog(path.string());
            loads.push_back(times.load);
            // Each ratio pairs a step with the load from the same run. Taking their median keeps
            // one slow load from skewing all steps.
            rowFill.push_back(times.rowFill / times.load);
            open.push_back(times.open / times.load);
            expand.push_back(times.expand / times.load);
            filter.push_back(times.filter / times.load);
            showAll.push_back(times.showAll / times.load);
        }
        const double load = Median(loads);
        std::printf("%s: load %.1f ms\n", shape.name, load * 1e3);
        const struct {
            const char* step;
            double ratio;
        } steps[] = {{"open until the grid is shown", Median(open)},
                     {"Expand All", Median(expand)},
                     {"Display \"Viewed\"", Median(filter)},
                     {"Display \"Show All\"", Median(showAll)}};
        // The milliseconds are the median ratio times the median load, which approximates the
        // median time.
        std::printf("  (the row model's fill alone, which opening and each filter change include: %.1f ms, "
                    "ratio to load %.2f)\n",
                    Median(rowFill) * load * 1e3, Median(rowFill));
        for (const auto& step : steps) {
            // A single step above 0.5 is enough to make the exit status 1.
            allMet = allMet && step.ratio <= 0.5;
            std::printf("  %-30s %7.1f ms  ratio to load %5.2f  target <= 0.5 %s\n", step.step,
                        step.ratio * load * 1e3, step.ratio, Verdict(step.ratio, 0.5));
        }
    }

    if (dialogOnly) {
    } else if (access(inspect.c_str(), X_OK) == 0) {
        const std::string pdf = (folder / "report.pdf").string();
        // An untimed warm-up run, as for the dialog.
        TimeRun({inspect, "--audit", manyEventsLog, "--json"});
        std::vector<double> json, report, ratios;
        for (int i = 0; i < repetitions; ++i) {
            json.push_back(TimeRun({inspect, "--audit", manyEventsLog, "--json"}));
            report.push_back(TimeRun({inspect, "--audit", manyEventsLog, "--report", pdf}));
            // The ratio pairs each report run with the JSON run just before it.
            ratios.push_back(report.back() / json.back());
        }
        const double ratio = Median(ratios);
        allMet = allMet && ratio <= 3.0;
        // The PDF size is that of the last report run, which overwrote the earlier ones.
        std::printf("qvvinspect on 10,000 events: --report %.0f ms (%.1f MB PDF), --audit --json %.0f ms, "
                    "ratio %.2f  "
                    "target <= 3 %s\n",
                    Median(report) * 1e3, static_cast<double>(std::filesystem::file_size(pdf)) / 1e6,
                    Median(json) * 1e3, ratio, Verdict(ratio, 3.0));
    } else {
        std::printf("qvvinspect not found beside this program: --report not measured\n");
        // A missing qvvinspect counts as a missed target, so the exit status is 1.
        allMet = false;
    }
    // The folder is removed before returning. The status is 0 only if every target was met.
    std::filesystem::remove_all(folder);
    return allMet ? 0 : 1;
}
