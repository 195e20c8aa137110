/*
 * Turns a MetadataSource into audio labels. A folder's own file is loaded by path on every call. A
 * shared parent file is looked up by the device and inode of what was opened, and parsed only on
 * the first call for that file.
 */
#include "library/CMetadataFileReader.h"

#include "library/CMetadataFileHandle.h"

#include <sys/stat.h>

const CVideoMetadata* CMetadataFileReader::SharedMetadata(const std::string& path)
{
    // Keyed by the file itself: "1/../x.xml" and "2/../x.xml" are one file.
    const CMetadataFileHandle file(path);
    struct stat st {};
    // Folders, pipes and other non-regular files give nullptr before any parse is tried.
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    auto found = m_sharedMetadata.find(key);
    if (found == m_sharedMetadata.end()) {
        CVideoMetadata metadata;
        const bool loaded = metadata.Load(file.get(), static_cast<long long>(st.st_size));
        // A failed parse is kept too, so later sources naming the same file get nullptr without
        // another parse.
        found = m_sharedMetadata.emplace(key, std::make_pair(loaded, std::move(metadata))).first;
    }
    return found->second.first ? &found->second.second : nullptr;
}

AudioLabels CMetadataFileReader::Read(const MetadataSource& source)
{
    if (source.path.empty())
        return {};
    if (!source.shared) {
        CVideoMetadata metadata;
        return metadata.Load(source.path) ? metadata.Resolve(source.wanted) : AudioLabels{};
    }
    if (const CVideoMetadata* metadata = SharedMetadata(source.path))
        return metadata->Resolve(source.wanted);
    return {};
}
