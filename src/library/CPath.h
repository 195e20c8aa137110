#pragma once

#include <string>
#include <string_view>
#include <vector>

// A path taken apart into drive, directory, file title and extension, and put
// together again. There is no drive on this platform, so the drive part stays
// empty; the directory keeps its trailing separator; the extension is the part
// of the file name after its last dot, without the dot.
class CPath {
  public:
    static constexpr char kSeparator = '/';

    CPath() = default;
    explicit CPath(std::string_view path) { SplitPath(path); }

    // Takes a path apart after removing one pair of enclosing double quotes.
    void SplitPath(std::string_view path);

    // The path rebuilt from its parts. A name that ended in a dot keeps it, so
    // the rebuilt path always names the same file as the split one.
    std::string MakePath() const;
    // CPath(path).MakePath(), without the copies of the parts.
    static std::string Rebuild(std::string_view path);

    const std::string& GetDrive() const { return m_strDrive; }
    const std::string& GetDirectory() const { return m_strDirectory; }
    const std::string& GetFileTitle() const { return m_strFileTitle; }
    const std::string& GetExtension() const { return m_strExtension; }
    std::string GetFileName() const;

    // The pieces between separators: a doubled separator yields an empty
    // piece, a leading one an empty first piece, a trailing one none.
    static std::vector<std::string> SplitAtSeparators(std::string_view path);

    // folder + separator + name, without doubling a separator the folder
    // already ends with.
    static std::string Join(std::string_view folder, std::string_view name);

  private:
    std::string m_strDrive;
    std::string m_strDirectory;
    std::string m_strFileTitle;
    std::string m_strExtension;
    bool m_bHasDot = false;
};
