#pragma once

#include "library/CJFile.h"
#include "library/CMetadataReader.h"
#include "library/ParentFolder.h"

#include <memory>
#include <string>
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
    };

    explicit CEventScanner(const std::string& baseFolder);

    // The event below `eventFolder`: its videos directly (a flat event) or in
    // camera folders at any depth, each with its audio labels, and its first
    // audit log.
    Event Scan(const std::string& eventFolder);

  private:
    std::vector<std::string> ListVideos(const std::string& folder);
    std::unique_ptr<CVideoDirectory> MakeDirectory(std::string path, std::vector<std::string> videos,
                                                   const std::string& metadataFolder);

    std::string m_baseFolder;
    CJFile m_files;
    CMetadataReader m_metadata;
};
