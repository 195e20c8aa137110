#include "app/CQVVPlayerDoc.h"

#include "app/CQVVApp.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"
#include "player/CMainFrame.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

#include <filesystem>

namespace {

const QString kNoSelection = QStringLiteral("No Selection Made.");
const char* const kPackageExtension = ".qvplayer";

} // namespace

CQVVPlayerDoc::CQVVPlayerDoc() = default;

CQVVPlayerDoc::~CQVVPlayerDoc() = default;

bool CQVVPlayerDoc::OnNewDocument()
{
    SetTitle(kNoSelection);
    SetTimeText(QString(28, QLatin1Char(' ')));
    SetStateText(QStringLiteral("Ready"));
    return true;
}

void CQVVPlayerDoc::SetTitle(const QString& strTitle)
{
    m_strTitle = strTitle;
    emit TitleChanged(m_strTitle);
}

void CQVVPlayerDoc::UpdateAllViews(int nHint)
{
    if (m_pView != nullptr)
        m_pView->OnUpdate(nHint);
}

void CQVVPlayerDoc::OpenVideo(const CVideoFile* pFile)
{
    if (pFile == nullptr) {
        OnFileOpen();
        return;
    }
    m_strVideoPath = pFile->GetFullPath();
    UpdateAllViews(HINT_LOAD_VIDEO);
    const CVideoDirectory* pDirectory = pFile->m_pParent;
    if (pDirectory != nullptr && pDirectory->m_pParent != nullptr)
        SetTitle(EventDisplayName(pDirectory->m_pParent->GetName()));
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
    QWidget* pOwner = MainFrame();
    std::unique_ptr<QFileDialog> pDialog(MakeOpenDialog(pOwner));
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
    if (path.extension() == kPackageExtension) {
        // The package's folder becomes the base folder; the title and the
        // video path stay as they are until a video is chosen.
        if (CQVVApp* pApp = QVVApp())
            pApp->OpenPackageFolder(path.parent_path().string());
        if (CMainFrame* pFrame = MainFrame())
            QCoreApplication::postEvent(pFrame, new CAppEvent(WM_REFRESH_LIBRARY));
        return;
    }
    OpenMediaFile(strPath);
}

void CQVVPlayerDoc::OpenMediaFile(const std::string& strPath)
{
    m_strVideoPath = strPath;
    UpdateAllViews(HINT_LOAD_VIDEO);
    SetTitleFromPath(m_strVideoPath);
}

void CQVVPlayerDoc::SetTitleFromPath(const std::string& strPath)
{
    if (strPath.empty())
        SetTitle(kNoSelection);
    else
        SetTitle(IsolatedText(std::filesystem::path(strPath).stem().string()));
}

void SetTimeText(const QString& strText)
{
    if (CMainFrame* pFrame = MainFrame())
        pFrame->SetPaneText(ID_STATUSBAR_PANE_TIME, strText);
}

void SetStateText(const QString& strText)
{
    if (CMainFrame* pFrame = MainFrame())
        pFrame->SetPaneText(ID_STATUSBAR_PANE_STATE, strText);
}
