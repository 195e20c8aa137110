/*
 * Assembles the review report's content and renders it either into a PDF stream or onto a paged
 * print device. MakeReviewReportContent sorts the markers and hashes the marked files. It states
 * the checksum list and reads the disclosure record once. It then builds one page per redacted
 * copy before the disclosure lines, both sharing one sourceHashes. Both output functions build the
 * same CReviewReport, whose picture callbacks decode frames from the package, and paginate it
 * before printing each page.
 */
#include "reviewreport/ReviewReportPdf.h"

#include "reviewreport/ReviewDisclosures.h"

#include "auditdlg/CPainterSurface.h"
#include "auditdlg/PdfPages.h"
#include "common/ProgramVersion.h"
#include "gui/IsoDateTime.h"
#include "integrity/CPackageManifest.h"
#include "review/MarkedFiles.h"
#include "reviewreport/CMarkerPictures.h"
#include "reviewreport/CRedactedPictures.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace {

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The checksum list's state for the marked files: its name and whether each
// marked file hashes as it lists it.
QString ListState(const std::string& strPackageDir, const std::map<std::string, std::string>& hashes)
{
    const std::string strList = CPackageManifest::FindManifest(strPackageDir);
    // An empty path from FindManifest means the package has no checksum list.
    if (strList.empty())
        return QStringLiteral("none (the package carries no checksum list)");
    std::unordered_set<std::string> wanted;
    for (const auto& [strFile, strSha] : hashes)
        wanted.insert(strFile);
    CPackageManifest list;
    const QString strName = Q(std::filesystem::path(strList).filename().string());
    if (!list.Load(strList, strPackageDir, wanted))
        return strName + QStringLiteral(": could not be read");
    // Each marked file falls into exactly one of the three counts, so they add up to
    // hashes.size().
    int nMatch = 0, nDiffer = 0, nUnlisted = 0;
    for (const auto& [strFile, strSha] : hashes) {
        const std::string* pListed = list.ExpectedFor(strFile);
        if (pListed == nullptr)
            ++nUnlisted;
        else if (*pListed == strSha)
            ++nMatch;
        else
            ++nDiffer;
    }
    QString strState =
        strName +
        QStringLiteral(": of the %1 marked files, %2 match their entries").arg(hashes.size()).arg(nMatch);
    if (nDiffer > 0)
        strState += QStringLiteral(", %1 DIFFER").arg(nDiffer);
    if (nUnlisted > 0)
        strState += QStringLiteral(", %1 not listed").arg(nUnlisted);
    // The list's own faults are mentioned only when either count is above zero.
    if (list.GetBadLineCount() > 0 || list.GetMissingCount() > 0)
        strState += QStringLiteral("; the list has %1 bad lines and names %2 files the package lacks")
                        .arg(list.GetBadLineCount())
                        .arg(list.GetMissingCount());
    return strState;
}

} // namespace

ReviewReportContent MakeReviewReportContent(const std::string& strPackageDir, std::vector<Marker> markers,
                                            const std::string& strIdentity, const QString& strReviewer)
{
    ReviewReportContent content;
    // stable_sort keeps markers whose clocks compare equal in their given order.
    std::stable_sort(markers.begin(), markers.end(), MarkerClockLess);
    // The hashes are taken before ListState, which compares them with the list and uses their keys
    // as the set of marked files.
    content.currentSha256 = HashMarkedFiles(strPackageDir, markers);
    content.strPackage = Q(strPackageDir);
    content.strListState = ListState(strPackageDir, content.currentSha256);
    content.strIdentity = Q(strIdentity);
    content.strReviewer = strReviewer;
    content.strDate = IsoDateTimeText(QDateTime::currentDateTime());
    content.strProgram = QStringLiteral("QVV Player ") + QString::fromLatin1(kProgramVersion);
    // The record is read once; a source many outputs were made from is
    // hashed once for the whole report.
    const PackageDisclosures disclosures = ReadPackageDisclosures(strPackageDir);
    SourceHashes sourceHashes;
    for (const DisclosureEntry& entry : disclosures.record.entries)
        if (entry.kind == DisclosureKind::redactedCopy)
            content.redactedCopies.push_back(DescribeRedactedCopy(entry, strPackageDir, sourceHashes));
    content.disclosureLines = ReviewDisclosureLines(strPackageDir, disclosures, markers, sourceHashes);
    // The markers are moved in last, after ReviewDisclosureLines has read them.
    content.markers = std::move(markers);
    return content;
}

bool WriteReviewReportPdf(QIODevice& device, const ReviewReportContent& content,
                          const std::string& strPackageDir, const QPageLayout& layout, int nDotsPerInch,
                          int* pPages)
{
    // The lambdas capture pictures and redacted by reference. These, and report, live until the
    // function returns, so the callbacks stay valid while pages are printed.
    CMarkerPictures pictures(strPackageDir);
    CRedactedPictures redacted(strPackageDir);
    CReviewReport report(
        content,
        [&pictures](const Marker& marker, const MarkerMoment& moment, std::string& strWhy) {
            return pictures.Picture(marker, moment, strWhy);
        },
        [&redacted](const RedactedCopyPage& page, std::string& strWhy) {
            return redacted.Picture(page, strWhy);
        });
    // WritePdfPages calls the first callback to paginate at the given resolution, then the second
    // for each page.
    const PdfPageSource source{
        [&report, nDotsPerInch](const QSize& page) { return report.Paginate(page, nDotsPerInch); },
        [&report](CDrawingSurface& surface, const QRect& page, int nPage) {
            report.PrintPage(surface, page, nPage);
        }};
    return WritePdfPages(device, layout, nDotsPerInch, QStringLiteral("Review"), source, pPages);
}

bool PrintReviewReport(QPagedPaintDevice& device, const ReviewReportContent& content,
                       const std::string& strPackageDir, int* pPages)
{
    CMarkerPictures pictures(strPackageDir);
    CRedactedPictures redacted(strPackageDir);
    CReviewReport report(
        content,
        [&pictures](const Marker& marker, const MarkerMoment& moment, std::string& strWhy) {
            return pictures.Picture(marker, moment, strWhy);
        },
        [&redacted](const RedactedCopyPage& page, std::string& strWhy) {
            return redacted.Picture(page, strWhy);
        });
    const int nDpi = device.logicalDpiY();
    // The page rectangle takes the printable size at origin zero, and the same rectangle is used
    // for pagination and for every page drawn.
    const QRect printable = device.pageLayout().paintRectPixels(nDpi);
    const QRect page(0, 0, printable.width(), printable.height());
    // Pagination runs before the painter starts, so the page count is known and handed back even
    // if painting later fails.
    const int nPages = report.Paginate(page.size(), nDpi);
    if (pPages != nullptr)
        *pPages = nPages;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    CPainterSurface surface(painter);
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        // A new page is started only between pages. If that fails, the painter is ended before
        // returning false.
        if (nPage > 1 && !device.newPage()) {
            painter.end();
            return false;
        }
        report.PrintPage(surface, page, nPage);
    }
    // The result of ending the painter is the result of the whole print.
    return painter.end();
}
