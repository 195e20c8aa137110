#pragma once

#include "library/CJFile.h"
#include "library/CMetadataFileReader.h"

#include <string>

// Finds and reads the metadata file for the folder that holds a video: the
// first "*.xml" entry of that folder, else the first of its parent folder.
// A caller asking for the videos of one folder one after another gets the
// last folder's answer again.
class CMetadataReader {
  public:
    explicit CMetadataReader(CJFile& files) : m_files(files) {}

    // The labels for the videos held in `folder`; the camera number wanted is
    // the last character of the folder's path.
    AudioLabels LabelsFor(const std::string& folder);

    // Only finds the file for `folder`, so that it can be read elsewhere.
    MetadataSource Locate(const std::string& folder);

  private:
    // The first metadata file listed in `folder`, or "".
    std::string FirstMetadataFile(const std::string& folder);

    CJFile& m_files;
    CMetadataFileReader m_reader;
    std::string m_strLastFolder;
    AudioLabels m_lastLabels;
    bool m_bHasLast = false;
};
