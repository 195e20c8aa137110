#pragma once

#include "library/CVideoMetadata.h"

#include <string>

class CVideoFile;

// What the player view is given to play: the video's path and the names of
// the microphones on its left and right audio channels, as one value. The
// names come from the video's own folder, never from whatever else is
// selected at the time.
struct CPlayItem {
    std::string strPath;
    AudioLabels labels;

    // A video of the library, with the names its scan read.
    static CPlayItem FromVideo(const CVideoFile& video);
    // A media file from anywhere: the metadata of its own folder (or of the
    // folder above), or the default names when there is none.
    static CPlayItem FromFile(const std::string& strPath);

    bool operator==(const CPlayItem&) const = default;
};
