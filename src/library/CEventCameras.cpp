/*
 * Turns an event's folders into cameras in two steps. FoldersOf copies each non-empty directory's
 * name and the full paths of its videos, and reads no file. Read then asks one CRecordingClock for
 * each folder's recording start, taken from its first video, and builds the chain of files from
 * that video on.
 */
#include "library/CEventCameras.h"

#include "library/CRecordingClock.h"
#include "library/ParentFolder.h"

std::vector<CEventCameras::Folder> CEventCameras::FoldersOf(const ParentFolder& event)
{
    std::vector<Folder> arrFolders;
    for (int i = 0; i < event.m_arrDirectories.GetSize(); ++i) {
        const CVideoDirectory& directory = *event.m_arrDirectories[i];
        if (directory.m_arrFiles.GetSize() == 0)
            continue;
        Folder folder{directory.m_strName, {}};
        for (int j = 0; j < directory.m_arrFiles.GetSize(); ++j)
            folder.arrVideos.push_back(directory.m_arrFiles[j]->GetFullPath());
        arrFolders.push_back(std::move(folder));
    }
    return arrFolders;
}

std::vector<CEventCameras::Camera> CEventCameras::Read(const std::vector<Folder>& arrFolders)
{
    const CRecordingClock clock;
    std::vector<Camera> arrCameras;
    for (const Folder& folder : arrFolders) {
        if (folder.arrVideos.empty())
            continue;
        const std::string& strFirst = folder.arrVideos.front();
        const RecordingStart start = clock.StartOf(strFirst, folder.arrVideos);
        // The start is kept only when the clock is known, cut from microseconds to milliseconds by
        // integer division (1,234,567 µs gives 1234 ms); the description is kept either way.
        arrCameras.push_back({folder.strName, strFirst,
                              start.HasClock() ? std::optional(start.nStartUs / 1000) : std::nullopt,
                              CRecordingChain::Of(strFirst, folder.arrVideos), start.Describe()});
    }
    return arrCameras;
}
