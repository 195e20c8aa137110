#pragma once

#include "library/CRecordingChain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ParentFolder;

// The cameras of one recording event, as the library holds them: each camera
// folder's first video and the numbered files that follow it, named by its
// folder, with its recording's clock start when known.
class CEventCameras {
  public:
    // A camera folder of an event: its name and its videos, as listed.
    struct Folder {
        std::string strName;
        std::vector<std::string> arrVideos;
    };
    struct Camera {
        std::string strName;
        std::string strPath;
        // The clock time of the first frame, when known.
        std::optional<std::int64_t> nStartMs;
        // The files of the recording from strPath on, played as one.
        std::vector<CRecordingChain::File> arrFiles;
        // Where the clock time of the first frame came from, or why there is
        // none ("camera clock, from the file name").
        std::string strClockSource;
    };

    // The event's camera folders that hold videos: names only, nothing read.
    static std::vector<Folder> FoldersOf(const ParentFolder& event);
    // Their cameras. It reads the containers, so a window asks for it on
    // another thread; any thread may.
    static std::vector<Camera> Read(const std::vector<Folder>& arrFolders);
};
