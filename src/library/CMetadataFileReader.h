#pragma once

#include "library/CVideoMetadata.h"

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <utility>

// Where a folder's audio labels come from: the metadata file found for it
// (its own, or its parent folder's, which serves several camera folders) and
// the camera number wanted from that file.
struct MetadataSource {
    std::string path; // "" when neither folder holds a metadata file
    bool shared = false;
    std::string wanted;
};

// Opens and parses found metadata files into labels. A parent folder's file
// is parsed once and kept for this reader's life. Used by one thread at a time.
class CMetadataFileReader {
  public:
    AudioLabels Read(const MetadataSource& source);

  private:
    // A parent folder's file, parsed once; nullptr when it could not be read
    // or parsed (the labels then stay the defaults).
    const CVideoMetadata* SharedMetadata(const std::string& path);

    struct FileIdentityHash {
        std::size_t operator()(const std::pair<dev_t, ino_t>& id) const
        {
            return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.second) * 31u +
                                                   static_cast<unsigned long long>(id.first));
        }
    };

    std::unordered_map<std::pair<dev_t, ino_t>, std::pair<bool, CVideoMetadata>, FileIdentityHash>
        m_sharedMetadata;
};
