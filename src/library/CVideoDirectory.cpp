/*
 * Collects a camera folder's videos, labels each by its position, and names the folder after the
 * folder holding the first video added.
 */
#include "library/CVideoDirectory.h"

#include "library/CPath.h"

#include <cstdlib>

void CVideoDirectory::AddFile(std::unique_ptr<CVideoFile> file)
{
    if (!m_bNameSet) {
        const std::vector<std::string> pieces = CPath::SplitAtSeparators(file->m_strFullPath);
        // The second-to-last path piece is the folder holding the file; fewer than two pieces
        // leave the name empty.
        m_strName = pieces.size() >= 2 ? pieces[pieces.size() - 2] : std::string();
        m_bNameSet = true;
    }
    file->m_strLabel = "Video-" + std::to_string(m_arrFiles.GetSize() + 1);
    file->m_pParent = this;
    m_arrFiles.Add(std::move(file));
}

std::string CVideoDirectory::GetCameraLabel() const
{
    // An empty name gives atoi("") and so Camera 0.
    const std::string last = m_strName.empty() ? std::string() : m_strName.substr(m_strName.size() - 1);
    return "Camera " + std::to_string(std::atoi(last.c_str()));
}
