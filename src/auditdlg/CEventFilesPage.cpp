/*
 * Lays out and draws the report's list of an event's files. Paginate turns the checked files and
 * the unlisted entries into numbered items, counts each item's lines, and records which items each
 * page holds. PrintPage then draws a page's items using ItemLines, which gives a checked file's
 * block through LinesOf or the single line of an unlisted entry. Paginate must run before
 * PrintPage, because PrintPage only reads the page ranges, margins and line heights that Paginate
 * stores in members, in device dots.
 */
#include "auditdlg/CEventFilesPage.h"

#include "auditdlg/CAuditReport.h"
#include "auditdlg/CDrawingSurface.h"
#include "common/TerminalText.h"
#include "integrity/CPackageManifest.h"

#include <QDateTime>

namespace {

constexpr double kMmPerInch = 25.4;
// Text 2.5 mm high on lines 3.5 mm apart; the title as high as the first page's.
constexpr double kTextMm = 2.5;
constexpr double kLineMm = 3.5;
// Unlike the millimetre sizes, the title height is used in device units as it stands; the body
// starts three title heights below the top margin.
constexpr int kTitleHeight = 100;
constexpr int kLinesPerFile = 4; // name, size and state, hash, and a gap or the listed hash

QString FromStd(const std::string& text)
{
    // The byte count sizes the QString, so zero bytes inside the text are kept and do not end it.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString UtcText(std::int64_t ns)
{
    // Nanoseconds since the epoch are cut to whole milliseconds before conversion, so the
    // sub-millisecond part is dropped.
    return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000, Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" UTC");
}

} // namespace

const QString CEventFilesPage::kTitle = QStringLiteral("Files of this recording event");

int CEventFilesPage::Paginate(const QSize& page, double dpiX, double dpiY)
{
    // Millimetres become dots as mm * dpi / 25.4, truncated.
    m_nLeft = static_cast<int>(CAuditReport::kMarginMm * dpiX / kMmPerInch);
    m_nTop = static_cast<int>(CAuditReport::kMarginMm * dpiY / kMmPerInch);
    // At 300 dpi the text is 2.5 * 300 / 25.4 = 29 dots high and the line step 41 dots; the floor
    // of 1 keeps the division below from dividing by zero at tiny resolutions.
    m_nTextHeight = std::max(1, static_cast<int>(kTextMm * dpiY / kMmPerInch));
    m_nLineHeight = std::max(1, static_cast<int>(kLineMm * dpiY / kMmPerInch));
    const int firstLine = m_nTop + 3 * kTitleHeight;
    // This is the room between the first body line and a bottom margin as deep as the top one,
    // counted in whole lines, and it is never less than a file's fixed four lines.
    const int linesPerPage = std::max(kLinesPerFile, (page.height() - m_nTop - firstLine) / m_nLineHeight);
    m_pages.clear();
    const std::size_t count = ItemCount();
    // Files whole on a page, as many as their lines (a video's timeline
    // adds its own) leave room for; one at least.
    int used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int lines = ItemLineCount(i);
        // A new page starts for the first item, or when the item would overflow a page that
        // already holds something, so an item taller than a page gets a page to itself. With 10
        // lines a page and items of 4, 4 and 6 lines, the first two use 8 lines; 8 + 6 > 10, so
        // the third opens page two.
        if (m_pages.empty() || (used + lines > linesPerPage && used > 0)) {
            m_pages.emplace_back(i, i);
            used = 0;
        }
        // This moves the page's end to one past this item, keeping the range half-open.
        m_pages.back().second = i + 1;
        used += lines;
    }
    // With no items, one empty range remains, which PrintPage shows as the page saying no files
    // are known.
    if (m_pages.empty())
        m_pages.emplace_back(0, 0);
    return static_cast<int>(m_pages.size());
}

std::vector<QString> CEventFilesPage::LinesOf(const FileCheck& check, std::size_t number) const
{
    // The name relative to the package is used when one was recorded; otherwise the whole path.
    const QString name = FromStd(check.relativePath.empty() ? check.path : check.relativePath);
    std::vector<QString> lines;
    lines.push_back(QStringLiteral("%1. %2 (%3)")
                        .arg(number)
                        .arg(name, QString::fromLatin1(EventFileKindName(check.kind))));
    const QString verdict = FromStd(VerificationText(check, m_files.manifestName));
    // Size and time appear only when the file's identity was read; otherwise the line is the
    // verdict alone.
    lines.push_back(check.hasIdentity ? QStringLiteral("Size: %1 bytes    Modified: %2    %3")
                                            .arg(check.identity.size)
                                            .arg(UtcText(check.identity.modifiedNs), verdict)
                                      : verdict);
    lines.push_back(QStringLiteral("SHA-256: ") + (check.hash.outcome == HashOutcome::hashed
                                                       ? FromStd(check.hash.sha256)
                                                       : QStringLiteral("none")));
    // Only a mismatch fills the fourth line. Otherwise ItemLineCount still counts four, so the
    // line stays blank as a gap.
    if (check.verification == Verification::differs)
        lines.push_back(QStringLiteral("Listed SHA-256: ") + FromStd(check.expected));
    // The timeline's lines follow the block, and TimelineLineCount counts the same entries, so
    // ItemLineCount matches what is drawn.
    const auto timeline = m_files.timelines.find(check.path);
    if (timeline != m_files.timelines.end())
        for (const std::string& line : timeline->second)
            lines.push_back(FromStd(line));
    return lines;
}

int CEventFilesPage::TimelineLineCount(const FileCheck& check) const
{
    const auto timeline = m_files.timelines.find(check.path);
    return timeline == m_files.timelines.end() ? 0 : static_cast<int>(timeline->second.size());
}

std::size_t CEventFilesPage::ItemCount() const
{
    const UnlistedFiles& unlisted = m_files.unlisted;
    if (unlisted.Empty())
        return m_files.files.size();
    // With 3 checked files, 2 kept unlisted files and some untold, this gives 3 + 1 + 2 + 1 = 7
    // items; with nothing unlisted it gives just the 3.
    return m_files.files.size() + 1 + unlisted.m_arrFiles.size() + (unlisted.Untold() != 0 ? 1 : 0);
}

int CEventFilesPage::ItemLineCount(std::size_t nItem) const
{
    if (nItem < m_files.files.size())
        return kLinesPerFile + TimelineLineCount(m_files.files[nItem]);
    return 1; // the heading of the files not in the list, or one of them
}

std::vector<QString> CEventFilesPage::ItemLines(std::size_t nItem) const
{
    if (nItem < m_files.files.size())
        return LinesOf(m_files.files[nItem], nItem + 1);
    const UnlistedFiles& unlisted = m_files.unlisted;
    const std::size_t nHeading = m_files.files.size();
    if (nItem == nHeading)
        return {QStringLiteral("Not in the list of videos: %1 %2 of this event's folders")
                    .arg(unlisted.m_nCount)
                    .arg(unlisted.m_nCount == 1 ? QStringLiteral("file") : QStringLiteral("files"))};
    // This is the index among the kept unlisted files; one past them is the closing "and N more"
    // item.
    const std::size_t nFile = nItem - nHeading - 1;
    if (nFile >= unlisted.m_arrFiles.size())
        return {QStringLiteral("and %1 more").arg(unlisted.Untold())};
    const UnlistedFile& file = unlisted.m_arrFiles[nFile];
    const std::string relative =
        m_files.packageDir.empty() ? std::string() : PackageRelativePath(m_files.packageDir, file.strPath);
    // Names from the package are shown escaped: a line break or a
    // direction control in one cannot forge or turn a line of the page.
    return {FromStd(TerminalText(relative.empty() ? file.strPath : relative)) + QStringLiteral(" (") +
            QString::fromLatin1(UnlistedFiles::ReasonText(file.reason)) + QStringLiteral(")")};
}

void CEventFilesPage::PrintPage(CDrawingSurface& surface, const QRect& page, int nPage) const
{
    // Pages outside 1..count draw nothing, including any page asked for before Paginate.
    if (nPage < 1 || nPage > static_cast<int>(m_pages.size()))
        return;
    const CTextFont title{QStringLiteral("Arial"), kTitleHeight, 40, 700};
    const CTextFont text{QStringLiteral("Arial"), m_nTextHeight, 0, 400};
    surface.Save();
    // The clip limits only left and right, to the width between the side margins, and leaves the
    // full page height.
    surface.ClipRect(QRect(m_nLeft, 0, page.width() - 2 * m_nLeft, page.height()));
    surface.DrawTextAt(m_nLeft, m_nTop, kTitle, title, Qt::black);
    int y = m_nTop + 3 * kTitleHeight;
    const auto [first, end] = m_pages[static_cast<std::size_t>(nPage - 1)];
    // An empty range occurs only on the lone page Paginate makes when there are no items.
    if (first == end)
        surface.DrawTextAt(m_nLeft, y, QStringLiteral("No files are known for this recording event."), text,
                           Qt::black);
    for (std::size_t i = first; i < end; ++i) {
        const bool checked = i < m_files.files.size();
        const QColor colour = checked && m_files.files[i].verification == Verification::differs
                                  ? QColor(200, 0, 0)
                                  : QColor(Qt::black);
        const std::vector<QString> lines = ItemLines(i);
        // A file not in the list is set in below the heading, as a checked
        // file's lines are below its name.
        const int indent = !checked && i != m_files.files.size() ? 2 * m_nTextHeight : 0;
        for (std::size_t l = 0; l < lines.size(); ++l)
            surface.DrawTextAt(m_nLeft + indent + (l == 0 ? 0 : 2 * m_nTextHeight),
                               y + static_cast<int>(l) * m_nLineHeight, lines[l], text,
                               l == 0 ? QColor(Qt::black) : colour);
        // This advances by the counted lines, not lines.size(), so a file without a listed-hash
        // line keeps its blank gap and pages match Paginate's layout.
        y += ItemLineCount(i) * m_nLineHeight;
    }
    surface.Restore();
}
