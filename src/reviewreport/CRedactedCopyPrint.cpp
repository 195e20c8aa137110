/*
 * Lays out and draws the printed pages of the redacted copies. Paginate must run first: it records
 * the sizes and cuts each copy's items (its facts, then the frame, then the contents lines) into
 * sheets, each item at a y position. Draw then draws one sheet: its heading and the items at those
 * places. The frame is asked of the PictureSource only while its sheet is drawn, and region
 * numbers are laid over the drawn picture. The copies are held by reference and must outlive this
 * object.
 */
#include "reviewreport/CRedactedCopyPrint.h"

#include "auditdlg/CDrawingSurface.h"
#include "reviewreport/ReportDrawing.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

const QColor kWarning(200, 0, 0);

CTextFont TextFace(int nSize, bool bBold = false)
{
    return CTextFont{QStringLiteral("Arial"), nSize, 0, bBold ? 700 : 400};
}

} // namespace

CRedactedCopyPrint::CRedactedCopyPrint(const std::vector<RedactedCopyPage>& copies, PictureSource pictures)
    : m_copies(copies), m_pictures(std::move(pictures))
{
}

// Maps an item number to its line: below the facts' count a fact, equal to it the picture (null),
// above it a line of the contents. With 3 facts, item 3 is the picture and item 4 is contents[0].
const RedactedCopyPage::Line* CRedactedCopyPrint::LineOf(const RedactedCopyPage& copy,
                                                         std::size_t nItem) const
{
    if (nItem < copy.facts.size())
        return &copy.facts[nItem];
    if (nItem == copy.facts.size())
        return nullptr; // the picture
    return &copy.contents[nItem - copy.facts.size() - 1];
}

int CRedactedCopyPrint::Paginate(const QSize& page, const Sizes& sizes)
{
    m_sizes = sizes;
    m_arrSheets.clear();
    m_nWidth = std::max(1, page.width() - 2 * sizes.nMargin);
    const int nTop = sizes.nMargin + 2 * sizes.nTitle + sizes.nLine / 2;
    const int nGap = sizes.nLine - sizes.nText;
    // The frame's place: a caption and the picture, two fifths of the text
    // area.
    m_nPictureHeight = std::max(2 * sizes.nLine, (sizes.nBottom - sizes.nMargin) * 2 / 5);
    const QFont text = MakeFont(TextFace(sizes.nText), nullptr);
    const QFont bold = MakeFont(TextFace(sizes.nText, true), nullptr);
    for (std::size_t nCopy = 0; nCopy < m_copies.size(); ++nCopy) {
        const RedactedCopyPage& copy = m_copies[nCopy];
        // Each copy opens a sheet of its own, marked as its first, before any of its items is
        // placed.
        const std::size_t nItems = copy.facts.size() + 1 + copy.contents.size();
        m_arrSheets.push_back({nCopy, true, {}});
        int y = nTop;
        for (std::size_t nItem = 0; nItem < nItems; ++nItem) {
            const RedactedCopyPage::Line* pLine = LineOf(copy, nItem);
            // The picture takes its fixed height plus a line for its caption; a heading takes its
            // wrapped height plus half a line of room above it.
            const int nHeight =
                pLine == nullptr ? m_nPictureHeight + sizes.nLine
                                 : ParagraphsHeight(pLine->bHeading ? bold : text, m_nWidth, pLine->strText) +
                                       (pLine->bHeading ? sizes.nLine / 2 : 0);
            // What does not fit goes on to the next page; a line taller than
            // a page is cut at its bottom.
            if (y + nHeight > sizes.nBottom && !m_arrSheets.back().arrPlaced.empty()) {
                // The new sheet belongs to the same copy and is not its first, so its heading says
                // "continued".
                m_arrSheets.push_back({nCopy, false, {}});
                y = nTop;
            }
            if (pLine != nullptr && pLine->bHeading)
                y += sizes.nLine / 2;
            m_arrSheets.back().arrPlaced.push_back({nItem, y});
            // The heading's half line was added before placing, so it is taken off here; the net
            // step is the height, the half line and the gap.
            y += nHeight + nGap - (pLine != nullptr && pLine->bHeading ? sizes.nLine / 2 : 0);
        }
    }
    return static_cast<int>(m_arrSheets.size());
}

void CRedactedCopyPrint::Draw(CDrawingSurface& surface, std::size_t nPage) const
{
    if (nPage >= m_arrSheets.size())
        return;
    const Sheet& sheet = m_arrSheets[nPage];
    const RedactedCopyPage& copy = m_copies[sheet.nCopy];
    const int nMargin = m_sizes.nMargin;
    surface.SetFont(MakeFont(TextFace(m_sizes.nTitle, true), nullptr));
    // Copies are numbered from 1: the first of three reads "Redacted copy 1 of 3: " and then its
    // name.
    const QString strHeading =
        QStringLiteral("Redacted copy %1 of %2: ").arg(sheet.nCopy + 1).arg(m_copies.size()) + copy.strName +
        (sheet.bFirst ? QString() : QStringLiteral(", continued"));
    // The heading keeps to its two lines, however long the name.
    surface.DrawTextWrapped(QRectF(nMargin, nMargin, m_nWidth, 2 * m_sizes.nTitle + m_sizes.nLine / 2),
                            strHeading, Qt::black);
    const QFont text = MakeFont(TextFace(m_sizes.nText), nullptr);
    const QFont bold = MakeFont(TextFace(m_sizes.nText, true), nullptr);
    for (const Placed& placed : sheet.arrPlaced) {
        const RedactedCopyPage::Line* pLine = LineOf(copy, placed.nItem);
        if (pLine == nullptr) {
            DrawFrame(surface, copy, QRect(nMargin, placed.y, m_nWidth, m_nPictureHeight + m_sizes.nLine));
            continue;
        }
        DrawParagraphs(surface, pLine->bHeading ? bold : text, nMargin, placed.y, m_nWidth, m_sizes.nBottom,
                       pLine->strText, pLine->bWarning ? kWarning : QColor(Qt::black));
    }
}

void CRedactedCopyPrint::DrawFrame(CDrawingSurface& surface, const RedactedCopyPage& copy,
                                   const QRect& box) const
{
    const CTextFont text = TextFace(m_sizes.nText);
    std::string strWhy;
    // With no PictureSource the reason stays empty; otherwise strWhy holds what is shown in place
    // of the picture.
    std::unique_ptr<CFramePicture> pPicture = m_pictures ? m_pictures(copy, strWhy) : nullptr;
    if (!pPicture) {
        surface.SetFont(MakeFont(text, nullptr));
        surface.DrawTextWrapped(QRectF(box.left(), box.top(), box.width(), 3 * m_sizes.nLine),
                                QStringLiteral("No frame of the source is shown: ") +
                                    QString::fromUtf8(strWhy.data(), static_cast<qsizetype>(strWhy.size())),
                                kWarning);
        return;
    }
    // A copy without a frame counts no regions; the caption says "region" for exactly one.
    const int nRegions = copy.frame ? copy.frame->nRegions : 0;
    surface.DrawTextAt(
        box.left(), box.top(),
        QStringLiteral(
            "Frame %1 of the source, decoded from it, with %2 %3 drawn as in the copy, numbered as below:")
            .arg(pPicture->nFrame + 1)
            .arg(nRegions)
            .arg(nRegions == 1 ? QStringLiteral("region") : QStringLiteral("regions")),
        text, Qt::black);
    const QRect target =
        FittedPicture(QRect(box.left(), box.top() + m_sizes.nLine, box.width(), box.height() - m_sizes.nLine),
                      PictureAspect(*pPicture));
    surface.DrawImage(target, ImageOf(*pPicture));
    DrawRegionNumbers(surface, copy, target, pPicture->nWidth, pPicture->nHeight);
}

void CRedactedCopyPrint::DrawRegionNumbers(CDrawingSurface& surface, const RedactedCopyPage& copy,
                                           const QRect& target, int nWidth, int nHeight) const
{
    // Each region's number from the list at its box's top-left corner, just
    // above the box where there is room, over the page rather than in the
    // picture: the picture stays as the copy holds it.
    const CTextFont face = TextFace(m_sizes.nText, true);
    const QFontMetricsF metrics(MakeFont(face, nullptr));
    // Scales from picture pixels to drawn dots, a width or height of 0 taken as 1. For a
    // 1920-pixel picture drawn 960 dots wide, x 400 lands 200 dots from its left.
    const double fScaleX = static_cast<double>(target.width()) / std::max(1, nWidth);
    const double fScaleY = static_cast<double>(target.height()) / std::max(1, nHeight);
    const int nPad = std::max(1, m_sizes.nText / 6);
    const int nTagHeight = static_cast<int>(metrics.height()) + 2 * nPad;
    surface.Save();
    // Clipped to the picture, so a tag near its edge is cut there rather than drawn beyond it.
    surface.ClipRect(target);
    for (const RedactedCopyPage::DrawnRegion& drawn : copy.arrRegions) {
        // A region without a box at the copy's frame gets no number; with no frame, frame -1 is
        // asked for.
        const std::optional<RedactionBox> box = drawn.region.BoxAt(copy.frame ? copy.frame->nFrame : -1);
        if (!box)
            continue;
        const QString strNumber = QString::number(drawn.nNumber);
        const int nTagWidth = static_cast<int>(metrics.horizontalAdvance(strNumber)) + 2 * nPad;
        const int x = target.left() + static_cast<int>(std::max(0, box->x) * fScaleX);
        // The tag sits its own height above the box's top, but never above the picture's top: a
        // box at y 0 has its tag inside the picture.
        const int y = std::max(target.top(),
                               target.top() + static_cast<int>(std::max(0, box->y) * fScaleY) - nTagHeight);
        surface.DrawBox(QRect(x, y, nTagWidth, nTagHeight), Qt::black, Qt::white);
        surface.DrawTextAt(x + nPad, y + nPad, strNumber, face, Qt::black);
    }
    surface.Restore();
}
