/*
 * Holds the one play item and the title, and turns each choice into signals. OpenVideo, PlayItem
 * and OpenMediaFile each store the item, emit LoadRequested through UpdateAllViews, then set the
 * title, so the view gets the item before TitleChanged fires. File Open and dropped paths both end
 * in OpenChosenPath, which sends a package file's folder out as PackageFolderChosen and plays
 * anything else.
 */
#include "app/CQVVPlayerDoc.h"

#include "gui/PackageText.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"

#include <QDir>
#include <QFileDialog>

#include <filesystem>
#include <memory>

namespace {

const QString kNoSelection = QStringLiteral("No Selection Made.");
const char* const kPackageExtension = ".qvplayer";

} // namespace

CQVVPlayerDoc::CQVVPlayerDoc() = default;

CQVVPlayerDoc::~CQVVPlayerDoc() = default;

bool CQVVPlayerDoc::OnNewDocument()
{
    SetTitle(kNoSelection);
    emit TimeTextChanged(QString(28, QLatin1Char(' ')));
    emit StateTextChanged(QStringLiteral("Ready"));
    return true;
}

void CQVVPlayerDoc::SetTitle(const QString& strTitle)
{
    m_strTitle = strTitle;
    emit TitleChanged(m_strTitle);
}

void CQVVPlayerDoc::UpdateAllViews()
{
    emit LoadRequested(m_item);
}

void CQVVPlayerDoc::OpenVideo(const CVideoFile* pFile)
{
    if (pFile == nullptr) {
        OnFileOpen();
        return;
    }
    m_item = CPlayItem::FromVideo(*pFile);
    UpdateAllViews();
    SetTitleFromVideo(*pFile);
}

void CQVVPlayerDoc::SetTitleFromVideo(const CVideoFile& video)
{
    // The title is the name of the video directory's parent. When either parent link is null, the
    // title keeps whatever it said before.
    const CVideoDirectory* pDirectory = video.m_pParent;
    if (pDirectory != nullptr && pDirectory->m_pParent != nullptr)
        SetTitle(EventDisplayName(pDirectory->m_pParent->GetName()));
}

void CQVVPlayerDoc::PlayItem(const CPlayItem& item, const CVideoFile* pVideo)
{
    m_item = item;
    UpdateAllViews();
    if (pVideo != nullptr)
        SetTitleFromVideo(*pVideo);
    else
        SetTitleFromPath(m_item.strPath);
}

QFileDialog* CQVVPlayerDoc::MakeOpenDialog(QWidget* pOwner)
{
    auto* pDialog = new QFileDialog(pOwner, QStringLiteral("Media Files"), QDir::homePath());
    pDialog->setFileMode(QFileDialog::ExistingFile);
    pDialog->setAcceptMode(QFileDialog::AcceptOpen);
    pDialog->setDefaultSuffix(QStringLiteral("qvplayer"));
    // The MPEG entry's "*mpeg" has no dot: it also lists names that merely
    // end in those letters.
    pDialog->setNameFilters({QStringLiteral("QV Player (*.qvplayer)"), QStringLiteral("TS Files (*.ts)"),
                             QStringLiteral("MPEG Files (*.mpg *mpeg *.mp4)"),
                             QStringLiteral("Flash Files (*.flv)")});
    return pDialog;
}

void CQVVPlayerDoc::OnFileOpen()
{
    // The unique_ptr deletes the dialog on every return, whether or not a file was accepted.
    std::unique_ptr<QFileDialog> pDialog(MakeOpenDialog(m_pDialogOwner));
    if (pDialog->exec() != QDialog::Accepted)
        return;
    const QStringList arrChosen = pDialog->selectedFiles();
    if (arrChosen.isEmpty())
        return;
    OpenChosenPath(arrChosen.first().toStdString());
}

void CQVVPlayerDoc::OpenChosenPath(const std::string& strPath)
{
    const std::filesystem::path path(strPath);
    // The comparison is case-sensitive. For "/a/b/case.qvplayer" the signal carries "/a/b", while
    // "case.QVPLAYER" is played as media.
    if (path.extension() == kPackageExtension) {
        // The package's folder becomes the base folder; the title and the
        // video stay as they are until a video is chosen.
        emit PackageFolderChosen(path.parent_path().string());
        return;
    }
    OpenMediaFile(strPath);
}

void CQVVPlayerDoc::OpenDroppedPath(const std::string& strPath)
{
    std::error_code error;
    // With the error_code overload, a failing check yields false instead of throwing, so the path
    // falls through to OpenChosenPath.
    if (std::filesystem::is_directory(strPath, error)) {
        emit PackageFolderChosen(strPath);
        return;
    }
    OpenChosenPath(strPath);
}

void CQVVPlayerDoc::OpenMediaFile(const std::string& strPath)
{
    m_item = CPlayItem::FromFile(strPath);
    UpdateAllViews();
    SetTitleFromPath(m_item.strPath);
}

void CQVVPlayerDoc::SetTitleFromPath(const std::string& strPath)
{
    // "/x/cam1.ts" gives "cam1", passed through IsolatedText. An empty path gives "No Selection
    // Made.".
    if (strPath.empty())
        SetTitle(kNoSelection);
    else
        SetTitle(IsolatedText(std::filesystem::path(strPath).stem().string()));
}

void CQVVPlayerDoc::CloseVideo()
{
    // Only TitleChanged goes out here. No LoadRequested is emitted, so the view is not told that
    // the item was cleared.
    m_item = {};
    SetTitle(kNoSelection);
}
