#pragma once

#include "common/CSortedArray.h"
#include "library/CVideoFile.h"

#include <memory>
#include <string>

class ParentFolder;

// One camera folder of a recording event, owning its videos in the order
// they were added.
class CVideoDirectory {
  public:
    ParentFolder* m_pParent = nullptr; // owning event, set by AddDirectory
    bool m_bNameSet = false;
    std::string m_strPath; // the camera folder; for a flat event, the base folder
    std::string m_strName; // the folder that holds the first video
    CSortedArray<std::unique_ptr<CVideoFile>> m_arrFiles;

    CVideoDirectory() = default;
    explicit CVideoDirectory(std::string path) : m_strPath(std::move(path)) {}
    // The files refer back to this object, so it stays where it was made.
    CVideoDirectory(const CVideoDirectory&) = delete;
    CVideoDirectory& operator=(const CVideoDirectory&) = delete;

    // Takes the file over, labels it "Video-n" by its position and appends
    // it. The first file names the directory after the folder holding it.
    void AddFile(std::unique_ptr<CVideoFile> file);

    // "Camera %d" from the last character of the folder name read as a
    // decimal number; a name that does not end in a digit gives Camera 0.
    std::string GetCameraLabel() const;
};
