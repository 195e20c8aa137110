#include "cli/ReportPdf.h"

#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"

#include "audit/CAuditLogFile.h"
#include "audit/CAuditRowModel.h"
#include "audit/CDisplayFilterList.h"
#include "auditdlg/AuditReportDisclosure.h"
#include "auditdlg/AuditReportPdf.h"
#include "auditdlg/EventTimelines.h"
#include "cli/DisclosureReport.h"
#include "cli/HashProgress.h"
#include "cli/OffscreenApplication.h"
#include "cli/PackageHashes.h"
#include "cli/PackageSearch.h"
#include "cli/Reports.h"
#include "common/TerminalText.h"
#include "integrity/CPackageManifest.h"
#include "library/CJFile.h"
#include "library/COutputGuard.h"
#include "library/CPath.h"
#include "library/VideoLibrary.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <system_error>
#include <unordered_set>

namespace {

constexpr int kReportResolution = 600;

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The packages the log may belong to: `givenPackage`, or else the folder
// above the log's folder or the one above that when it looks like a package
// (the log lies in its event folder or one below it).
std::vector<std::string> PackagesOfLog(const std::string& logFile,
                                       const std::optional<std::string>& givenPackage)
{
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    if (givenPackage) {
        candidates.push_back(*givenPackage);
    } else {
        std::error_code error;
        fs::path folder = fs::absolute(logFile, error).parent_path();
        for (int up = 0; up < 2 && folder.has_relative_path(); ++up) {
            folder = folder.parent_path();
            if (folder.has_relative_path() && LooksLikePackage(folder.string()))
                candidates.push_back(folder.string());
        }
    }
    return candidates;
}

// The files of the event the log belongs to, looked for in the packages of
// the log; `foundPackage` is the one that holds the log's event. A log found
// in no package gives only itself.
ReportEventFiles FilesOfLogEvent(const std::string& logFile, const std::optional<std::string>& givenPackage,
                                 std::ostream& err, std::string& foundPackage)
{
    namespace fs = std::filesystem;
    CHashProgress progress(err, ErrorIsTerminal());
    for (const std::string& packageDir : PackagesOfLog(logFile, givenPackage)) {
        VideoLibrary library;
        LoadVideoLibrary(packageDir, library);
        for (const auto& event : library) {
            if (event->m_auditLogFile.m_strPath.empty() ||
                !SameFile(event->m_auditLogFile.m_strPath, logFile))
                continue;
            CPackageManifest manifest;
            const std::string manifestPath = CPackageManifest::FindManifest(packageDir);
            if (!manifestPath.empty()) {
                std::unordered_set<std::string> wanted;
                for (const EventFile& file : ListEventFiles(*event))
                    wanted.insert(PackageRelativePath(packageDir, file.path));
                manifest.Load(manifestPath, packageDir, wanted);
            }
            foundPackage = packageDir;
            ReportEventFiles files{
                CheckEventFiles(*event, packageDir, manifestPath.empty() ? nullptr : &manifest, progress),
                manifest.GetName(),
                {}};
            ReadEventTimelines(files);
            files.unlisted = event->m_unlisted;
            files.packageDir = packageDir;
            return files;
        }
    }
    if (givenPackage)
        err << "qvvinspect: " << TerminalText(logFile) << " is the audit log of no event of "
            << TerminalText(*givenPackage) << "; the report lists the log alone\n";
    const EventFile log{logFile, EventFileKind::auditLog};
    HashControl control;
    control.packageDir = fs::path(logFile).parent_path().string();
    return ReportEventFiles{
        {CheckFile(log, control.packageDir, nullptr, HashFile(logFile, control))}, {}, {}};
}

// Says why the report may not go to outFile, if it may not.
bool RefusedPlace(const COutputGuard& guard, const std::string& outFile, std::ostream& err)
{
    const auto found = guard.Find(outFile);
    if (found == guard.None())
        return false;
    err << "qvvinspect: " << TerminalText(outFile) << ": will not write into "
        << (found->reason == COutputGuard::Reason::recordingFolder
                ? std::string("the folder of the audit log, which is part of the package")
                : TerminalText(found->Text()))
        << "; choose a place outside it\n";
    return true;
}

QPageSize LocalPaper()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                              : QPageSize(QPageSize::A4);
}

} // namespace

int WriteAuditReportPdf(const std::string& logFile, const std::optional<std::string>& filterLabel,
                        const std::string& outFile, std::ostream& out, std::ostream& err,
                        const std::optional<std::string>& packageDir, bool bRecord)
{
    if (SameFile(logFile, outFile)) {
        err << "qvvinspect: " << outFile << ": will not replace the audit log with its report\n";
        return kExitOutputError;
    }
    // The rows as the Print button prints them: printed heights, every group
    // open. A log that is not available gets no report, as the dialog never
    // opens for it; so does one that memory cannot hold laid out.
    ShownAuditLog shown;
    if (const int status = ShowAuditLog(logFile, filterLabel, true, shown, err); status != kExitOk)
        return status;
    // The log's folder is part of the package, which is evidence: no report
    // goes into it, by whatever path or link, nor into the package above it.
    COutputGuard guard;
    guard.KeepRecording(logFile);
    guard.KeepPackage(packageDir.value_or(std::string()));
    if (RefusedPlace(guard, outFile, err))
        return kExitOutputError;
    if (!shown.failure.empty()) {
        out << "Audit Log for this View is not available (" << shown.failure << "). No report written.\n";
        return kExitOk;
    }
    // Nor into the package itself: the one named, or the one above the log
    // that holds the log's event.
    std::string foundPackage;
    const ReportEventFiles files = FilesOfLogEvent(logFile, packageDir, err, foundPackage);
    guard.KeepPackage(foundPackage);
    if (RefusedPlace(guard, outFile, err))
        return kExitOutputError;
    CAuditLog& log = shown.record.m_log;
    CAuditRowModel& rows = shown.rows;
    if (!rows.IsExpanded())
        rows.FlipExpansion();

    const std::unique_ptr<QGuiApplication> application = MakeOffscreenApplication();
    // The report replaces the name it is given: a link there is replaced,
    // never followed, and a FIFO or a device is refused.
    CFileReplacement replacement(outFile, NewFileMode());
    QFile file;
    if (!replacement.IsOpen() ||
        !file.open(replacement.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        err << "qvvinspect: " << outFile << ": cannot be written: " << replacement.Error() << "\n";
        return kExitOutputError;
    }

    int pages = 0;
    const ReportPrintResult result =
        PrintAuditReportPdf(file, rows, log.GetRecordingEventID(),
                            QPageLayout(LocalPaper(), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)),
                            kReportResolution, &pages, &files);
    const bool bWritten = result != ReportPrintResult::cannotStart &&
                          result != ReportPrintResult::pageFailed && file.flush() &&
                          file.error() == QFileDevice::NoError;
    file.close();
    if (!bWritten || !replacement.Commit()) {
        err << "qvvinspect: " << outFile << ": the report could not be written"
            << (!replacement.Error().empty()           ? ": " + replacement.Error()
                : file.error() != QFileDevice::NoError ? ": " + file.errorString().toStdString()
                                                       : std::string())
            << "\n";
        return kExitOutputError;
    }
    out << outFile << ": " << pages << (pages == 1 ? " page\n" : " pages\n");
    // A report of a log in no package is made from no package: recorded nowhere.
    if (bRecord && !files.packageDir.empty())
        ReportDisclosureProblem(
            RecordDisclosure(AuditReportDisclosure(files, outFile, {}, pages, "qvvinspect")), err);
    return kExitOk;
}
