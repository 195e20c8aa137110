/*
 * Builds one event's ParentFolder from a folder tree, through the scanner's own CJFile listing and
 * metadata reader. Scan calls the event flat when the event folder itself holds listed videos, and
 * lists every folder below it. It builds directories with MakeDirectory and sorts every other file
 * into UnlistedFiles with UnlistedOf. The listing lasts across Scan calls and its
 * unreadable-folder list only grows, so each Scan reports only the entries added during its own
 * run.
 */
#include "library/CEventScanner.h"

#include "library/CPath.h"
#include "library/VideoLibrary.h"

#include <algorithm>

namespace {

constexpr const char* kAuditLogPattern = "*.qvva";
constexpr const char* kAnyName = "*.*";

} // namespace

// m_metadata is given m_files, which the header declares before it, so m_files is built first.
CEventScanner::CEventScanner(const std::string& baseFolder) : m_baseFolder(baseFolder), m_metadata(m_files)
{
    // From here on, a link to a folder whose resolved path leaves the base folder is skipped while
    // listing.
    m_files.SetBoundary(m_baseFolder);
}

std::vector<std::string> CEventScanner::ListVideos(const std::string& folder)
{
    std::vector<std::string> videos;
    m_files.FindFilesForPatterns(folder, kVideoPatterns, CJFile::kMaskAll, videos);
    return videos;
}

// Each file loads its metadata from metadataFolder, which need not be the directory's path: a flat
// event names its directory by the base folder but reads metadata from the event folder.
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

UnlistedFiles CEventScanner::UnlistedOf(const std::string& eventFolder,
                                        const std::vector<std::string>& subFolders, bool flat)
{
    UnlistedFiles unlisted;
    // camerasListed says that listed-type videos in this folder already appear in the list, so
    // only other files are reported here.
    const auto account = [&](const std::string& folder, bool camerasListed, bool isEventFolder) {
        m_files.ForEachFileEntry(folder, [&](std::string_view name) {
            // The list shows the videos of a flat event's own folder and
            // those of every camera folder of any other event: most files.
            const bool listedType = IsListedVideoType(name);
            if (listedType && camerasListed)
                return;
            if (UnlistedFiles::IsKnownFile(name))
                return;
            UnlistedReason reason = UnlistedReason::notPlayable;
            if (listedType) {
                reason = UnlistedReason::flatEventCamera;
            } else if (UnlistedFiles::IsOtherVideo(name)) {
                // An other-type video in a flat event's sub-folder counts as a camera the flat
                // layout hides; anywhere else it is simply a video type the list does not show.
                reason =
                    flat && !isEventFolder ? UnlistedReason::flatEventCamera : UnlistedReason::otherVideoType;
            }
            unlisted.Add({CPath::Join(folder, name), reason});
        });
    };
    // The event folder's videos are listed only for a flat event, and sub-folders' videos only for
    // one that is not flat.
    account(eventFolder, flat, true);
    for (const std::string& folder : subFolders)
        account(folder, !flat, false);
    return unlisted;
}

bool CEventScanner::IsListedVideoType(std::string_view name)
{
    return std::any_of(kVideoPatterns.begin(), kVideoPatterns.end(),
                       [name](const char* pattern) { return CJFile::MatchesPattern(name, pattern); });
}

UnlistedFiles CEventScanner::TopLevelFiles(CJFile& files, const std::string& baseFolder)
{
    UnlistedFiles unlisted;
    files.ForEachFileEntry(baseFolder, [&](std::string_view name) {
        if (UnlistedFiles::IsKnownFile(name))
            return;
        const bool video = IsListedVideoType(name) || UnlistedFiles::IsOtherVideo(name);
        unlisted.Add({CPath::Join(baseFolder, name),
                      video ? UnlistedReason::outsideEvents : UnlistedReason::notPlayable});
    });
    return unlisted;
}

CEventScanner::Event CEventScanner::Scan(const std::string& eventFolder)
{
    // Marks where this scan's unreadable folders begin, cut out at the end.
    const std::size_t nUnreadableBefore = m_files.GetUnreadableFolders().size();
    Event result;
    auto event = std::make_unique<ParentFolder>();
    std::vector<std::string> videos = ListVideos(eventFolder);
    const bool flat = !videos.empty();
    // Every folder below the event's: its camera folders, or for a flat
    // event the folders whose files the list does not show.
    std::vector<std::string> subFolders;
    // Recursive, so camera folders at any depth are found, and each is passed to MakeDirectory
    // even when its listing finds no video.
    m_files.FindFiles(CPath::Join(eventFolder, kAnyName), CJFile::kAttrDirectory, true, subFolders);
    if (flat) {
        // A flat event: its sub-folders are not searched for videos.
        event->AddDirectory(MakeDirectory(m_baseFolder, std::move(videos), eventFolder));
    } else {
        for (const std::string& cameraFolder : subFolders)
            event->AddDirectory(MakeDirectory(cameraFolder, ListVideos(cameraFolder), cameraFolder));
    }
    UnlistedFiles unlisted = UnlistedOf(eventFolder, subFolders, flat);
    if (event->m_arrDirectories.GetSize() != 0) {
        std::vector<std::string> auditLogs;
        // Searched at every depth; the listing is sorted per folder and walked depth-first, and
        // only the first log found is loaded.
        m_files.FindFiles(CPath::Join(eventFolder, kAuditLogPattern), CJFile::kMaskAll, true, auditLogs);
        if (!auditLogs.empty())
            event->m_auditLogFile.Load(auditLogs.front());
        event->m_unlisted = std::move(unlisted);
        result.folder = std::move(event);
    } else {
        result.unlisted = std::move(unlisted);
    }
    const std::vector<UnreadableFolder>& unreadable = m_files.GetUnreadableFolders();
    // Only the folders this scan added, in the order they were met.
    result.unreadable.assign(unreadable.begin() + static_cast<std::ptrdiff_t>(nUnreadableBefore),
                             unreadable.end());
    return result;
}
