#include "library/CPackage.h"

#include "common/OutputPlace.h"

#include <filesystem>

CPackage::~CPackage()
{
    ::ClearVideoLibrary(m_arrFolders);
}

std::string CPackage::Name() const
{
    std::filesystem::path folder = std::filesystem::path(m_strFolder).lexically_normal();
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
    m_strFolder = strFolder;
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
