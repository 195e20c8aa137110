/*
 * Writes a package's review report as a PDF. It first checks that the package is a folder and
 * refuses any output place inside it. It then derives the package's review identity and, when a
 * review file named by that identity's sha256 exists in the review folder, reads and parses it.
 * The content is laid out in an offscreen Qt application and written through a CFileReplacement
 * that takes the place of the output only when committed. Input problems give status 2 and output
 * problems status 1; a finished report may then be entered in the disclosure record.
 */
#include "cli/ReviewReport.h"

#include "cli/DisclosureReport.h"
#include "cli/OffscreenApplication.h"
#include "cli/ReportPdf.h"
#include "cli/Reports.h"
#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"
#include "common/TerminalText.h"
#include "library/COutputGuard.h"
#include "review/CReviewStore.h"
#include "review/DisclosureOutput.h"
#include "review/ReviewDocument.h"
#include "review/PackageReviewIdentity.h"
#include "reviewreport/ReviewReportPdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>

namespace {

// Pictures are kept at their own pixels; text is laid out in dots of this.
constexpr int kReviewResolution = 300;

} // namespace

int WriteReviewReport(const std::string& packageDir, const std::string& outFile,
                      const std::optional<std::string>& reviewer, std::ostream& out, std::ostream& err,
                      bool bRecord)
{
    std::error_code error;
    // With an error_code this never throws. A missing path or a stat failure is reported as "not a
    // package folder".
    if (!std::filesystem::is_directory(packageDir, error)) {
        err << "qvvinspect: " << TerminalText(packageDir) << ": not a package folder\n";
        return kExitInputError;
    }
    COutputGuard guard;
    guard.KeepPackage(packageDir);
    // The output place is judged before anything of the package is read. An empty text means the
    // place is allowed.
    if (const std::string strWhy = guard.RefusalText(outFile); !strWhy.empty()) {
        err << "qvvinspect: " << TerminalText(outFile) << ": will not write into " << TerminalText(strWhy)
            << "; choose a place outside it\n";
        return kExitOutputError;
    }
    const ReviewIdentity identity = PackageReviewIdentity(packageDir);
    // An empty sha256 is how the identity reports failure, and its error field says why.
    if (identity.sha256.empty()) {
        err << "qvvinspect: " << TerminalText(packageDir) << ": " << identity.error << "\n";
        return kExitInputError;
    }
    // The review is read as it is; a file that cannot be read is left for
    // the player to keep aside and report.
    ReviewDocument review;
    const std::string strFolder = CReviewStore::ReviewsFolder();
    // The path is built before the folder is checked. It is used only after the empty-folder case
    // has returned.
    const std::string strReview = strFolder + "/" + identity.sha256 + ".json";
    std::string strText;
    if (strFolder.empty()) {
        err << "qvvinspect: no review folder: neither XDG_DATA_HOME nor HOME names one\n";
        return kExitInputError;
    }
    // symlink_status makes a link count as present even when its target is missing, so it is read
    // and its failure reported. An absent review leaves the document empty, and the report has no
    // markers.
    if (std::filesystem::exists(std::filesystem::symlink_status(strReview, error))) {
        std::string strWhy = ReadReviewText(strReview, strText);
        // The package check runs only after the text is read and parsed, so a review stored under
        // this identity but naming another package is refused.
        if (strWhy.empty() && ReviewFromJson(strText, review, strWhy) &&
            review.packageIdentity != identity.sha256)
            strWhy = "it is the review of another package";
        if (!strWhy.empty()) {
            err << "qvvinspect: " << TerminalText(strReview) << " cannot be read: " << strWhy << "\n";
            return kExitInputError;
        }
    }

    // The Qt application is created before the content is laid out and lives until the function
    // returns.
    const std::unique_ptr<QGuiApplication> application = MakeOffscreenApplication();
    const ReviewReportContent content =
        MakeReviewReportContent(packageDir, review.markers, identity.sha256 + " (" + identity.source + ")",
                                QString::fromStdString(reviewer.value_or(CurrentReviewerName())));
    CFileReplacement replacement(outFile, NewFileMode());
    QFile file;
    // The QFile writes on the replacement's descriptor without closing it, so the descriptor stays
    // with the replacement for Commit.
    if (!replacement.IsOpen() ||
        !file.open(replacement.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        err << "qvvinspect: " << TerminalText(outFile) << ": cannot be written: " << replacement.Error()
            << "\n";
        return kExitOutputError;
    }
    // US measurement gives Letter paper; every other system gives A4.
    const QPageSize paper = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                                ? QPageSize(QPageSize::Letter)
                                : QPageSize(QPageSize::A4);
    int nPages = 0;
    // The report counts as written only if the writer succeeds and the flush leaves no file error.
    // Closing comes before the commit.
    const bool bWritten =
        WriteReviewReportPdf(file, content, packageDir,
                             QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                             kReviewResolution, &nPages) &&
        file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    // Short-circuit evaluation means a failed write never commits, so the old output stays in
    // place.
    if (!bWritten || !replacement.Commit()) {
        err << "qvvinspect: " << TerminalText(outFile) << ": the report could not be written"
            << (replacement.Error().empty() ? std::string() : ": " + replacement.Error()) << "\n";
        return kExitOutputError;
    }
    // The count is of the markers in the laid-out content, for example "1 marker, 3 pages".
    out << outFile << ": " << content.markers.size()
        << (content.markers.size() == 1 ? " marker, " : " markers, ") << nPages
        << (nPages == 1 ? " page\n" : " pages\n");
    if (bRecord)
        ReportDisclosureProblem(RecordReviewReport(packageDir, outFile, review.markers,
                                                   reviewer.value_or(std::string()), "qvvinspect"),
                                err);
    return kExitOk;
}
