/*
 * Shows the files an UnlistedFiles scan left out of the video list in a two-column tree, and turns
 * a double click on a video into a PlayWanted request. SetFiles rebuilds the summary, the rows and
 * m_arrPaths together, so each row's stored number is its path's index. OnItemActivated reads that
 * number back, checks that the row is a video and that its resolved path stays under the resolved
 * package folder, and only then emits the stored path. Otherwise it appends a note to the summary.
 */
#include "player/CUnlistedFilesDlg.h"

#include "common/TerminalText.h"
#include "gui/PackageText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

namespace {

// The item keeps only an index, and the path's bytes stay in m_arrPaths, so a path that is not
// UTF-8 reaches PlayWanted unchanged.
constexpr int kPathRole = Qt::UserRole;      // the row's number in m_arrPaths
constexpr int kVideoRole = Qt::UserRole + 1; // whether a player opens it

// A name from the package as one line of plain text: line breaks, escapes,
// direction controls and bytes that are not UTF-8 are shown escaped.
QString ShownName(const std::string& strName)
{
    return QString::fromStdString(TerminalText(strName));
}

// The path below the package folder, or the whole path when it is not below it.
std::string RelativePath(const std::string& strPackageDir, const std::string& strPath)
{
    // Package "/p" and path "/p/cam1/a.mp4" give "cam1/a.mp4". The '/' check keeps "/p2/x" from
    // counting as below "/p". An empty package folder returns the whole path.
    if (!strPackageDir.empty() && strPath.size() > strPackageDir.size() &&
        strPath.compare(0, strPackageDir.size(), strPackageDir) == 0 && strPath[strPackageDir.size()] == '/')
        return strPath.substr(strPackageDir.size() + 1);
    return strPath;
}

// Whether the file, its links followed, is a file inside the package folder.
bool LiesInsidePackage(const std::string& strPackageDir, const std::string& strPath)
{
    // realpath with a null buffer allocates its result, which the unique_ptr frees. A missing file
    // or a broken link gives an empty string, and an empty string makes the answer false.
    const auto resolved = [](const std::string& strFrom) {
        const std::unique_ptr<char, decltype(&std::free)> pResolved(::realpath(strFrom.c_str(), nullptr),
                                                                    &std::free);
        return pResolved ? std::string(pResolved.get()) : std::string();
    };
    const std::string strPackage = resolved(strPackageDir);
    const std::string strTarget = resolved(strPath);
    if (strPackage.empty() || strTarget.empty())
        return false;
    // A package resolved to "/" holds every path. Otherwise the same prefix-and-separator test as
    // RelativePath is used, so the package folder itself is not inside.
    return strPackage == "/" ||
           (strTarget.size() > strPackage.size() &&
            strTarget.compare(0, strPackage.size(), strPackage) == 0 && strTarget[strPackage.size()] == '/');
}

} // namespace

CUnlistedFilesDlg::CUnlistedFilesDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Files Not in the List"));
    auto* pLayout = new QVBoxLayout(this);
    m_pSummary = new QLabel(this);
    m_pSummary->setObjectName(QStringLiteral("UnlistedSummary"));
    m_pSummary->setTextFormat(Qt::PlainText);
    m_pSummary->setWordWrap(true);
    pLayout->addWidget(m_pSummary);
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("UnlistedFiles"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAlternatingRowColors(true);
    m_pList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Why it is not in the list")});
    m_pList->header()->setStretchLastSection(true);
    m_pList->setTextElideMode(Qt::ElideMiddle);
    connect(m_pList, &QTreeWidget::itemActivated, this, &CUnlistedFilesDlg::OnItemActivated);
    pLayout->addWidget(m_pList, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    resize(640, 360);
}

// A count of 1 takes the singular; 3 gives "3 files of the package are not in the list".
QString CUnlistedFilesDlg::StateText(std::size_t nCount)
{
    return nCount == 1 ? QStringLiteral("1 file of the package is not in the list")
                       : QStringLiteral("%1 files of the package are not in the list").arg(nCount);
}

void CUnlistedFilesDlg::SetFiles(const std::string& strPackageDir, const UnlistedFiles& files)
{
    // Clearing the rows and m_arrPaths together keeps every stored row number valid.
    m_pList->clear();
    m_arrPaths.clear();
    m_strPackageDir = strPackageDir;
    QString strSummary =
        files.Empty() ? QStringLiteral("Every file of the package is in the list or known.")
                      : StateText(files.m_nCount) + QStringLiteral(". Double-click a video to play it.");
    // When Untold() is nonzero, the summary also gives how many entries m_arrFiles carries and how
    // many more were counted.
    if (files.Untold() != 0)
        strSummary += QStringLiteral(" The first %1 are shown; %2 more are not.")
                          .arg(files.m_arrFiles.size())
                          .arg(files.Untold());
    // The summary is kept so that an activation can restore it after a note about a refused file.
    m_strSummary = strSummary;
    m_pSummary->setText(strSummary);
    // Files that are not videos are drawn in the palette's disabled text colour in both columns.
    const QColor dimmed = palette().color(QPalette::Disabled, QPalette::Text);
    QList<QTreeWidgetItem*> arrItems;
    arrItems.reserve(static_cast<qsizetype>(files.m_arrFiles.size()));
    for (const UnlistedFile& file : files.m_arrFiles) {
        auto* pItem = new QTreeWidgetItem;
        pItem->setText(0, ShownName(RelativePath(strPackageDir, file.strPath)));
        pItem->setText(1, QString::fromLatin1(UnlistedFiles::ReasonText(file.reason)));
        pItem->setToolTip(0, PlainToolTip(ShownName(file.strPath)));
        // The index is taken before the push_back below, so it equals this path's position in
        // m_arrPaths.
        pItem->setData(0, kPathRole, static_cast<qulonglong>(m_arrPaths.size()));
        pItem->setData(0, kVideoRole, UnlistedFiles::IsVideo(file.reason));
        if (!UnlistedFiles::IsVideo(file.reason)) {
            pItem->setForeground(0, dimmed);
            pItem->setForeground(1, dimmed);
        }
        m_arrPaths.push_back(file.strPath);
        arrItems.push_back(pItem);
    }
    m_pList->addTopLevelItems(arrItems);
    m_pList->resizeColumnToContents(0);
    // The first column fits its names but is capped at three fifths of the dialog's width: at 640
    // px it is at most 384.
    m_pList->setColumnWidth(0, std::min(m_pList->columnWidth(0), width() * 3 / 5));
}

void CUnlistedFilesDlg::OnItemActivated(QTreeWidgetItem* pItem)
{
    if (pItem == nullptr)
        return;
    // A number outside m_arrPaths is ignored, as is a row not marked as a video.
    const auto nRow = static_cast<std::size_t>(pItem->data(0, kPathRole).toULongLong());
    // Only videos are played; a file no player reads stays where it is.
    if (nRow >= m_arrPaths.size() || !pItem->data(0, kVideoRole).toBool())
        return;
    // Nothing in a package makes the player open a file outside it.
    if (!LiesInsidePackage(m_strPackageDir, m_arrPaths[nRow])) {
        // The note follows the kept summary, and the next accepted activation replaces it with the
        // summary alone.
        m_pSummary->setText(m_strSummary + QStringLiteral("\n") + pItem->text(0) +
                            QStringLiteral(" leads out of the package (or is gone): not opened."));
        return;
    }
    m_pSummary->setText(m_strSummary);
    emit PlayWanted(m_arrPaths[nRow]);
}
