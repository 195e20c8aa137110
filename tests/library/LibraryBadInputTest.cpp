#include "library/VideoLibrary.h"

#include "LibraryTestTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

namespace {

TEST(LibraryBadInput, BaseFoldersThatCannotBeListedGiveAnEmptyLibrary)
{
    LibraryTestTree tree;
    tree.File("file.ts");
    tree.File("pkg-empty/loose.ts");
    tree.Link("dangling", "nowhere");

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
    LibraryTestTree tree;
    const std::string event = "Event one \xC3\xBC\xFF";
    const std::string camera = "Kamera \xFE 2";
    const std::string video = "CAR\xFE 7_20150612093000_0001.ts";
    const std::string path = tree.File("pkg/" + event + "/" + camera + "/" + video);
    tree.File("pkg/" + event + "/meta.xml",
              "<m><stream num=\"2\" audio-left=\"Funk \xC3\xBC\" audio-right=\"Kabine\"/></m>");

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 1);
    EXPECT_EQ(library[0]->GetName(), "CAR\xFE 7 / Imported On: 2015-06-12");
    ASSERT_EQ(library[0]->m_arrDirectories.GetSize(), 1);
    const CVideoDirectory& directory = *library[0]->m_arrDirectories[0];
    EXPECT_EQ(directory.GetCameraLabel(), "Camera 2");
    EXPECT_EQ(directory.m_strName, camera);
    ASSERT_EQ(directory.m_arrFiles.GetSize(), 1);
    EXPECT_EQ(directory.m_arrFiles[0]->GetFullPath(), path);
    EXPECT_EQ(directory.m_arrFiles[0]->GetAudioLeft(), "Funk \xC3\xBC");
    EXPECT_EQ(directory.m_arrFiles[0]->GetAudioRight(), "Kabine");
}

TEST(LibraryBadInput, HandlesPathsFarBeyondTheClassicLimit)
{
    LibraryTestTree tree;
    std::string relative = "pkg/E";
    for (int level = 0; level < 8; ++level)
        relative += "/" + std::string(200, static_cast<char>('a' + level));
    relative += "/2";
    const std::string path = tree.File(relative + "/LONG_20150612_1.ts");
    tree.File(relative + "/meta.xml", "<m><stream num=\"2\" audio-left=\"far\"/></m>");
    ASSERT_GT(path.size(), 1600u);

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 1);
    const CVideoDirectory& directory =
        *library[0]->m_arrDirectories[library[0]->m_arrDirectories.GetSize() - 1];
    EXPECT_EQ(library[0]->GetName(), "LONG / Imported On: 2015-06-12");
    ASSERT_EQ(directory.m_arrFiles.GetSize(), 1);
    EXPECT_EQ(directory.m_arrFiles[0]->GetFullPath(), path);
    EXPECT_EQ(directory.m_arrFiles[0]->GetAudioLeft(), "far");
}

TEST(LibraryBadInput, APackageWithLinkLoopsScansToCompletion)
{
    LibraryTestTree tree;
    tree.File("pkg/E/1/a_20150612_1.ts");
    tree.Link("pkg/E/1/again", ".");
    tree.Link("pkg/E/1/event", "..");
    tree.Link("pkg/E/loop", "../E");
    tree.Link("pkg/E/2", "1");    // the same camera folder under a second name
    tree.Link("pkg/Linked", "E"); // a second event name for the same folder: followed at the top level

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 2);
    for (const auto& event : library) {
        ASSERT_EQ(event->m_arrDirectories.GetSize(), 1);
        EXPECT_EQ(event->m_arrDirectories[0]->m_arrFiles.GetSize(), 1);
    }
    EXPECT_EQ(library[1]->m_arrDirectories[0]->m_strPath, tree.Path("pkg/Linked/1"));
}

// Every entry below a folder with its kind, size and modification time.
std::map<std::string, std::tuple<int, long long, long long>> Inventory(const std::string& root)
{
    std::map<std::string, std::tuple<int, long long, long long>> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat st {};
        lstat(entry.path().c_str(), &st);
        entries[entry.path().string()] = {static_cast<int>(st.st_mode), static_cast<long long>(st.st_size),
                                          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL +
                                              st.st_mtim.tv_nsec};
    }
    return entries;
}

TEST(LibraryBadInput, NothingIsWrittenIntoThePackage)
{
    LibraryTestTree tree;
    tree.File("pkg/E/1/a_20150612_1.ts", "video");
    tree.File("pkg/E/meta.xml", "<m><stream num=\"1\" audio-left=\"x\"/></m>");
    tree.File("pkg/E/log.qvva", "<qvva/>");
    tree.File("pkg/F/b.mp4");
    const auto before = Inventory(tree.Path("pkg"));

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    EXPECT_EQ(library.GetSize(), 2);
    EXPECT_EQ(Inventory(tree.Path("pkg")), before);
}

} // namespace
