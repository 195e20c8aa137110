#include "library/CEventScanner.h"

#include "library/CPath.h"
#include "library/VideoLibrary.h"

namespace {

constexpr const char* kAuditLogPattern = "*.qvva";
constexpr const char* kAnyName = "*.*";

} // namespace

CEventScanner::CEventScanner(const std::string& baseFolder) : m_baseFolder(baseFolder), m_metadata(m_files)
{
    m_files.SetBoundary(m_baseFolder);
}

std::vector<std::string> CEventScanner::ListVideos(const std::string& folder)
{
    std::vector<std::string> videos;
    m_files.FindFilesForPatterns(folder, kVideoPatterns, CJFile::kMaskAll, videos);
    return videos;
}

std::unique_ptr<CVideoDirectory> CEventScanner::MakeDirectory(std::string path,
                                                              std::vector<std::string> videos,
                                                              const std::string& metadataFolder)
{
    auto directory = std::make_unique<CVideoDirectory>(std::move(path));
    directory->m_arrFiles.Reserve(static_cast<int>(videos.size()));
    for (std::string& video : videos) {
        auto file = std::make_unique<CVideoFile>(std::move(video));
        file->LoadMetadata(metadataFolder, m_metadata);
        directory->AddFile(std::move(file));
    }
    return directory;
}

CEventScanner::Event CEventScanner::Scan(const std::string& eventFolder)
{
    const std::size_t nUnreadableBefore = m_files.GetUnreadableFolders().size();
    Event result;
    auto event = std::make_unique<ParentFolder>();
    std::vector<std::string> videos = ListVideos(eventFolder);
    if (!videos.empty()) {
        // A flat event: its sub-folders are not searched for videos.
        event->AddDirectory(MakeDirectory(m_baseFolder, std::move(videos), eventFolder));
    } else {
        std::vector<std::string> cameraFolders;
        m_files.FindFiles(CPath::Join(eventFolder, kAnyName), CJFile::kAttrDirectory, true, cameraFolders);
        for (const std::string& cameraFolder : cameraFolders)
            event->AddDirectory(MakeDirectory(cameraFolder, ListVideos(cameraFolder), cameraFolder));
    }
    if (event->m_arrDirectories.GetSize() != 0) {
        std::vector<std::string> auditLogs;
        m_files.FindFiles(CPath::Join(eventFolder, kAuditLogPattern), CJFile::kMaskAll, true, auditLogs);
        if (!auditLogs.empty())
            event->m_auditLogFile.Load(auditLogs.front());
        result.folder = std::move(event);
    }
    const std::vector<UnreadableFolder>& unreadable = m_files.GetUnreadableFolders();
    result.unreadable.assign(unreadable.begin() + static_cast<std::ptrdiff_t>(nUnreadableBefore),
                             unreadable.end());
    return result;
}
