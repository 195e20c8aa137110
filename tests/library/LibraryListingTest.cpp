/*
 * Checks the two helpers the library builds on. CPath splits a path into directory, title and
 * extension, rebuilds it, and cuts it into pieces at separators. CJFile lists the entries of a
 * folder that match a wildcard pattern and an attribute mask, optionally recursing into
 * subfolders. The listing tests pin down case-insensitive matching and sorting, which masks select
 * folders, hidden names and links, and the depth-first order of recursion. They also check that
 * links are followed while each folder is listed and entered once. A CJFile instance remembers
 * each folder it has read, keyed by the folder itself rather than the path string, so a new
 * instance is needed to see later changes.
 */
#include "library/CJFile.h"
#include "library/CPath.h"

#include "LibraryTestTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// The listed paths relative to the tree's root, for readable comparisons.
Paths Relative(const TempFolder& tree, const Paths& paths)
{
    // A path counts as inside the tree only if it starts with the root followed by "/". Any other
    // path is marked OUTSIDE:, so a wrong prefix fails visibly instead of being silently cut.
    Paths relative;
    for (const std::string& path : paths)
        relative.push_back(path.rfind(tree.Root() + "/", 0) == 0 ? path.substr(tree.Root().size() + 1)
                                                                 : "OUTSIDE:" + path);
    return relative;
}

// One CPath case: the input path, the three parts expected from it, and the path expected when
// they are put back together.
struct SplitCase {
    std::string path;
    std::string directory, title, extension, rebuilt;
};

TEST(LibraryPath, SplitsIntoDirectoryTitleAndExtensionAndRebuilds)
{
    // The cases show these rules. Surrounding quotes are dropped, but a lone quote is kept. The
    // extension is whatever follows the last dot. A trailing dot gives an empty extension yet
    // survives the rebuild. A leading dot leaves an empty title. A backslash is part of the name,
    // not a separator. The drive is always empty.
    const SplitCase cases[] = {
        {"/pkg/E1/1/CAR12_20150612093000_0001.ts", "/pkg/E1/1/", "CAR12_20150612093000_0001", "ts",
         "/pkg/E1/1/CAR12_20150612093000_0001.ts"},
        {"\"/pkg/with blank/x.mp4\"", "/pkg/with blank/", "x", "mp4", "/pkg/with blank/x.mp4"},
        {"/pkg.d/noext", "/pkg.d/", "noext", "", "/pkg.d/noext"},
        {"/pkg/archive.tar.gz", "/pkg/", "archive.tar", "gz", "/pkg/archive.tar.gz"},
        {"/pkg/trailing.", "/pkg/", "trailing", "", "/pkg/trailing."},
        {"/pkg/.hidden", "/pkg/", "", "hidden", "/pkg/.hidden"},
        {"relative.wmv", "", "relative", "wmv", "relative.wmv"},
        {"/pkg/folder/", "/pkg/folder/", "", "", "/pkg/folder/"},
        {"/pkg/back\\slash.ts", "/pkg/", "back\\slash", "ts", "/pkg/back\\slash.ts"},
        {"\"", "", "\"", "", "\""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        const CPath path(c.path);
        EXPECT_EQ(path.GetDrive(), "");
        EXPECT_EQ(path.GetDirectory(), c.directory);
        EXPECT_EQ(path.GetFileTitle(), c.title);
        EXPECT_EQ(path.GetExtension(), c.extension);
        EXPECT_EQ(path.MakePath(), c.rebuilt);
        EXPECT_EQ(CPath::Rebuild(c.path), c.rebuilt);
    }
}

TEST(LibraryPath, SplitsAtEverySeparatorKeepingEmptyPieces)
{
    // A leading separator gives an empty first piece, and a doubled one an empty middle piece. A
    // trailing separator adds no empty last piece, and an empty path gives no pieces at all.
    const std::pair<std::string, Paths> cases[] = {
        {"/pkg/E1/x.ts", {"", "pkg", "E1", "x.ts"}},
        {"pkg//E1/x.ts", {"pkg", "", "E1", "x.ts"}},
        {"pkg/E1/", {"pkg", "E1"}},
        {"x.ts", {"x.ts"}},
        {"", {}},
    };
    for (const auto& [path, pieces] : cases)
        EXPECT_EQ(CPath::SplitAtSeparators(path), pieces) << path;
}

// "*.*" also matches names without a dot, "?" stands for exactly one character, an empty name
// matches nothing, and the byte 0xFF is matched like any other.
TEST(LibraryListing, MatchesNamePatternsWithoutRegardToCase)
{
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"clip.ts", "*.ts", true},
        {"CLIP.TS", "*.ts", true},
        {"clip.ts", "*.TS", true},
        {"clip.tsx", "*.ts", false},
        {"clipts", "*.ts", false},
        {"a.b.ts", "*.ts", true},
        {"clip.mp4", "*.ts", false},
        {"noext", "*.*", true},
        {".hidden", "*.*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"log.QVVA", "*.qvva", true},
        {"meta.xml.bak", "*.xml", false},
        {"x\xff.ts", "*.ts", true},
        {"", "*.ts", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CJFile::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// The order compares characters, not numbers, so "10" comes before "9". "A.ts" and "a.ts" are
// equal apart from case, and the upper-case one comes first. "d.mp4" fails the pattern.
TEST(LibraryListing, ListsEntriesSortedByNameWithoutRegardToCase)
{
    TempFolder tree;
    for (const char* name : {"b.ts", "a.ts", "A.ts", "C.TS", "10.ts", "9.ts", "d.mp4"})
        tree.File(std::string("f/") + name);

    CJFile files;
    EXPECT_EQ(Relative(tree, files.FindDirectoryEntries(tree.Path("f/*.ts"), CJFile::kMaskAll)),
              (Paths{"f/10.ts", "f/9.ts", "f/A.ts", "f/a.ts", "f/b.ts", "f/C.TS"}));
}

// kAttrDirectory also lists a folder whose name looks like a video and a link to a folder.
// kMaskAll adds dot-named files and dangling links. None of the masks lists "." or "..".
TEST(LibraryListing, MasksSelectFoldersOrEverythingButNeverDotEntries)
{
    TempFolder tree;
    tree.File("f/plain.ts");
    tree.File("f/.hidden.ts");
    tree.Folder("f/folder.ts");
    tree.Folder("f/sub");
    tree.Link("f/dangling.ts", "nowhere");
    tree.Link("f/linked", "sub");

    CJFile files;
    EXPECT_EQ(Relative(tree, files.FindDirectoryEntries(tree.Path("f/*.*"), CJFile::kAttrDirectory)),
              (Paths{"f/folder.ts", "f/linked", "f/sub"}));
    EXPECT_EQ(Relative(tree, files.FindDirectoryEntries(tree.Path("f/*.*"), CJFile::kMaskAll)),
              (Paths{"f/.hidden.ts", "f/dangling.ts", "f/folder.ts", "f/linked", "f/plain.ts", "f/sub"}));
    EXPECT_EQ(Relative(tree, files.FindDirectoryEntries(tree.Path("f/*.ts"), CJFile::kMaskAll)),
              (Paths{"f/.hidden.ts", "f/dangling.ts", "f/folder.ts", "f/plain.ts"}));
    // Mask 0 lists plain entries only: no folders, no hidden ones.
    EXPECT_EQ(Relative(tree, files.FindDirectoryEntries(tree.Path("f/*.*"), 0)),
              (Paths{"f/dangling.ts", "f/plain.ts"}));
}

// Each folder's own matches come before its subfolders are entered, depth first. A lists B and C,
// then B lists B1 and B2, then B1 lists X, then C lists C1, which gives the order expected below.
// The same order puts deep.ts before b2.TS.
TEST(LibraryListing, RecursesFolderByFolderAfterTheFolderOwnEntries)
{
    TempFolder tree;
    for (const char* folder : {"A/B/B1/X", "A/B/B2", "A/C/C1"})
        tree.Folder(folder);
    for (const char* file : {"A/top.ts", "A/B/b.ts", "A/B/B1/X/deep.ts", "A/B/B2/b2.TS", "A/C/c.ts"})
        tree.File(file);

    CJFile files;
    Paths folders;
    files.FindFiles(tree.Path("A/*.*"), CJFile::kAttrDirectory, true, folders);
    EXPECT_EQ(Relative(tree, folders), (Paths{"A/B", "A/C", "A/B/B1", "A/B/B2", "A/B/B1/X", "A/C/C1"}));

    Paths videos;
    files.FindFiles(tree.Path("A/*.ts"), CJFile::kMaskAll, true, videos);
    EXPECT_EQ(Relative(tree, videos),
              (Paths{"A/top.ts", "A/B/b.ts", "A/B/B1/X/deep.ts", "A/B/B2/b2.TS", "A/C/c.ts"}));

    Paths flat;
    files.FindFiles(tree.Path("A/*.*"), CJFile::kAttrDirectory, false, flat);
    EXPECT_EQ(Relative(tree, flat), (Paths{"A/B", "A/C"}));
}

// "up" leads back to A, "self" leads to B, and "C" is B again, so none of them is listed or
// entered a second time. D leaves the tree and is followed like any folder.
TEST(LibraryListing, FollowsLinksButListsAndEntersEveryFolderOnce)
{
    TempFolder tree;
    tree.File("A/B/b.ts");
    tree.File("outside/o.ts");
    tree.Link("A/B/up", "..");      // back to the listing's own folder
    tree.Link("A/B/self", ".");     // onto itself
    tree.Link("A/C", "B");          // a second way into B
    tree.Link("A/D", "../outside"); // out of the tree: followed

    CJFile files;
    Paths folders;
    files.FindFiles(tree.Path("A/*.*"), CJFile::kAttrDirectory, true, folders);
    EXPECT_EQ(Relative(tree, folders), (Paths{"A/B", "A/D"}));

    Paths videos;
    files.FindFiles(tree.Path("A/*.ts"), CJFile::kMaskAll, true, videos);
    EXPECT_EQ(Relative(tree, videos), (Paths{"A/B/b.ts", "A/D/o.ts"}));
}

// The doubled separator is kept in the returned paths just as it was given.
TEST(LibraryListing, ToleratesADoubledSeparator)
{
    TempFolder tree;
    tree.File("A/B/b.ts");

    CJFile files;
    EXPECT_EQ(files.FindDirectoryEntries(tree.Root() + "/A//*.*", CJFile::kAttrDirectory),
              (Paths{tree.Root() + "/A//B"}));
    Paths videos;
    files.FindFiles(tree.Root() + "/A//*.ts", CJFile::kMaskAll, true, videos);
    EXPECT_EQ(videos, (Paths{tree.Root() + "/A//B/b.ts"}));
}

// A pattern inside a plain file or a missing folder lists nothing. FindFiles appends to its list,
// so the entry already there must stay untouched.
TEST(LibraryListing, FoldersThatCannotBeReadListNothing)
{
    TempFolder tree;
    tree.File("file.ts");

    CJFile files;
    for (const std::string& pattern : {tree.Path("file.ts/*.*"), tree.Path("missing/*.*")}) {
        EXPECT_TRUE(files.FindDirectoryEntries(pattern, CJFile::kMaskAll).empty()) << pattern;
        Paths list{"kept"};
        files.FindFiles(pattern, CJFile::kMaskAll, true, list);
        EXPECT_EQ(list, Paths{"kept"}) << pattern;
    }
}

// The second call of the same lister is answered from what it read first, so b.ts stays unseen
// until a fresh CJFile reads the folder.
TEST(LibraryListing, OneListerKeepsWhatItReadAndANewOneSeesChanges)
{
    TempFolder tree;
    tree.File("f/a.ts");

    CJFile scan;
    EXPECT_EQ(scan.FindDirectoryEntries(tree.Path("f/*.ts"), CJFile::kMaskAll).size(), 1u);
    tree.File("f/b.ts");
    EXPECT_EQ(scan.FindDirectoryEntries(tree.Path("f/*.ts"), CJFile::kMaskAll).size(), 1u);
    EXPECT_EQ(CJFile().FindDirectoryEntries(tree.Path("f/*.ts"), CJFile::kMaskAll).size(), 2u);
}

TEST(LibraryListing, AFolderIsReadOnceWhateverPathLeadsToIt)
{
    // Every flat event reaches the package folder as "EVENT/.."; read once
    // per path, a package of n events cost n reads of n entries.
    TempFolder tree;
    tree.File("pkg/a.xml");
    tree.Folder("pkg/E1");
    tree.Folder("pkg/E2");
    tree.Link("pkg/E3", "E1");

    CJFile scan;
    // "pkg/E1/.." is the package folder; this read is the one the later calls are expected to
    // reuse.
    EXPECT_EQ(Relative(tree, scan.FindDirectoryEntries(tree.Path("pkg/E1/../*.xml"), CJFile::kMaskAll)),
              Paths{"pkg/E1/../a.xml"});
    EXPECT_TRUE(scan.FindDirectoryEntries(tree.Path("pkg/E1/*.*"), CJFile::kMaskAll).empty());
    tree.File("pkg/E1/../0.xml");
    tree.File("pkg/E1/b.ts");
    // The same folders by other paths: what was read, under the path asked for.
    EXPECT_EQ(Relative(tree, scan.FindDirectoryEntries(tree.Path("pkg/E2/../*.xml"), CJFile::kMaskAll)),
              Paths{"pkg/E2/../a.xml"});
    EXPECT_EQ(scan.FindFirstEntry(tree.Path("pkg/./*.xml"), CJFile::kMaskAll), tree.Path("pkg/./a.xml"));
    // E3 is a link to E1, which was read while still empty, so b.ts, added since, does not appear.
    EXPECT_EQ(scan.FindFirstEntry(tree.Path("pkg/E3/*.*"), CJFile::kMaskAll), "");
    // A fresh lister sees both files added since, and 0.xml sorts before a.xml.
    EXPECT_EQ(Relative(tree, CJFile().FindDirectoryEntries(tree.Path("pkg/E2/../*.xml"), CJFile::kMaskAll)),
              (Paths{"pkg/E2/../0.xml", "pkg/E2/../a.xml"}));
}

TEST(LibraryListing, TheFirstEntryIsTheFirstOfTheListing)
{
    TempFolder tree;
    tree.Folder("f/A.xml");
    tree.File("f/b.XML");
    tree.File("f/c.xml");
    tree.File("f/d.ts");

    CJFile scan;
    // The folder A.xml matches "*.xml" only under masks that take folders. "?.*" matches every
    // entry, and "*.avi" matches none, so an empty result must give an empty string.
    const std::pair<std::string, int> cases[] = {
        {"*.xml", CJFile::kMaskAll},      {"*.xml", CJFile::kAttrNormal}, {"*.xml", CJFile::kAttrDirectory},
        {"*.ts", CJFile::kAttrDirectory}, {"?.*", CJFile::kMaskAll},      {"*.avi", CJFile::kMaskAll},
    };
    // Twice: the second round is answered from what the first remembered.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [pattern, mask] : cases) {
            SCOPED_TRACE(pattern + " " + std::to_string(mask));
            const Paths listed = CJFile().FindDirectoryEntries(tree.Path("f/" + pattern), mask);
            EXPECT_EQ(scan.FindFirstEntry(tree.Path("f/" + pattern), mask),
                      listed.empty() ? "" : listed.front());
        }
    }
}

} // namespace
