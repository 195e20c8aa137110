/*
 * Builds the list afresh on each call: the test folders first, then, when the application object
 * exists, its base folder if one is set and the parent folder of the document's video path if a
 * video is open.
 */
#include "app/EvidenceFolders.h"

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"

#include <filesystem>

namespace {

QStringList& TestFolders()
{
    static QStringList s_arrFolders;
    return s_arrFolders;
}

} // namespace

QStringList EvidenceFolders()
{
    // A copy, so appending the run's folders never changes the test list.
    QStringList arrFolders = TestFolders();
    const CQVVApp* pApp = QVVApp();
    if (pApp == nullptr)
        return arrFolders;
    if (!pApp->m_strBaseFolder.empty())
        arrFolders << QString::fromStdString(pApp->m_strBaseFolder);
    if (const CQVVPlayerDoc* pDocument = pApp->GetDocument()) {
        const std::string strVideo = pDocument->GetVideoPath();
        if (!strVideo.empty())
            arrFolders << QString::fromStdString(std::filesystem::path(strVideo).parent_path().string());
    }
    return arrFolders;
}

void SetEvidenceFoldersForTest(const QStringList& arrFolders)
{
    TestFolders() = arrFolders;
}
