#include "reviewreport/CReviewReport.h"

#include "auditdlg/CDrawingSurface.h"
#include "frames/CFramePicture.h"
#include "library/CClockTime.h"
#include "review/MarkedFiles.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMarginMm = 20.0;
constexpr double kTextMm = 3.0;
constexpr double kLineMm = 4.6;
constexpr double kTitleMm = 6.0;
const QColor kWarning(200, 0, 0);

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString MediaTime(long long nMs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", nMs / 3600000, nMs / 60000 % 60,
                  nMs / 1000 % 60, nMs % 1000);
    return QString::fromLatin1(text);
}

QString ClockText(const MarkerMoment& moment)
{
    if (!moment.clockTimeUs)
        return Q(moment.clockSource);
    return Q(CClockTime::Format(*moment.clockTimeUs) + " (" + moment.clockSource + ")");
}

QImage ImageOf(const CFramePicture& picture)
{
    // The decoder's B, G, R, x bytes are a 32-bit RGB picture here; the
    // image shares them while the picture lives.
    return QImage(picture.arrPixels.data(), picture.nWidth, picture.nHeight, picture.nWidth * 4,
                  QImage::Format_RGB32);
}

// Draws text wrapped to the width, each of its lines a paragraph, from y
// down to at most nBottom; the y below it.
int DrawParagraphs(CDrawingSurface& surface, const QFont& font, int x, int y, int nWidth, int nBottom,
                   const QString& strText, const QColor& colour)
{
    surface.SetFont(font);
    const QFontMetricsF metrics(font);
    for (const QString& strLine : strText.split(QLatin1Char('\n'))) {
        const int nHeight = static_cast<int>(std::ceil(
            metrics.boundingRect(QRectF(0, 0, nWidth, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, strLine)
                .height()));
        if (y >= nBottom)
            break;
        surface.DrawTextWrapped(QRectF(x, y, nWidth, std::min(nHeight, nBottom - y)), strLine, colour);
        y += std::max(nHeight, static_cast<int>(metrics.lineSpacing()));
    }
    return y;
}

} // namespace

CReviewReport::CReviewReport(const ReviewReportContent& content, PictureSource pictures)
    : m_content(content), m_pictures(std::move(pictures))
{
}

int CReviewReport::Paginate(const QSize& page, double dpi)
{
    m_nMargin = static_cast<int>(kMarginMm * dpi / kMmPerInch);
    m_nText = std::max(1, static_cast<int>(kTextMm * dpi / kMmPerInch));
    m_nLine = std::max(1, static_cast<int>(kLineMm * dpi / kMmPerInch));
    m_nTitle = std::max(1, static_cast<int>(kTitleMm * dpi / kMmPerInch));
    // The list of markers takes the cover below its facts, a row each (and
    // a row for its heading), down to the footer; further pages hold the
    // rest from the top.
    const int nListBottom = page.height() - m_nMargin - 2 * m_nLine;
    m_nFirstRows =
        static_cast<std::size_t>(std::max(0, (nListBottom - CoverListTop(page.height())) / m_nLine - 1));
    m_nMoreRows = static_cast<std::size_t>(std::max(1, (nListBottom - m_nMargin) / m_nLine - 1));
    const std::size_t nMarkers = m_content.markers.size();
    m_nCoverPages = 1;
    if (nMarkers > m_nFirstRows)
        m_nCoverPages += static_cast<int>((nMarkers - m_nFirstRows + m_nMoreRows - 1) / m_nMoreRows);
    m_nPages = m_nCoverPages + static_cast<int>(nMarkers + m_content.snapshots.size());
    return m_nPages;
}

int CReviewReport::MarkerPage(std::size_t nMarker) const
{
    return m_nCoverPages + 1 + static_cast<int>(nMarker);
}

std::vector<QString> CReviewReport::MarkerLines(const Marker& marker, const std::string& strCurrentSha256)
{
    std::vector<QString> lines;
    lines.push_back(QStringLiteral("Camera: ") + Q(marker.camera) +
                    (marker.scope == MarkerScope::event
                         ? QStringLiteral(" (marked side by side: the moment of every camera)")
                         : QString()));
    lines.push_back(QStringLiteral("File: ") + Q(marker.file));
    lines.push_back(QStringLiteral("SHA-256: ") + (marker.fileSha256.empty()
                                                       ? QStringLiteral("not known when marked")
                                                       : Q(marker.fileSha256)));
    if (!marker.end) {
        lines.push_back(
            QStringLiteral("Frame: frame %1 of %2").arg(marker.start.frame).arg(marker.frameCount));
        lines.push_back(QStringLiteral("Media time: ") + MediaTime(marker.start.mediaTimeMs));
        lines.push_back(QStringLiteral("Clock time: ") + ClockText(marker.start));
    } else {
        lines.push_back(QStringLiteral("Frames: frame %1 to frame %2 of %3")
                            .arg(marker.start.frame)
                            .arg(marker.end->frame)
                            .arg(marker.frameCount));
        lines.push_back(QStringLiteral("Media time: %1 to %2")
                            .arg(MediaTime(marker.start.mediaTimeMs), MediaTime(marker.end->mediaTimeMs)));
        lines.push_back(QStringLiteral("Clock time: ") + ClockText(marker.start) + QStringLiteral(" to ") +
                        ClockText(*marker.end));
    }
    lines.push_back(QStringLiteral("Marked by ") + Q(marker.author) + QStringLiteral(", ") +
                    Q(marker.created));
    switch (StateOfMarkedFile(marker, strCurrentSha256)) {
    case MarkedFileState::changed:
        lines.push_back(QString::fromLatin1(kFileChangedText) +
                        (strCurrentSha256 == kFileGone
                             ? QStringLiteral(" (it is gone)")
                             : QStringLiteral(" (now SHA-256 ") + Q(strCurrentSha256) + QStringLiteral(")")));
        break;
    case MarkedFileState::unknown:
        lines.push_back(QStringLiteral("The file could not be checked against its SHA-256."));
        break;
    case MarkedFileState::unchanged:
        lines.push_back(QStringLiteral("The file is unchanged since it was marked (same SHA-256)."));
        break;
    }
    return lines;
}

void CReviewReport::PrintPage(CDrawingSurface& surface, const QRect& page, int nPage) const
{
    if (nPage < 1 || nPage > m_nPages)
        return;
    surface.Save();
    surface.ClipRect(page);
    const std::size_t nMarkers = m_content.markers.size();
    const auto nAfterCover = static_cast<std::size_t>(nPage - m_nCoverPages - 1);
    if (nPage <= m_nCoverPages)
        DrawCover(surface, page, nPage - 1);
    else if (nAfterCover < nMarkers)
        DrawMarker(surface, page, nAfterCover);
    else
        DrawSnapshot(surface, page, nAfterCover - nMarkers);
    DrawFooter(surface, page, nPage);
    surface.Restore();
}

void CReviewReport::DrawCover(CDrawingSurface& surface, const QRect& page, int nCoverPage) const
{
    const CTextFont title{QStringLiteral("Arial"), m_nTitle, 0, 700};
    const CTextFont text{QStringLiteral("Arial"), m_nText, 0, 400};
    if (nCoverPage > 0) {
        // The list goes on.
        const std::size_t nFirst = m_nFirstRows + static_cast<std::size_t>(nCoverPage - 1) * m_nMoreRows;
        DrawMarkerList(surface, page, m_nMargin, nFirst, m_nMoreRows);
        return;
    }
    int y = m_nMargin;
    surface.DrawTextAt(m_nMargin, y, QStringLiteral("Review of a package"), title, Qt::black);
    y += 2 * m_nTitle;
    const std::vector<QString> lines = {
        QStringLiteral("Package: ") + m_content.strPackage,
        QStringLiteral("Checksum list: ") + m_content.strListState,
        QStringLiteral("Review: ") + m_content.strIdentity,
        QStringLiteral("Reviewer: ") + m_content.strReviewer,
        QStringLiteral("Printed: ") + m_content.strDate,
        QStringLiteral("Program: ") + m_content.strProgram,
        QStringLiteral("Markers: %1, in clock order").arg(m_content.markers.size()),
        QStringLiteral("Snapshots of this run: %1").arg(m_content.snapshots.size()),
    };
    const QFont font = MakeFont(text, nullptr);
    // The facts keep above the list, however long a path or name is.
    const int nListTop = CoverListTop(page.height());
    for (const QString& line : lines)
        y = DrawParagraphs(surface, font, m_nMargin, y, page.width() - 2 * m_nMargin, nListTop - m_nLine,
                           line, Qt::black) +
            m_nLine - m_nText;
    DrawMarkerList(surface, page, nListTop, 0, m_nFirstRows);
}

void CReviewReport::DrawMarkerList(CDrawingSurface& surface, const QRect& page, int y, std::size_t nFirst,
                                   std::size_t nCount) const
{
    const std::vector<Marker>& markers = m_content.markers;
    if (nFirst >= markers.size())
        return;
    const CTextFont text{QStringLiteral("Arial"), m_nText, 0, 400};
    const CTextFont bold{QStringLiteral("Arial"), m_nText, 0, 700};
    const QFont font = MakeFont(text, nullptr);
    const QFontMetricsF metrics(font);
    const int nWidth = page.width() - 2 * m_nMargin;
    // Title, camera, frame, clock time and page, as parts of the width.
    const double arrParts[] = {0.34, 0.18, 0.16, 0.22, 0.10};
    const auto row = [&](const std::array<QString, 5>& cells, const CTextFont& face) {
        double x = m_nMargin;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const double fCell = nWidth * arrParts[i];
            // Cut to its cell at a letter's edge: one row a marker.
            surface.DrawTextAt(static_cast<int>(x), y,
                               metrics.elidedText(cells[i], Qt::ElideRight, fCell - m_nText), face,
                               Qt::black);
            x += fCell;
        }
        y += m_nLine;
    };
    row({QStringLiteral("Marker"), QStringLiteral("Camera"), QStringLiteral("Frame"),
         QStringLiteral("Clock time"), QStringLiteral("Page")},
        bold);
    const std::size_t nEnd = std::min(markers.size(), nFirst + nCount);
    for (std::size_t i = nFirst; i < nEnd; ++i) {
        const Marker& marker = markers[i];
        const QString strFrame =
            marker.end && marker.end->frame != marker.start.frame
                ? QStringLiteral("%1 to %2 of %3")
                      .arg(marker.start.frame)
                      .arg(marker.end->frame)
                      .arg(marker.frameCount)
                : QStringLiteral("%1 of %2").arg(marker.start.frame).arg(marker.frameCount);
        const QString strClock = marker.start.clockTimeUs ? Q(CClockTime::Format(*marker.start.clockTimeUs))
                                                          : QStringLiteral("none");
        row({Q(marker.title), Q(marker.camera), strFrame, strClock, QString::number(MarkerPage(i))}, text);
    }
}

int CReviewReport::CoverListTop(int nPageHeight) const
{
    // Below the title and the eight facts, each given room for two lines.
    return std::min(m_nMargin + 2 * m_nTitle + 16 * m_nLine, nPageHeight / 2);
}

int CReviewReport::DrawPicture(CDrawingSurface& surface, const QRect& box, const QImage& image,
                               double fAspect) const
{
    // The picture's shape on screen (its pixels may not be square), fitted.
    const double fBoxAspect = static_cast<double>(box.width()) / std::max(1, box.height());
    int nWidth = box.width();
    int nHeight = static_cast<int>(nWidth / fAspect);
    if (fAspect < fBoxAspect) {
        nHeight = box.height();
        nWidth = static_cast<int>(nHeight * fAspect);
    }
    surface.DrawImage(QRect(box.left(), box.top(), nWidth, nHeight), image);
    return nHeight;
}

void CReviewReport::DrawMarker(CDrawingSurface& surface, const QRect& page, std::size_t nMarker) const
{
    const Marker& marker = m_content.markers[nMarker];
    const CTextFont heading{QStringLiteral("Arial"), m_nTitle, 0, 700};
    const CTextFont text{QStringLiteral("Arial"), m_nText, 0, 400};
    const int nWidth = page.width() - 2 * m_nMargin;
    int y = m_nMargin;
    surface.SetFont(MakeFont(heading, nullptr));
    surface.DrawTextWrapped(
        QRectF(m_nMargin, y, nWidth, 2 * m_nTitle + m_nLine),
        QStringLiteral("Marker %1 of %2: ").arg(nMarker + 1).arg(m_content.markers.size()) + Q(marker.title),
        Qt::black);
    y += 2 * m_nTitle + m_nLine / 2;
    const auto current = m_content.currentSha256.find(marker.file);
    const std::string strNow = current == m_content.currentSha256.end() ? std::string() : current->second;
    const MarkedFileState state = StateOfMarkedFile(marker, strNow);
    const QFont font = MakeFont(text, nullptr);
    for (const QString& line : MarkerLines(marker, strNow)) {
        const bool bWarning = line.startsWith(QString::fromLatin1(kFileChangedText));
        y = DrawParagraphs(surface, font, m_nMargin, y, nWidth, page.height() / 2, line,
                           bWarning ? kWarning : QColor(Qt::black)) +
            m_nLine - m_nText;
    }
    // The note, as written, down to at most two thirds of the page.
    y += m_nLine / 2;
    surface.DrawTextAt(m_nMargin, y, QStringLiteral("Note:"),
                       CTextFont{QStringLiteral("Arial"), m_nText, 0, 700}, Qt::black);
    y += m_nLine;
    y = DrawParagraphs(surface, font, m_nMargin, y, nWidth, page.height() * 2 / 3,
                       marker.note.empty() ? QStringLiteral("(none)") : Q(marker.note), Qt::black) +
        m_nLine;

    // The marked frame (a range: its first and last), unless the file is
    // no longer the one marked.
    std::vector<MarkerMoment> moments{marker.start};
    if (marker.end)
        moments.push_back(*marker.end);
    const int nGap = m_nLine;
    const int nBoxWidth =
        (nWidth - nGap * (static_cast<int>(moments.size()) - 1)) / static_cast<int>(moments.size());
    const int nBoxHeight = page.height() - m_nMargin - 2 * m_nLine - y;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const int x = m_nMargin + static_cast<int>(i) * (nBoxWidth + nGap);
        std::string strWhy;
        std::unique_ptr<CFramePicture> pPicture;
        if (state == MarkedFileState::changed)
            strWhy = "the file changed since it was marked";
        else
            pPicture = m_pictures(marker, moments[i], strWhy);
        if (!pPicture) {
            surface.DrawTextWrapped(
                QRectF(x, y, nBoxWidth, 2 * m_nLine),
                QStringLiteral("No picture of frame %1: ").arg(moments[i].frame) + Q(strWhy), kWarning);
            continue;
        }
        surface.DrawTextAt(x, y, QStringLiteral("Frame %1, decoded from the file:").arg(moments[i].frame),
                           text, Qt::black);
        const double fAspect = static_cast<double>(pPicture->nWidth) * pPicture->nSarNum /
                               std::max(1, pPicture->nHeight * pPicture->nSarDen);
        DrawPicture(surface, QRect(x, y + m_nLine, nBoxWidth, std::max(1, nBoxHeight - m_nLine)),
                    ImageOf(*pPicture), fAspect > 0 ? fAspect : 1.0);
    }
}

void CReviewReport::DrawSnapshot(CDrawingSurface& surface, const QRect& page, std::size_t nSnapshot) const
{
    const ReviewReportContent::Snapshot& snapshot = m_content.snapshots[nSnapshot];
    const CTextFont heading{QStringLiteral("Arial"), m_nTitle, 0, 700};
    const int nWidth = page.width() - 2 * m_nMargin;
    int y = m_nMargin;
    surface.DrawTextAt(m_nMargin, y,
                       QStringLiteral("Snapshot %1 of %2").arg(nSnapshot + 1).arg(m_content.snapshots.size()),
                       heading, Qt::black);
    y += 2 * m_nTitle;
    const QFont font = MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr);
    y = DrawParagraphs(surface, font, m_nMargin, y, nWidth, page.height() / 3, snapshot.strHeading,
                       Qt::black) +
        m_nLine;
    y = DrawParagraphs(surface, font, m_nMargin, y, nWidth, page.height() * 2 / 3, snapshot.strNotes,
                       Qt::black) +
        m_nLine;
    if (!snapshot.picture.isNull())
        DrawPicture(surface, QRect(m_nMargin, y, nWidth, page.height() - m_nMargin - 2 * m_nLine - y),
                    snapshot.picture,
                    static_cast<double>(snapshot.picture.width()) / std::max(1, snapshot.picture.height()));
}

void CReviewReport::DrawFooter(CDrawingSurface& surface, const QRect& page, int nPage) const
{
    const CTextFont text{QStringLiteral("Arial"), m_nText, 0, 400};
    surface.DrawTextAt(m_nMargin, page.height() - m_nMargin + m_nLine,
                       QStringLiteral("Review of %1 by %2 - page %3 of %4")
                           .arg(m_content.strPackage, m_content.strReviewer)
                           .arg(nPage)
                           .arg(m_nPages),
                       text, Qt::black);
}
