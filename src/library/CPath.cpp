/*
 * Splits a path at its last '/' into directory and name, and the name at its last dot into title
 * and extension, then concatenates them again. For "\"/v/a.b.mp4\"" the quotes go, the directory
 * is "/v/", the title "a.b" and the extension "mp4". m_bHasDot records whether a dot was there at
 * all, so rebuilding never adds or loses one. The static helpers work on string views without
 * building a CPath.
 */
#include "library/CPath.h"

void CPath::SplitPath(std::string_view path)
{
    // Quotes are taken off only when they enclose the whole path; a single '"' of size 1 is kept
    // as it is.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);

    m_strDrive.clear();
    const std::size_t slash = path.rfind(kSeparator);
    // With no separator the whole path is the name and the directory is empty; otherwise the
    // directory ends with its '/'.
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    m_strDirectory.assign(path.substr(0, nameStart));

    const std::string_view name = path.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    // "name." and "name" both have an empty extension; the flag keeps them apart, and ".hidden"
    // has an empty title and the extension "hidden".
    m_bHasDot = dot != std::string_view::npos;
    m_strFileTitle.assign(m_bHasDot ? name.substr(0, dot) : name);
    m_strExtension.assign(m_bHasDot ? name.substr(dot + 1) : std::string_view());
}

std::string CPath::GetFileName() const
{
    std::string name = m_strFileTitle;
    if (m_bHasDot) {
        name += '.';
        name += m_strExtension;
    }
    return name;
}

std::string CPath::MakePath() const
{
    std::string path;
    // One extra byte for the dot that is put back when m_bHasDot is set.
    path.reserve(m_strDrive.size() + m_strDirectory.size() + m_strFileTitle.size() + 1 +
                 m_strExtension.size());
    path += m_strDrive;
    path += m_strDirectory;
    path += m_strFileTitle;
    if (m_bHasDot) {
        path += '.';
        path += m_strExtension;
    }
    return path;
}

std::string CPath::Rebuild(std::string_view path)
{
    // Only the surrounding quotes change anything; every other path comes
    // back as it was, without taking it apart (a scan rebuilds every video's).
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        return CPath(path).MakePath();
    return std::string(path);
}

std::vector<std::string> CPath::SplitAtSeparators(std::string_view path)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find(kSeparator, start);
        // For "/a//b/" the pieces are "", "a", "" and "b": after the last '/' start equals the
        // size, so no empty last piece is added.
        if (slash == std::string_view::npos) {
            if (start < path.size())
                pieces.emplace_back(path.substr(start));
            return pieces;
        }
        pieces.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

std::string CPath::Join(std::string_view folder, std::string_view name)
{
    std::string joined(folder);
    // An empty folder gives the name alone, without a leading separator.
    if (!joined.empty() && joined.back() != kSeparator)
        joined += kSeparator;
    joined += name;
    return joined;
}
