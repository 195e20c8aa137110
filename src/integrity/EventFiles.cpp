#include "integrity/EventFiles.h"

#include "library/CJFile.h"
#include "library/CPath.h"
#include "library/ParentFolder.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace {

// The metadata file a video's microphone names come from: the first "*.xml"
// of its folder, else of the folder above (as the library scan reads them).
std::string MetadataFileFor(CJFile& files, const std::string& folder)
{
    for (const std::string& candidate : {folder, std::filesystem::path(folder).parent_path().string()}) {
        if (candidate.empty())
            continue;
        std::vector<std::string> found =
            files.FindDirectoryEntries(CPath::Join(candidate, "*.xml"), CJFile::kMaskAll);
        if (!found.empty())
            return std::move(found.front());
    }
    return {};
}

} // namespace

EventPaths PathsOf(const ParentFolder& event)
{
    EventPaths paths;
    for (const auto& directory : event.m_arrDirectories)
        for (const auto& video : directory->m_arrFiles)
            paths.videos.push_back(video->GetFullPath());
    paths.auditLog = event.m_auditLogFile.m_strPath;
    paths.unlisted = event.m_unlisted;
    return paths;
}

std::vector<EventFile> ListEventFiles(const ParentFolder& event)
{
    return ListEventFiles(PathsOf(event));
}

std::vector<EventFile> ListEventFiles(const EventPaths& event)
{
    std::vector<EventFile> files;
    files.reserve(event.videos.size() + 1);
    std::vector<std::string> folders;
    // The videos of a folder come one after another: the folder is worked
    // out where it changes only, not once for each of thousands of files.
    std::string_view lastFolder;
    for (const std::string& video : event.videos) {
        files.push_back({video, EventFileKind::video});
        const std::string_view here(video.data(), video.rfind(CPath::kSeparator) + 1);
        if (!lastFolder.empty() && here == lastFolder)
            continue;
        // A quoted path is taken apart without its quotes.
        lastFolder = video.starts_with('"') ? std::string_view() : here;
        std::string folder = CPath(video).GetDirectory();
        while (folder.size() > 1 && folder.back() == CPath::kSeparator)
            folder.pop_back();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    if (!event.auditLog.empty())
        files.push_back({event.auditLog, EventFileKind::auditLog});
    CJFile listing;
    std::vector<std::string> metadata;
    for (const std::string& folder : folders) {
        std::string path = MetadataFileFor(listing, folder);
        if (!path.empty() && std::find(metadata.begin(), metadata.end(), path) == metadata.end())
            metadata.push_back(std::move(path));
    }
    for (std::string& path : metadata)
        files.push_back({std::move(path), EventFileKind::metadata});
    return files;
}
