#include "library/ParentFolder.h"

#include "library/CPath.h"
#include "library/CRecordingName.h"

#include <vector>

namespace {

// Characters [from, from + count) of the text, as many of them as exist.
std::string Slice(const std::string& text, std::size_t from, std::size_t count)
{
    return from < text.size() ? text.substr(from, count) : std::string();
}

} // namespace

std::string ParentFolder::MakeEventName(const std::string& piece)
{
    const std::vector<std::string_view> tokens = CRecordingName::SplitAtUnderscores(piece);
    std::string name = std::string(tokens.front()) + " / Imported On: ";
    if (tokens.size() >= 3) {
        const std::string date(tokens[1]);
        name += Slice(date, 0, 4) + "-" + Slice(date, 4, 2) + "-" + Slice(date, 6, 2);
    }
    return name;
}

// The piece of the first video's path after the first folder (from the
// second piece on) that bears the directory's name: normally the file name,
// but a folder above the camera folder with the same name comes first.
std::string ParentFolder::NamePieceOf(const CVideoDirectory& directory)
{
    const std::vector<std::string> pieces = CPath::SplitAtSeparators(directory.m_arrFiles[0]->m_strFullPath);
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
        if (pieces[i] == directory.m_strName)
            return pieces[i + 1];
    return pieces.empty() ? std::string() : pieces.back();
}

void ParentFolder::AddDirectory(std::unique_ptr<CVideoDirectory> directory)
{
    if (!directory || directory->m_arrFiles.GetSize() == 0)
        return; // dropped: a folder without videos is not part of the library
    if (!m_bNameSet) {
        m_strName = MakeEventName(NamePieceOf(*directory));
        m_bNameSet = true;
    }
    directory->m_pParent = this;
    m_arrDirectories.Add(std::move(directory));
}
