#pragma once

#include "library/CVideoMetadata.h"

#include <string>

class CVideoDirectory;
class CMetadataReader;

// One playable video of a camera folder.
class CVideoFile {
  public:
    CVideoDirectory* m_pParent = nullptr; // owning camera folder, set by AddFile
    std::string m_strPath;                // as the listing returned it
    std::string m_strLabel;               // "Video-%d", set by AddFile
    std::string m_strFullPath;            // rebuilt from its parts; the path that is played
    std::string m_strAudioLeft = AudioLabels::kDefaultLeft;
    std::string m_strAudioRight = AudioLabels::kDefaultRight;

    CVideoFile() = default;
    // Takes the listed path apart and keeps it with its rebuilt form.
    explicit CVideoFile(std::string path);

    // Sets the audio labels from the metadata file of `folder` (the folder
    // that holds the video) or of its parent folder. Never changes the
    // process's working directory.
    void LoadMetadata(const std::string& folder);
    // The same, sharing what `reader` has already read during a scan.
    void LoadMetadata(const std::string& folder, CMetadataReader& reader);

    const std::string& GetFullPath() const { return m_strFullPath; }
    const std::string& GetAudioLeft() const { return m_strAudioLeft; }
    const std::string& GetAudioRight() const { return m_strAudioRight; }
    const std::string& GetLabel() const { return m_strLabel; }
};
