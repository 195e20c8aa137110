#pragma once

#include "library/CJFile.h"
#include "library/CMetadataReader.h"
#include "library/ParentFolder.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Scans recording event folders of one package, one after another, with a
// listing and a metadata reader of its own: several scanners can work on the
// events of one package side by side, each on its own thread.
class CEventScanner {
  public:
    // One event folder's result.
    struct Event {
        // nullptr when the folder holds no video anywhere.
        std::unique_ptr<ParentFolder> folder;
        // The folders this event's scan could not read and this scanner had
        // not met before, in the order met.
        std::vector<UnreadableFolder> unreadable;
        // The files below the folder that the list does not show; kept
        // here for a folder without videos, in `folder` otherwise.
        UnlistedFiles unlisted;
    };

    explicit CEventScanner(const std::string& baseFolder);

    // The event below `eventFolder`: its videos directly (a flat event) or in
    // camera folders at any depth, each with its audio labels, and its first
    // audit log.
    Event Scan(const std::string& eventFolder);

    // The files of the package's own folder (beside its event folders),
    // known files aside, listed through `files`: none of them is in the list.
    static UnlistedFiles TopLevelFiles(CJFile& files, const std::string& baseFolder);
    // Whether a name is that of a video the list shows.
    static bool IsListedVideoType(std::string_view name);

  private:
    std::vector<std::string> ListVideos(const std::string& folder);
    // Every file of the event's folders that the list does not show.
    // `flat`: the event holds its videos directly, so the videos of its
    // sub-folders are not listed.
    UnlistedFiles UnlistedOf(const std::string& eventFolder, const std::vector<std::string>& subFolders,
                             bool flat);
    std::unique_ptr<CVideoDirectory> MakeDirectory(std::string path, std::vector<std::string> videos,
                                                   const std::string& metadataFolder);

    std::string m_baseFolder;
    CJFile m_files;
    CMetadataReader m_metadata;
};
