#include "library/VideoLibrary.h"

#include "library/CJFile.h"
#include "library/CMetadataReader.h"
#include "library/CPath.h"

#include <array>
#include <vector>

namespace {

constexpr const char* kAuditLogPattern = "*.qvva";
constexpr const char* kAnyName = "*.*";

// A base folder given with trailing separators (as a package's marker path
// may give it) would double the separator in every path joined to it.
std::string WithoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && folder.back() == CPath::kSeparator)
        folder.pop_back();
    return folder;
}

class LibraryScanner {
  public:
    explicit LibraryScanner(std::string baseFolder) : m_baseFolder(std::move(baseFolder)), m_metadata(m_files)
    {
        m_files.SetBoundary(m_baseFolder);
    }

    const std::vector<UnreadableFolder>& GetUnreadableFolders() const
    {
        return m_files.GetUnreadableFolders();
    }

    void Scan(VideoLibrary& arrFolders)
    {
        for (const std::string& eventFolder :
             m_files.FindDirectoryEntries(CPath::Join(m_baseFolder, kAnyName), CJFile::kAttrDirectory)) {
            std::unique_ptr<ParentFolder> event = ScanEvent(eventFolder);
            if (event)
                arrFolders.Add(std::move(event));
        }
    }

  private:
    std::vector<std::string> ListVideos(const std::string& folder)
    {
        std::vector<std::string> videos;
        m_files.FindFilesForPatterns(folder, kVideoPatterns, CJFile::kMaskAll, videos);
        return videos;
    }

    std::unique_ptr<CVideoDirectory> MakeDirectory(std::string path, std::vector<std::string> videos,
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

    // The event, or nullptr when it holds no video anywhere.
    std::unique_ptr<ParentFolder> ScanEvent(const std::string& eventFolder)
    {
        auto event = std::make_unique<ParentFolder>();
        std::vector<std::string> videos = ListVideos(eventFolder);
        if (!videos.empty()) {
            // A flat event: its sub-folders are not searched for videos.
            event->AddDirectory(MakeDirectory(m_baseFolder, std::move(videos), eventFolder));
        } else {
            std::vector<std::string> cameraFolders;
            m_files.FindFiles(CPath::Join(eventFolder, kAnyName), CJFile::kAttrDirectory, true,
                              cameraFolders);
            for (const std::string& cameraFolder : cameraFolders)
                event->AddDirectory(MakeDirectory(cameraFolder, ListVideos(cameraFolder), cameraFolder));
        }
        if (event->m_arrDirectories.GetSize() == 0)
            return nullptr;

        std::vector<std::string> auditLogs;
        m_files.FindFiles(CPath::Join(eventFolder, kAuditLogPattern), CJFile::kMaskAll, true, auditLogs);
        if (!auditLogs.empty())
            event->m_auditLogFile.Load(auditLogs.front());
        return event;
    }

    std::string m_baseFolder;
    CJFile m_files;
    CMetadataReader m_metadata;
};

} // namespace

void ClearVideoLibrary(VideoLibrary& arrFolders)
{
    arrFolders.RemoveAll();
}

void LoadVideoLibrary(const std::string& baseFolder, VideoLibrary& arrFolders,
                      std::vector<UnreadableFolder>* pUnreadable)
{
    ClearVideoLibrary(arrFolders);
    if (pUnreadable != nullptr)
        pUnreadable->clear();
    if (baseFolder.empty())
        return; // no folder at all, not the working directory
    // Events keep the order in which their folders are listed; the library is
    // never sorted by the events' addresses, which would carry no meaning.
    LibraryScanner scanner(WithoutTrailingSeparators(baseFolder));
    scanner.Scan(arrFolders);
    if (pUnreadable != nullptr)
        *pUnreadable = scanner.GetUnreadableFolders();
}
