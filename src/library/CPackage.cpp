/*
 * Holds the package open in the run. SetFolder drops everything belonging to the previous package
 * before naming the new folder, and Scan fills the library and the unlisted files from that folder
 * through LoadVideoLibrary; Open does both in that order. The library's events are freed by
 * ClearVideoLibrary both in Clear and in the destructor.
 */
#include "library/CPackage.h"

#include "common/OutputPlace.h"
#include "library/CPackageChecksums.h"

#include <filesystem>

CPackage::~CPackage()
{
    ::ClearVideoLibrary(m_arrFolders);
}

std::string CPackage::Name() const
{
    std::filesystem::path folder = std::filesystem::path(m_strFolder).lexically_normal();
    // "/x/pkg/" normalises to a path whose last element is empty; its parent "/x/pkg" gives "pkg".
    if (folder.filename().empty())
        folder = folder.parent_path();
    return folder.filename().string();
}

bool CPackage::Holds(const std::string& strPath) const
{
    return !m_strFolder.empty() && IsInsideFolder(strPath, m_strFolder);
}

void CPackage::SetFolder(const std::string& strFolder)
{
    Clear();
    m_identity.reset();
    m_strRecording.clear();
    m_strFolder = strFolder;
}

bool CPackage::KeepIdentity(const std::string& strFolder, ReviewIdentity identity)
{
    // A plain string comparison: an identity read for a folder that is no longer the current one
    // is dropped, while reopening the same folder still accepts it.
    if (strFolder != m_strFolder)
        return false;
    m_identity = std::move(identity);
    return true;
}

std::string CPackage::KnownSha256(const std::string& strPath) const
{
    return m_pChecksums != nullptr ? m_pChecksums->KnownSha256(strPath) : std::string();
}

std::vector<std::string> CPackage::EvidenceFolders() const
{
    // The package folder comes first even when empty; the recording's folder is added only when
    // one is on screen.
    std::vector<std::string> arrFolders{m_strFolder};
    if (!m_strRecording.empty())
        arrFolders.push_back(std::filesystem::path(m_strRecording).parent_path().string());
    return arrFolders;
}

void CPackage::Scan()
{
    ::LoadVideoLibrary(m_strFolder, m_arrFolders, nullptr, &m_unlisted);
}

void CPackage::Open(const std::string& strFolder)
{
    SetFolder(strFolder);
    Scan();
}

void CPackage::Clear()
{
    ::ClearVideoLibrary(m_arrFolders);
    m_unlisted = {};
}
