/*
 * Lays out and prints the review report. Paginate must run first: from the dpi it sets the sizes
 * and plans the cover pages with the marker list. It then plans one or more pages for each marker
 * and each snapshot: a note split across pages, with the picture after it or on a page of its own.
 * Last come the redacted copies' pages from CRedactedCopyPrint and the disclosure pages. PrintPage
 * maps a page number from 1 onto that plan and adds the footer, asking the PictureSource for
 * marked frames only while a page is drawn.
 */
#include "reviewreport/CReviewReport.h"

#include "auditdlg/CDrawingSurface.h"
#include "frames/CFramePicture.h"
#include "library/CClockTime.h"
#include "review/MarkedFiles.h"
#include "reviewreport/ReportDrawing.h"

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

// Milliseconds as hours, minutes, seconds and thousandths: 3723004 ms reads 01:02:03.004; hours
// are not wrapped, and past 99 they take more digits.
QString MediaTime(long long nMs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", nMs / 3600000, nMs / 60000 % 60,
                  nMs / 1000 % 60, nMs % 1000);
    return QString::fromLatin1(text);
}

// Without a clock time only its source is shown; with one, the formatted time and then the source
// in brackets.
QString ClockText(const MarkerMoment& moment)
{
    if (!moment.clockTimeUs)
        return Q(moment.clockSource);
    return Q(CClockTime::Format(*moment.clockTimeUs) + " (" + moment.clockSource + ")");
}

// A note is measured a little narrower than it is drawn: lines the drawing
// breaks otherwise never take more room than planned.
int MeasuredWidth(int nWidth)
{
    // At 1000 dots wide a note is measured as 900; the result is never below 1.
    return std::max(1, nWidth * 9 / 10);
}

// How many characters of strNote from nFrom fit into nRoom at the width,
// broken after a space when there is one near the end; nHeight receives the
// height they take. nHint: about how many fitted before (0: not known).
qsizetype NoteFitting(const QFont& font, int nWidth, const QString& strNote, qsizetype nFrom, int nRoom,
                      qsizetype nHint, int& nHeight)
{
    nHeight = 0;
    const QFontMetricsF metrics(font);
    const int nMeasure = MeasuredWidth(nWidth);
    // No more characters than the lines there is room for hold, each of
    // them half as wide as a full stop.
    const double fNarrow = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('.')) / 2);
    // The most characters a line can hold, with two to spare: 1000 dots wide with a full stop 10
    // wide gives 1000/5 + 2 = 202.
    const qsizetype nPerLine = static_cast<qsizetype>(nWidth / fNarrow) + 2;
    // The lines the room holds, plus one so that a part line counts.
    const qsizetype nLines = nRoom / std::max(1, static_cast<int>(metrics.lineSpacing())) + 1;
    // The bound never passes the note's end, so a rest that fits whole is measured once.
    const qsizetype nBound = std::min(strNote.size() - nFrom, nLines * nPerLine);
    const auto height = [&](qsizetype n) { return ParagraphsHeight(font, nMeasure, strNote.mid(nFrom, n)); };
    qsizetype nTake = nBound;
    // No room: nothing is taken and nHeight stays 0.
    if (nRoom <= 0) {
        nTake = 0;
    } else if (height(nBound) > nRoom) {
        // Looked for near what the page before held, to a few characters:
        // the break goes back to a space all the same.
        qsizetype nFits = 0;
        qsizetype nTooMany = nBound;
        // A hint tries a window an eighth either side: with nHint 800, 900 is tried, then 700. A
        // hint of 8 or less, or one whose upper guess reaches the bound, is not used.
        if (nHint > 8 && nHint + nHint / 8 < nBound) {
            const qsizetype nMore = nHint + nHint / 8;
            const qsizetype nLess = nHint - nHint / 8;
            if (height(nMore) <= nRoom) {
                nFits = nMore;
            } else {
                nTooMany = nMore;
                if (height(nLess) <= nRoom)
                    nFits = nLess;
            }
        }
        // Halves the span between what fits and what is too many until it is within 16 characters;
        // the space search below moves back from there anyway.
        while (nTooMany - nFits > 16) {
            const qsizetype nMiddle = nFits + (nTooMany - nFits) / 2;
            (height(nMiddle) <= nRoom ? nFits : nTooMany) = nMiddle;
        }
        nTake = nFits;
    }
    // Only a cut before the note's end is moved: back to just after the last space within a line's
    // worth of characters, if there is one.
    if (nTake > 0 && nFrom + nTake < strNote.size()) {
        for (qsizetype i = nTake; i > 0 && i > nTake - nPerLine; --i)
            if (strNote[nFrom + i - 1].isSpace()) {
                nTake = i;
                break;
            }
        // A cut after a high surrogate would split a character, so that half is left for the next
        // page.
        if (nTake > 1 && strNote[nFrom + nTake - 1].isHighSurrogate())
            --nTake;
    }
    if (nTake > 0)
        nHeight = height(nTake);
    return nTake;
}

// A marker without a note prints "(none)", so its note always has text to plan.
QString NoteOf(const Marker& marker)
{
    return marker.note.empty() ? QStringLiteral("(none)") : Q(marker.note);
}

} // namespace

// The redacted copies' printer keeps a reference to content.redactedCopies, so that vector must
// outlive this report.
CReviewReport::CReviewReport(const ReviewReportContent& content, PictureSource pictures,
                             CRedactedCopyPrint::PictureSource redactedPictures)
    : m_content(content), m_pictures(std::move(pictures)),
      m_redactedCopies(content.redactedCopies, std::move(redactedPictures))
{
}

int CReviewReport::Paginate(const QSize& page, double dpi)
{
    // Millimetres to dots; every size but the margin is at least 1.
    m_nMargin = static_cast<int>(kMarginMm * dpi / kMmPerInch);
    m_nText = std::max(1, static_cast<int>(kTextMm * dpi / kMmPerInch));
    m_nLine = std::max(1, static_cast<int>(kLineMm * dpi / kMmPerInch));
    m_nTitle = std::max(1, static_cast<int>(kTitleMm * dpi / kMmPerInch));
    // The list of markers takes the cover below its facts, a row each (and
    // a row for its heading), down to the footer; further pages hold the
    // rest from the top.
    const int nListBottom = page.height() - m_nMargin - 2 * m_nLine;
    // The cover's list rows from the list's top down, one less for the heading row; none when the
    // cover has no room.
    m_nFirstRows =
        static_cast<std::size_t>(std::max(0, (nListBottom - CoverListTop(page.height())) / m_nLine - 1));
    // Rows on each further cover page from the margin down; at least one, so the count below never
    // divides by zero.
    m_nMoreRows = static_cast<std::size_t>(std::max(1, (nListBottom - m_nMargin) / m_nLine - 1));
    const std::size_t nMarkers = m_content.markers.size();
    m_nCoverPages = 1;
    // Further cover pages, rounded up. With 20 rows on the cover, 40 on each page after and 100
    // markers, the 80 left take 2 more pages, 3 in all.
    if (nMarkers > m_nFirstRows)
        m_nCoverPages += static_cast<int>((nMarkers - m_nFirstRows + m_nMoreRows - 1) / m_nMoreRows);
    m_arrPages.clear();
    for (int nCover = 0; nCover < m_nCoverPages; ++nCover) {
        Page cover;
        cover.nItem = static_cast<std::size_t>(nCover);
        m_arrPages.push_back(cover);
    }
    const int nWidth = page.width() - 2 * m_nMargin;
    // Every marker plans a picture place; a snapshot plans one only when it holds a picture.
    for (std::size_t i = 0; i < m_content.markers.size(); ++i)
        PlanItem(Page::Kind::marker, i, page, MarkerNoteY(m_content.markers[i], nWidth),
                 NoteOf(m_content.markers[i]), true);
    for (std::size_t i = 0; i < m_content.snapshots.size(); ++i)
        PlanItem(Page::Kind::snapshot, i, page, SnapshotNoteY(m_content.snapshots[i], nWidth),
                 m_content.snapshots[i].strNotes, !m_content.snapshots[i].picture.isNull());
    m_nPages = static_cast<int>(m_arrPages.size());
    // The redacted copies' pages follow the planned ones, laid out with the same sizes and text
    // bottom.
    m_nRedactedPages = m_redactedCopies.Paginate(
        page, {m_nMargin, m_nText, m_nLine, m_nTitle, BottomOfText(QRect(QPoint(0, 0), page))});
    m_nPages += m_nRedactedPages;
    PaginateDisclosures(page);
    m_nPages += static_cast<int>(m_arrDisclosurePageStarts.size());
    return m_nPages;
}

// The one text bottom used by markers, snapshots, notes and, through Paginate, the redacted
// copies.
int CReviewReport::BottomOfText(const QRect& page) const
{
    return page.height() - m_nMargin - 2 * m_nLine;
}

// Where a marker's note starts on its first page. It is measured as DrawMarker lays out the
// heading and lines, so the plan and the drawing agree; the file's current SHA-256, when known,
// changes the last line.
int CReviewReport::MarkerNoteY(const Marker& marker, int nWidth) const
{
    const auto current = m_content.currentSha256.find(marker.file);
    const std::string strNow = current == m_content.currentSha256.end() ? std::string() : current->second;
    const QFont font = MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr);
    int y = m_nMargin + 2 * m_nTitle + m_nLine / 2;
    for (const QString& line : MarkerLines(marker, strNow))
        y += ParagraphsHeight(font, nWidth, line) + m_nLine - m_nText;
    // "Note:" on a line of its own.
    return y + m_nLine / 2 + m_nLine;
}

int CReviewReport::SnapshotNoteY(const ReviewReportContent::Snapshot& snapshot, int nWidth) const
{
    const QFont font = MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr);
    return m_nMargin + 2 * m_nTitle + ParagraphsHeight(font, nWidth, snapshot.strHeading) + m_nLine;
}

void CReviewReport::PlanItem(Page::Kind kind, std::size_t nItem, const QSize& page, int nFirstY,
                             const QString& strNote, bool bPicture)
{
    const int nBottom = BottomOfText(QRect(QPoint(0, 0), page));
    const int nWidth = page.width() - 2 * m_nMargin;
    // A continued page's note starts below a heading of two title lines and half a line.
    const int nContinuedY = m_nMargin + 2 * m_nTitle + m_nLine / 2;
    // The picture's place is never smaller than two fifths of the page's
    // text area: what does not leave that much room moves it on.
    const int nPictureRoom = std::max(4 * m_nLine, (nBottom - m_nMargin) * 2 / 5);
    const QFont font = MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr);
    Page current;
    current.kind = kind;
    current.nItem = nItem;
    int y = nFirstY;
    qsizetype nAt = 0;
    qsizetype nLastTake = 0; // what a whole page of the note held
    for (;;) {
        // A line is kept to say that the note goes on.
        int nHeight = 0;
        qsizetype nTake = NoteFitting(font, nWidth, strNote, nAt, nBottom - y - m_nLine, nLastTake, nHeight);
        // Only on a continued page, where the note already starts at the top; on a first page an
        // empty fit just moves the note on to the next page.
        if (nTake == 0 && !current.bFirst && nAt < strNote.size()) {
            // Not even a line fits on a page of its own: drawn regardless,
            // so that the note always moves on.
            nTake = 1;
            nHeight = m_nLine;
        }
        // The hint is what a continued page held; a first page starts lower, so its count is no
        // guide.
        nLastTake = current.bFirst ? 0 : nTake;
        current.nNoteFrom = nAt;
        current.nNoteTo = nAt + nTake;
        current.nNoteY = y;
        current.nNoteEndY = y + nHeight;
        nAt += nTake;
        y += nHeight + m_nLine;
        // The note is done (at once when it is empty); the picture stays on this page only if
        // enough room is left below.
        if (nAt >= strNote.size()) {
            // With a 54-dot line and 3000 dots of text area, the picture needs 1200 dots left,
            // never less than four lines.
            if (bPicture && nBottom - y >= nPictureRoom)
                current.nPictureY = y;
            m_arrPages.push_back(current);
            // Otherwise the picture gets a page of its own, with no note and the picture at the
            // continued top.
            if (bPicture && current.nPictureY < 0) {
                Page picture = current;
                picture.bFirst = false;
                picture.nNoteFrom = picture.nNoteTo = nAt;
                picture.nNoteY = picture.nNoteEndY = nContinuedY;
                picture.nPictureY = nContinuedY;
                m_arrPages.push_back(picture);
            }
            return;
        }
        // More of the note remains: this page says it goes on, and the next starts at the
        // continued top.
        current.bNoteGoesOn = true;
        m_arrPages.push_back(current);
        current.bFirst = false;
        current.bNoteGoesOn = false;
        y = nContinuedY;
    }
}

// Page numbers count from 1, as the footer does; 0 when no page is planned for the marker, as
// before Paginate.
int CReviewReport::MarkerPage(std::size_t nMarker) const
{
    // The page of the marker's heading, as planned.
    for (std::size_t i = 0; i < m_arrPages.size(); ++i)
        if (m_arrPages[i].kind == Page::Kind::marker && m_arrPages[i].nItem == nMarker &&
            m_arrPages[i].bFirst)
            return static_cast<int>(i) + 1;
    return 0;
}

// The lines under a marker's heading, shared by the plan and the drawing: a single frame or a
// range, who marked it, and last how its file compares with the SHA-256 recorded.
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
    // strCurrentSha256 equal to kFileGone means the file is gone; an empty one comes from a file
    // not found in currentSha256.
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
    // Pages count from 1; a number outside the paginated count draws nothing.
    if (nPage < 1 || nPage > m_nPages)
        return;
    surface.Save();
    // Clipped to the page; the save and restore keep that clip from reaching later pages.
    surface.ClipRect(page);
    // Past the planned pages come the redacted copies' pages, then the disclosures. With 10
    // planned and 3 redacted, page 12 is redacted page 1 (from 0) and page 14 is disclosure page
    // 0.
    if (const std::size_t nPlanned = m_arrPages.size(); static_cast<std::size_t>(nPage) > nPlanned) {
        const std::size_t nAfter = static_cast<std::size_t>(nPage) - nPlanned - 1;
        const auto nRedacted = static_cast<std::size_t>(m_nRedactedPages);
        if (nAfter < nRedacted)
            m_redactedCopies.Draw(surface, nAfter);
        else
            DrawDisclosures(surface, page, nAfter - nRedacted);
    } else {
        const Page& plan = m_arrPages[static_cast<std::size_t>(nPage - 1)];
        switch (plan.kind) {
        case Page::Kind::cover:
            DrawCover(surface, page, static_cast<int>(plan.nItem));
            break;
        case Page::Kind::marker:
            DrawMarker(surface, page, plan);
            break;
        case Page::Kind::snapshot:
            DrawSnapshot(surface, page, plan);
            break;
        }
    }
    DrawFooter(surface, page, nPage);
    surface.Restore();
}

void CReviewReport::DrawNote(CDrawingSurface& surface, const QRect& page, const Page& plan,
                             const QString& strNote) const
{
    // Each paragraph where the plan measured it, free to run down to the
    // bottom of the text: the planned room is the larger.
    const QFont font = MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr);
    const int nWidth = page.width() - 2 * m_nMargin;
    const int nBottom = BottomOfText(page);
    surface.SetFont(font);
    int y = plan.nNoteY;
    // Only this page's part of the note, split at its new lines into paragraphs.
    const QString strPart = strNote.mid(plan.nNoteFrom, plan.nNoteTo - plan.nNoteFrom);
    for (const QString& strLine : strPart.split(QLatin1Char('\n'))) {
        // An empty part draws nothing; drawing stops once a paragraph would start at the bottom.
        if (plan.nNoteTo <= plan.nNoteFrom || y >= nBottom)
            break;
        surface.DrawTextWrapped(QRectF(m_nMargin, y, nWidth, nBottom - y), strLine, Qt::black);
        // Steps by the narrower measure NoteFitting planned with, while drawing at the full width.
        y += ParagraphsHeight(font, MeasuredWidth(nWidth), strLine);
    }
    if (plan.bNoteGoesOn)
        surface.DrawTextAt(m_nMargin, plan.nNoteEndY, QStringLiteral("(the note goes on on the next page)"),
                           CTextFont{QStringLiteral("Arial"), m_nText, 0, 700}, Qt::black);
}

void CReviewReport::DrawCover(CDrawingSurface& surface, const QRect& page, int nCoverPage) const
{
    const CTextFont title{QStringLiteral("Arial"), m_nTitle, 0, 700};
    const CTextFont text{QStringLiteral("Arial"), m_nText, 0, 400};
    // Cover pages after the first hold only the list from the margin: cover page 2 (from 0) starts
    // at m_nFirstRows + m_nMoreRows.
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
        m_content.redactedCopies.empty()
            ? QStringLiteral("Redacted copies: none recorded")
            : QStringLiteral("Redacted copies: %1, each on pages of its own after the snapshots")
                  .arg(m_content.redactedCopies.size()),
    };
    const QFont font = MakeFont(text, nullptr);
    // The facts keep above the list, however long a path or name is.
    const int nListTop = CoverListTop(page.height());
    // Each fact wraps but stops a line above the list; the step is the line height less the text
    // size.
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
    // x moves across the five parts; each cell's text is cut with an ellipsis one text size short
    // of its edge.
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
        // Each row, the heading included, steps one line, matching the row counts Paginate
        // planned.
        y += m_nLine;
    };
    row({QStringLiteral("Marker"), QStringLiteral("Camera"), QStringLiteral("Frame"),
         QStringLiteral("Clock time"), QStringLiteral("Page")},
        bold);
    const std::size_t nEnd = std::min(markers.size(), nFirst + nCount);
    for (std::size_t i = nFirst; i < nEnd; ++i) {
        const Marker& marker = markers[i];
        // A range over a single frame reads as that one frame.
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
    // Below the title and the nine facts, each given room for two lines.
    return std::min(m_nMargin + 2 * m_nTitle + 18 * m_nLine, nPageHeight / 2);
}

int CReviewReport::DrawPicture(CDrawingSurface& surface, const QRect& box, const QImage& image,
                               double fAspect) const
{
    return DrawFittedPicture(surface, box, image, fAspect);
}

void CReviewReport::DrawMarker(CDrawingSurface& surface, const QRect& page, const Page& plan) const
{
    const std::size_t nMarker = plan.nItem;
    const Marker& marker = m_content.markers[nMarker];
    const CTextFont heading{QStringLiteral("Arial"), m_nTitle, 0, 700};
    const CTextFont text{QStringLiteral("Arial"), m_nText, 0, 400};
    const int nWidth = page.width() - 2 * m_nMargin;
    const auto current = m_content.currentSha256.find(marker.file);
    const std::string strNow = current == m_content.currentSha256.end() ? std::string() : current->second;
    const MarkedFileState state = StateOfMarkedFile(marker, strNow);
    const QString strOf = QStringLiteral("Marker %1 of %2").arg(nMarker + 1).arg(m_content.markers.size());
    surface.SetFont(MakeFont(heading, nullptr));
    // A continued page says whether it carries more of the note or only the picture.
    if (!plan.bFirst) {
        surface.DrawTextWrapped(QRectF(m_nMargin, m_nMargin, nWidth, 2 * m_nTitle + m_nLine),
                                strOf + (plan.nNoteTo > plan.nNoteFrom ? QStringLiteral(", note continued")
                                                                       : QStringLiteral(", continued")),
                                Qt::black);
    } else {
        int y = m_nMargin;
        surface.DrawTextWrapped(QRectF(m_nMargin, y, nWidth, 2 * m_nTitle + m_nLine),
                                strOf + QStringLiteral(": ") + Q(marker.title), Qt::black);
        y += 2 * m_nTitle + m_nLine / 2;
        const QFont font = MakeFont(text, nullptr);
        for (const QString& line : MarkerLines(marker, strNow)) {
            const bool bWarning = line.startsWith(QString::fromLatin1(kFileChangedText));
            // These lines stop at half the page; the changed-file line is drawn in red.
            y = DrawParagraphs(surface, font, m_nMargin, y, nWidth, page.height() / 2, line,
                               bWarning ? kWarning : QColor(Qt::black)) +
                m_nLine - m_nText;
        }
        // "Note:" goes on the line above where the plan put the note.
        surface.DrawTextAt(m_nMargin, plan.nNoteY - m_nLine, QStringLiteral("Note:"),
                           CTextFont{QStringLiteral("Arial"), m_nText, 0, 700}, Qt::black);
    }
    // The note, as written: the part of it this page holds.
    DrawNote(surface, page, plan, NoteOf(marker));
    // No picture place on this page.
    if (plan.nPictureY < 0)
        return;

    // The marked frame (a range: its first and last), unless the file is
    // no longer the one marked.
    std::vector<MarkerMoment> moments{marker.start};
    if (marker.end)
        moments.push_back(*marker.end);
    const int y = plan.nPictureY;
    const int nGap = m_nLine;
    // A single moment takes the whole width; a range splits it in two with a line's gap between.
    const int nBoxWidth =
        (nWidth - nGap * (static_cast<int>(moments.size()) - 1)) / static_cast<int>(moments.size());
    // The pictures take the page from their place down to the text's bottom.
    const int nBoxHeight = BottomOfText(page) - y;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const int x = m_nMargin + static_cast<int>(i) * (nBoxWidth + nGap);
        std::string strWhy;
        std::unique_ptr<CFramePicture> pPicture;
        // A changed file is never decoded: the reason stands in for each picture.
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
        // The picture goes below its caption line, into what is left down to the text's bottom, at
        // least one dot high.
        DrawPicture(surface, QRect(x, y + m_nLine, nBoxWidth, std::max(1, nBoxHeight - m_nLine)),
                    ImageOf(*pPicture), PictureAspect(*pPicture));
    }
}

void CReviewReport::DrawSnapshot(CDrawingSurface& surface, const QRect& page, const Page& plan) const
{
    const std::size_t nSnapshot = plan.nItem;
    const ReviewReportContent::Snapshot& snapshot = m_content.snapshots[nSnapshot];
    const CTextFont heading{QStringLiteral("Arial"), m_nTitle, 0, 700};
    const int nWidth = page.width() - 2 * m_nMargin;
    const QString strOf =
        QStringLiteral("Snapshot %1 of %2").arg(nSnapshot + 1).arg(m_content.snapshots.size());
    if (!plan.bFirst) {
        surface.DrawTextAt(m_nMargin, m_nMargin,
                           strOf + (plan.nNoteTo > plan.nNoteFrom ? QStringLiteral(", notes continued")
                                                                  : QStringLiteral(", continued")),
                           heading, Qt::black);
    } else {
        surface.DrawTextAt(m_nMargin, m_nMargin, strOf, heading, Qt::black);
        const QFont font = MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr);
        // The snapshot's heading text stops at a third of the page.
        DrawParagraphs(surface, font, m_nMargin, m_nMargin + 2 * m_nTitle, nWidth, page.height() / 3,
                       snapshot.strHeading, Qt::black);
    }
    DrawNote(surface, page, plan, snapshot.strNotes);
    // Drawn only where the plan placed a picture and the snapshot holds one.
    if (plan.nPictureY >= 0 && !snapshot.picture.isNull())
        DrawPicture(surface, QRect(m_nMargin, plan.nPictureY, nWidth, BottomOfText(page) - plan.nPictureY),
                    snapshot.picture,
                    static_cast<double>(snapshot.picture.width()) / std::max(1, snapshot.picture.height()));
}

void CReviewReport::DrawFooter(CDrawingSurface& surface, const QRect& page, int nPage) const
{
    const CTextFont text{QStringLiteral("Arial"), m_nText, 0, 400};
    // The footer sits a line below the bottom margin's top edge, inside the margin, and counts all
    // pages, the redacted copies and disclosures included.
    surface.DrawTextAt(m_nMargin, page.height() - m_nMargin + m_nLine,
                       QStringLiteral("Review of %1 by %2 - page %3 of %4")
                           .arg(m_content.strPackage, m_content.strReviewer)
                           .arg(nPage)
                           .arg(m_nPages),
                       text, Qt::black);
}

void CReviewReport::PaginateDisclosures(const QSize& page)
{
    m_arrDisclosurePageStarts.clear();
    // No disclosure lines: no disclosure pages.
    if (m_content.disclosureLines.empty())
        return;
    // Each line's height as DrawParagraphs lays it out, wrapped to the width.
    const QFontMetricsF metrics(MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr));
    const int nWidth = std::max(1, page.width() - 2 * m_nMargin);
    const int nTop = m_nMargin + 2 * m_nTitle;
    const int nBottom = page.height() - m_nMargin;
    // y starts at the bottom so that the first line always opens a page.
    int y = nBottom;
    for (std::size_t i = 0; i < m_content.disclosureLines.size(); ++i) {
        const QString& strLine = m_content.disclosureLines[i];
        // At least one line spacing high, even for an empty line.
        const int nHeight = std::max(
            static_cast<int>(std::ceil(
                metrics
                    .boundingRect(QRectF(0, 0, nWidth, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, strLine)
                    .height())),
            static_cast<int>(metrics.lineSpacing()));
        // A line that does not fit starts a page; its index is kept as that page's first line.
        if (y + nHeight > nBottom) {
            m_arrDisclosurePageStarts.push_back(i);
            y = nTop;
        }
        y += nHeight + m_nLine - m_nText;
    }
}

void CReviewReport::DrawDisclosures(CDrawingSurface& surface, const QRect& page, std::size_t nPage) const
{
    if (nPage >= m_arrDisclosurePageStarts.size())
        return;
    const CTextFont heading{QStringLiteral("Arial"), m_nTitle, 0, 700};
    surface.DrawTextAt(m_nMargin, m_nMargin,
                       nPage == 0 ? QStringLiteral("Disclosures") : QStringLiteral("Disclosures (continued)"),
                       heading, Qt::black);
    const QFont font = MakeFont(CTextFont{QStringLiteral("Arial"), m_nText, 0, 400}, nullptr);
    // A page ends where the next one starts, the last one at the end of the lines.
    const std::size_t nEnd = nPage + 1 < m_arrDisclosurePageStarts.size()
                                 ? m_arrDisclosurePageStarts[nPage + 1]
                                 : m_content.disclosureLines.size();
    int y = m_nMargin + 2 * m_nTitle;
    for (std::size_t i = m_arrDisclosurePageStarts[nPage]; i < nEnd; ++i) {
        const QString& strLine = m_content.disclosureLines[i];
        // Lines starting "State: " are drawn in red unless the state is unchanged.
        const bool bWarn = strLine.startsWith(QStringLiteral("State: ")) &&
                           !strLine.startsWith(QStringLiteral("State: unchanged"));
        y = DrawParagraphs(surface, font, m_nMargin, y, page.width() - 2 * m_nMargin,
                           page.height() - m_nMargin, strLine, bWarn ? kWarning : Qt::black) +
            m_nLine - m_nText;
    }
}
