#include "library/CMetadataReader.h"

#include "library/CPath.h"

namespace {

constexpr const char* kMetadataPattern = "*.xml";

} // namespace

std::string CMetadataReader::FirstMetadataFile(const std::string& folder)
{
    return m_files.FindFirstEntry(CPath::Join(folder, kMetadataPattern), CJFile::kMaskAll);
}

MetadataSource CMetadataReader::Locate(const std::string& folder)
{
    MetadataSource source;
    source.wanted = folder.empty() ? std::string() : folder.substr(folder.size() - 1);
    source.path = FirstMetadataFile(folder);
    if (source.path.empty()) {
        source.path = FirstMetadataFile(CPath::Join(folder, ".."));
        source.shared = !source.path.empty();
    }
    return source;
}

AudioLabels CMetadataReader::LabelsFor(const std::string& folder)
{
    if (!m_bHasLast || folder != m_strLastFolder) {
        m_lastLabels = m_reader.Read(Locate(folder));
        m_strLastFolder = folder;
        m_bHasLast = true;
    }
    return m_lastLabels;
}
