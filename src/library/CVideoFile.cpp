/*
 * Builds a video entry with its rebuilt path and fills its audio labels from a folder's metadata
 * through a CMetadataReader.
 */
#include "library/CVideoFile.h"

#include "library/CJFile.h"
#include "library/CMetadataReader.h"
#include "library/CPath.h"

CVideoFile::CVideoFile(std::string path)
    : m_strPath(std::move(path)), m_strFullPath(CPath::Rebuild(m_strPath))
{
}

void CVideoFile::LoadMetadata(const std::string& folder)
{
    // The reader is made for this call only, over a fresh CJFile.
    CJFile files;
    CMetadataReader reader(files);
    LoadMetadata(folder, reader);
}

void CVideoFile::LoadMetadata(const std::string& folder, CMetadataReader& reader)
{
    AudioLabels labels = reader.LabelsFor(folder);
    m_strAudioLeft = std::move(labels.left);
    m_strAudioRight = std::move(labels.right);
}
