#include "library/ParentFolder.h"

#include "library/CPath.h"

#include <vector>

namespace {

std::vector<std::string> SplitAtUnderscores(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t underscore = text.find('_', start);
        tokens.push_back(
            text.substr(start, underscore == std::string::npos ? std::string::npos : underscore - start));
        if (underscore == std::string::npos)
            return tokens;
        start = underscore + 1;
    }
}

// Characters [from, from + count) of the text, as many of them as exist.
std::string Slice(const std::string& text, std::size_t from, std::size_t count)
{
    return from < text.size() ? text.substr(from, count) : std::string();
}

} // namespace

std::string ParentFolder::MakeEventName(const std::string& piece)
{
    const std::vector<std::string> tokens = SplitAtUnderscores(piece);
    std::string name = tokens.front() + " / Imported On: ";
    if (tokens.size() >= 3) {
        const std::string& date = tokens[1];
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
