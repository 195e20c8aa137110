#include "cli/ReportPdf.h"

#include "audit/CAuditLogFile.h"
#include "audit/CAuditRowModel.h"
#include "audit/CDisplayFilterList.h"
#include "auditdlg/AuditReportPdf.h"
#include "cli/Reports.h"
#include "common/OutputPlace.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <system_error>

namespace {

constexpr int kReportResolution = 600;

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Pages need a GUI application (fonts). Without a platform named, the one
// without any display: writing a file needs none, and a display that is
// named but cannot be reached would end the run.
std::unique_ptr<QGuiApplication> MakeApplication()
{
    if (QGuiApplication::instance() != nullptr)
        return nullptr;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "qvvinspect";
    static char* argv[] = {name, nullptr};
    // Only the tool's own lines reach standard error; the toolkit's notes
    // (a missing runtime folder and the like) do not concern the report.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "qvvinspect: %s\n", qPrintable(message));
    });
    return std::make_unique<QGuiApplication>(argc, argv);
}

QPageSize LocalPaper()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                              : QPageSize(QPageSize::A4);
}

} // namespace

int WriteAuditReportPdf(const std::string& logFile, const std::optional<std::string>& filterLabel,
                        const std::string& outFile, std::ostream& out, std::ostream& err)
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
    // goes into it, by whatever path or link.
    const std::string logFolder = std::filesystem::path(logFile).parent_path().string();
    if (IsInsideFolder(outFile, logFolder.empty() ? std::string(".") : logFolder)) {
        err << "qvvinspect: " << outFile
            << ": will not write into the folder of the audit log, which is part of the package; "
               "choose a place outside it\n";
        return kExitOutputError;
    }
    if (!shown.failure.empty()) {
        out << "Audit Log for this View is not available (" << shown.failure << "). No report written.\n";
        return kExitOk;
    }
    CAuditLog& log = shown.record.m_log;
    CAuditRowModel& rows = shown.rows;
    if (!rows.IsExpanded())
        rows.FlipExpansion();

    const std::unique_ptr<QGuiApplication> application = MakeApplication();
    QSaveFile file(QString::fromStdString(outFile));
    if (!file.open(QIODevice::WriteOnly)) {
        err << "qvvinspect: " << outFile << ": " << file.errorString().toStdString() << "\n";
        return kExitOutputError;
    }

    int pages = 0;
    const ReportPrintResult result = PrintAuditReportPdf(
        file, rows, log.GetRecordingEventID(),
        QPageLayout(LocalPaper(), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)), kReportResolution, &pages);
    if (result == ReportPrintResult::cannotStart || result == ReportPrintResult::pageFailed ||
        !file.commit()) {
        file.cancelWriting();
        err << "qvvinspect: " << outFile << ": the report could not be written"
            << (file.error() != QFileDevice::NoError ? ": " + file.errorString().toStdString()
                                                     : std::string())
            << "\n";
        return kExitOutputError;
    }
    out << outFile << ": " << pages << (pages == 1 ? " page\n" : " pages\n");
    return kExitOk;
}
