/*
 * Finds a video folder's metadata file through the shared CJFile and turns it into audio labels.
 * The folder's own first "*.xml" wins; otherwise the parent's is used, and that parse is cached by
 * file identity. LabelsFor adds a one-folder memo on top of ReadLabels. NamedLabelsFor runs the
 * same search but answers none when the chosen file names no microphone.
 */
#include "library/CMetadataReader.h"

#include "common/CFileDescriptor.h"
#include "library/CPath.h"

#include <sys/stat.h>

namespace {

constexpr const char* kMetadataPattern = "*.xml";

} // namespace

std::string CMetadataReader::FirstMetadataFile(const std::string& folder)
{
    return m_files.FindFirstEntry(CPath::Join(folder, kMetadataPattern), CJFile::kMaskAll);
}

const CVideoMetadata* CMetadataReader::SharedMetadata(const std::string& path)
{
    // Keyed by the file itself: "1/../x.xml" and "2/../x.xml" are one file.
    const CFileDescriptor file = CFileDescriptor::OpenForReading(path);
    struct stat st {};
    // Non-regular files, such as a pipe named "*.xml", give nullptr before any parse is tried.
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    auto found = m_sharedMetadata.find(key);
    if (found == m_sharedMetadata.end()) {
        CVideoMetadata metadata;
        const bool loaded = metadata.Load(file.get(), static_cast<long long>(st.st_size));
        found = m_sharedMetadata.emplace(key, std::make_pair(loaded, std::move(metadata))).first;
    }
    return found->second.first ? &found->second.second : nullptr;
}

AudioLabels CMetadataReader::ReadLabels(const std::string& folder)
{
    // For "event/cam3" the wanted number is "3"; an empty path wants "".
    const std::string wanted = folder.empty() ? std::string() : folder.substr(folder.size() - 1);
    const std::string own = FirstMetadataFile(folder);
    // An own file is parsed anew on every call; only the parent's files are kept.
    if (!own.empty()) {
        CVideoMetadata metadata;
        return metadata.Load(own) ? metadata.Resolve(wanted) : AudioLabels{};
    }
    const std::string shared = FirstMetadataFile(CPath::Join(folder, ".."));
    if (!shared.empty()) {
        if (const CVideoMetadata* metadata = SharedMetadata(shared))
            return metadata->Resolve(wanted);
    }
    return {};
}

AudioLabels CMetadataReader::LabelsFor(const std::string& folder)
{
    // Only the last folder is remembered, so a folder asked for again after another one is read
    // again.
    if (!m_bHasLast || folder != m_strLastFolder) {
        m_lastLabels = ReadLabels(folder);
        m_strLastFolder = folder;
        m_bHasLast = true;
    }
    return m_lastLabels;
}

std::optional<AudioLabels> CMetadataReader::NamedLabelsFor(const std::string& folder)
{
    const std::string wanted = folder.empty() ? std::string() : folder.substr(folder.size() - 1);
    const std::string own = FirstMetadataFile(folder);
    // A found own file ends the search: if it names no microphone, the parent's file is not
    // consulted.
    if (!own.empty()) {
        CVideoMetadata metadata;
        if (metadata.Load(own) && metadata.NamesMicrophones())
            return metadata.Resolve(wanted);
        return std::nullopt;
    }
    const std::string shared = FirstMetadataFile(CPath::Join(folder, ".."));
    if (!shared.empty())
        if (const CVideoMetadata* metadata = SharedMetadata(shared); metadata && metadata->NamesMicrophones())
            return metadata->Resolve(wanted);
    return std::nullopt;
}
