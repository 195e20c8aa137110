#pragma once

#include "library/CJFile.h"
#include "library/CVideoMetadata.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

// Finds and reads the metadata file for the folder that holds a video: the
// first "*.xml" entry of that folder, else the first of its parent folder.
// A scan asks for the videos of one folder one after another, so the last
// folder's answer is kept; a parent folder's file, which serves several
// camera folders, is parsed once and kept for the whole scan.
class CMetadataReader {
  public:
    explicit CMetadataReader(CJFile& files) : m_files(files) {}

    // The labels for the videos held in `folder`; the camera number wanted is
    // the last character of the folder's path.
    AudioLabels LabelsFor(const std::string& folder);
    // The same, but none when no metadata file there names a microphone
    // (the labels would be the defaults alone).
    std::optional<AudioLabels> NamedLabelsFor(const std::string& folder);

  private:
    AudioLabels ReadLabels(const std::string& folder);
    // The first metadata file listed in `folder`, or "".
    std::string FirstMetadataFile(const std::string& folder);
    // A parent folder's file, parsed once per scan; nullptr when it could
    // not be read or parsed (the labels then stay the defaults).
    const CVideoMetadata* SharedMetadata(const std::string& path);

    struct FileIdentityHash {
        std::size_t operator()(const std::pair<dev_t, ino_t>& id) const
        {
            return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.second) * 31u +
                                                   static_cast<unsigned long long>(id.first));
        }
    };

    CJFile& m_files;
    std::string m_strLastFolder;
    AudioLabels m_lastLabels;
    bool m_bHasLast = false;
    std::unordered_map<std::pair<dev_t, ino_t>, std::pair<bool, CVideoMetadata>, FileIdentityHash>
        m_sharedMetadata;
};
