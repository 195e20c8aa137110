/*
 * Checks that LoadVideoLibrary copes with bad input rather than failing or misreading the package.
 * The cases are base folders that cannot be listed, names with blanks, non-ASCII or invalid UTF-8
 * bytes, very long paths, link loops, folders that cannot be read, and a package that must not be
 * changed by loading. Each test builds its tree in a TempFolder, loads it into a fresh
 * VideoLibrary and checks the events, directories and files it gets. Unreadable folders are
 * reported through the optional vector passed to LoadVideoLibrary.
 */
#include "library/VideoLibrary.h"

#include "LibraryTestTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Lets gtest print an UnreadableFolder when a comparison fails. The path is cut to 60 bytes and
// its full size is given, so the very deep path of the ENAMETOOLONG case does not flood the
// output.
void PrintTo(const UnreadableFolder& folder, std::ostream* out)
{
    *out << folder.strPath.substr(0, 60) << (folder.strPath.size() > 60 ? "..." : "") << " ("
         << folder.strPath.size() << " bytes): error " << folder.nError;
}

namespace {

TEST(LibraryBadInput, BaseFoldersThatCannotBeListedGiveAnEmptyLibrary)
{
    TempFolder tree;
    tree.File("file.ts");
    tree.File("pkg-empty/loose.ts");
    // A link to a target that does not exist, so the base resolves to nothing.
    tree.Link("dangling", "nowhere");

    // The working directory holds a loadable event, so the empty base in the loop must give an
    // empty library rather than pick up the working directory's contents.
    WorkingDirectoryGuard guard;
    tree.File("cwd/E/1/a_20150612_1.ts");
    std::filesystem::current_path(tree.Path("cwd"));
    for (const std::string& base : {tree.Path("missing"), tree.Path("file.ts"), tree.Path("dangling"),
                                    tree.Path("pkg-empty"), std::string()}) {
        VideoLibrary library;
        LoadVideoLibrary(base, library);
        EXPECT_EQ(library.GetSize(), 0) << '"' << base << '"';
    }
}

TEST(LibraryBadInput, HandlesBlanksNonAsciiAndInvalidUtf8InNames)
{
    TempFolder tree;
    // "\xC3\xBC" is a valid two-byte UTF-8 sequence; the "\xFF" after it is never valid UTF-8, so
    // the names must pass through as raw bytes.
    const std::string event = "Event one \xC3\xBC\xFF";
    const std::string camera = "Kamera \xFE 2";
    const std::string video = "CAR\xFE 7_20150612093000_0001.ts";
    const std::string path = tree.File("pkg/" + event + "/" + camera + "/" + video);
    tree.File("pkg/" + event + "/meta.xml",
              "<m><stream num=\"2\" audio-left=\"Funk \xC3\xBC\" audio-right=\"Kabine\"/></m>");

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 1);
    // The event name is the file title up to its first underscore, followed by the date taken from
    // the digits after it. The invalid byte is kept as it stands.
    EXPECT_EQ(library[0]->GetName(), "CAR\xFE 7 / Imported On: 2015-06-12");
    ASSERT_EQ(library[0]->m_arrDirectories.GetSize(), 1);
    const CVideoDirectory& directory = *library[0]->m_arrDirectories[0];
    // The label is "Camera 2", not the folder's raw name, while m_strName keeps the raw name.
    EXPECT_EQ(directory.GetCameraLabel(), "Camera 2");
    EXPECT_EQ(directory.m_strName, camera);
    ASSERT_EQ(directory.m_arrFiles.GetSize(), 1);
    EXPECT_EQ(directory.m_arrFiles[0]->GetFullPath(), path);
    EXPECT_EQ(directory.m_arrFiles[0]->GetAudioLeft(), "Funk \xC3\xBC");
    EXPECT_EQ(directory.m_arrFiles[0]->GetAudioRight(), "Kabine");
}

TEST(LibraryBadInput, HandlesPathsFarBeyondTheClassicLimit)
{
    TempFolder tree;
    std::string relative = "pkg/E";
    // Eight levels of 200-byte names, with the event and camera folders, push the file's path past
    // 1600 bytes, as the assertion below checks.
    for (int level = 0; level < 8; ++level)
        relative += "/" + std::string(200, static_cast<char>('a' + level));
    relative += "/2";
    const std::string path = tree.File(relative + "/LONG_20150612_1.ts");
    tree.File(relative + "/meta.xml", "<m><stream num=\"2\" audio-left=\"far\"/></m>");
    ASSERT_GT(path.size(), 1600u);

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 1);
    // The camera folder holding the file is the deepest, and it is expected to be the last
    // directory of the event.
    const CVideoDirectory& directory =
        *library[0]->m_arrDirectories[library[0]->m_arrDirectories.GetSize() - 1];
    EXPECT_EQ(library[0]->GetName(), "LONG / Imported On: 2015-06-12");
    ASSERT_EQ(directory.m_arrFiles.GetSize(), 1);
    EXPECT_EQ(directory.m_arrFiles[0]->GetFullPath(), path);
    EXPECT_EQ(directory.m_arrFiles[0]->GetAudioLeft(), "far");
}

TEST(LibraryBadInput, APackageWithLinkLoopsScansToCompletion)
{
    TempFolder tree;
    tree.File("pkg/E/1/a_20150612_1.ts");
    // The links lead back to the camera folder itself, to the event folder and to the event again;
    // each would repeat the walk endlessly if followed every time.
    tree.Link("pkg/E/1/again", ".");
    tree.Link("pkg/E/1/event", "..");
    tree.Link("pkg/E/loop", "../E");
    tree.Link("pkg/E/2", "1");    // the same camera folder under a second name
    tree.Link("pkg/Linked", "E"); // a second event name for the same folder: followed at the top level

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    // Two events, E and Linked, each with exactly one camera folder and one file. The alias "2"
    // adds no second directory.
    ASSERT_EQ(library.GetSize(), 2);
    for (const auto& event : library) {
        ASSERT_EQ(event->m_arrDirectories.GetSize(), 1);
        EXPECT_EQ(event->m_arrDirectories[0]->m_arrFiles.GetSize(), 1);
    }
    // The linked event keeps the path through its link name; it is not resolved to the folder
    // "pkg/E".
    EXPECT_EQ(library[1]->m_arrDirectories[0]->m_strPath, tree.Path("pkg/Linked/1"));
}

TEST(LibraryBadInput, FoldersThatCannotBeReadAreReportedAndTheRestListed)
{
    TempFolder tree;
    tree.File("pkg/E/1/E_20150612_1.ts");
    tree.File("pkg/E/2/E_20150612_2.ts");
    // 24 nested levels make the path too long to open, so this folder must be reported with
    // ENAMETOOLONG.
    const std::string tooDeep = qvvtest::MakeDeepFile(tree.Folder("pkg/Deep"), 24, "D_20150612_1.ts");
    std::vector<UnreadableFolder> expected{{tooDeep, ENAMETOOLONG}};
    // Root reads every folder whatever its permissions; everyone else is
    // kept out of a folder without them.
    if (geteuid() != 0) {
        tree.File("pkg/E/locked/E_20150612_3.ts");
        ASSERT_EQ(chmod(tree.Path("pkg/E/locked").c_str(), 0), 0);
        expected.push_back({tree.Path("pkg/E/locked"), EACCES});
    }

    VideoLibrary library;
    // The stale entry must be gone afterwards, since the comparison below expects exactly the new
    // reports.
    std::vector<UnreadableFolder> unreadable{{"left from before", 0}};
    LoadVideoLibrary(tree.Path("pkg"), library, &unreadable);
    EXPECT_EQ(unreadable, expected);
    // Neither the too-deep event nor the locked camera folder contributes, which leaves one event
    // with the two readable camera folders.
    ASSERT_EQ(library.GetSize(), 1);
    EXPECT_EQ(library[0]->GetName(), "E / Imported On: 2015-06-12");
    EXPECT_EQ(library[0]->m_arrDirectories.GetSize(), 2);
}

TEST(LibraryBadInput, NothingIsWrittenIntoThePackage)
{
    TempFolder tree;
    tree.File("pkg/E/1/a_20150612_1.ts", "video");
    tree.File("pkg/E/meta.xml", "<m><stream num=\"1\" audio-left=\"x\"/></m>");
    tree.File("pkg/E/log.qvva", "<qvva/>");
    tree.File("pkg/F/b.mp4");
    // A snapshot of the package is taken before loading; an equal snapshot afterwards shows that
    // loading neither wrote, created nor changed anything, including meta.xml and the .qvva file.
    const auto before = FolderState(tree.Path("pkg"));

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    EXPECT_EQ(library.GetSize(), 2);
    EXPECT_EQ(FolderState(tree.Path("pkg")), before);
}

} // namespace
