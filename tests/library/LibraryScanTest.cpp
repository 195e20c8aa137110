/*
 * Exercises LoadVideoLibrary, which walks a package folder into events, camera folders and videos,
 * together with the naming rules it relies on. MakeEventName builds an event's name from a video
 * file name, and GetCameraLabel numbers a camera from its folder name. Describe flattens a library
 * into indented lines with tree-relative paths, so each scan test compares a single list. Further
 * tests cover ordering, choice of audit log, owner back-references, keeping folder links inside
 * the package, rescans, and the optional lists of unreadable folders and unlisted files that a
 * scan fills in listing order.
 */
#include "library/VideoLibrary.h"

#include "LibraryTestTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The library as lines: events, cameras (label, folder name, path) and
// videos (label, path), paths relative to the tree's root.
Lines Describe(const TempFolder& tree, const VideoLibrary& library)
{
    // rfind with position 0 only tests for a prefix. The tree's root becomes "~", so expected
    // lines do not depend on where the temporary folder lives; any other path is shown unchanged.
    const auto relative = [&tree](const std::string& path) {
        return path.rfind(tree.Root(), 0) == 0 ? "~" + path.substr(tree.Root().size()) : path;
    };
    Lines lines;
    for (const auto& event : library) {
        lines.push_back(event->GetName());
        for (const auto& directory : event->m_arrDirectories) {
            lines.push_back("  " + directory->GetCameraLabel() + " [" + directory->m_strName + "] " +
                            relative(directory->m_strPath));
            for (const auto& video : directory->m_arrFiles)
                lines.push_back("    " + video->GetLabel() + " " + relative(video->GetFullPath()));
        }
    }
    return lines;
}

// Each call scans into a new library, so no result of one scan leaks into the next.
Lines Scan(const TempFolder& tree, const std::string& base)
{
    VideoLibrary library;
    LoadVideoLibrary(base, library);
    return Describe(tree, library);
}

TEST(LibraryNaming, BuildsTheEventNameFromTheFirstVideoName)
{
    // The name is the text before the first underscore, or the whole file name when there is none.
    // The date is the token between the first and second underscores, cut into slices of four, two
    // and two characters joined by dashes. With no second underscore the date is empty, as for
    // "CAR12_20150612.mp4". Short tokens give short slices: "A_20_x.ts" yields "20" plus two empty
    // slices, hence "20--".
    const std::pair<std::string, std::string> cases[] = {
        {"CAR12_20150612093000_0001.mp4", "CAR12 / Imported On: 2015-06-12"},
        {"CAR12_20150612.mp4", "CAR12 / Imported On: "},
        {"clip.mp4", "clip.mp4 / Imported On: "},
        {"BODY7_20991231_x_y.ts", "BODY7 / Imported On: 2099-12-31"},
        {"\xC3\x89t\xC3\xA9_20150612_1.ts", "\xC3\x89t\xC3\xA9 / Imported On: 2015-06-12"},
        // Date tokens shorter than eight characters give the slices they have.
        {"A_2015061_x.ts", "A / Imported On: 2015-06-1"},
        {"A_201506_x.ts", "A / Imported On: 2015-06-"},
        {"A_20_x.ts", "A / Imported On: 20--"},
        {"A__x.ts", "A / Imported On: --"},
        {"_20150612_x.ts", " / Imported On: 2015-06-12"},
    };
    for (const auto& [fileName, eventName] : cases)
        EXPECT_EQ(ParentFolder::MakeEventName(fileName), eventName) << fileName;
}

TEST(LibraryNaming, LabelsCamerasFromTheLastCharacterOfTheFolderName)
{
    // The label is "Camera " plus the folder name's last character when that is a digit, and "0"
    // otherwise. "10" ends in '0' and "ü" ends in a non-ASCII byte, so both read "Camera 0".
    const std::pair<std::string, std::string> cases[] = {
        {"1", "Camera 1"},        {"cam2", "Camera 2"}, {"Front", "Camera 0"}, {"10", "Camera 0"},
        {"Kamera 9", "Camera 9"}, {"", "Camera 0"},     {"ü", "Camera 0"},
    };
    for (const auto& [name, label] : cases) {
        CVideoDirectory directory;
        directory.m_strName = name;
        EXPECT_EQ(directory.GetCameraLabel(), label) << name;
    }
}

// E1 holds camera folders. E2 and E3 keep their video directly, so each becomes a flat event whose
// single camera takes the event folder's name and last character, with the package folder as its
// path.
TEST(LibraryScan, NamesEventsCamerasAndVideosOfAPackage)
{
    TempFolder tree;
    tree.File("pkg/E1/2/CAR12_20150612093000_0002.ts");
    tree.File("pkg/E1/1/CAR12_20150612093000_0001.mp4");
    tree.File("pkg/E1/1/CAR12_20150612093000_0003.ts");
    tree.File("pkg/E2/CAR12_20150612.ts");
    tree.File("pkg/E3/clip.mp4");

    // Within camera 1 the .ts video comes before the .mp4 one whatever their numbers, and videos
    // are labeled Video-1, Video-2 in that order. Camera folders and events appear in listing
    // order.
    EXPECT_EQ(Scan(tree, tree.Path("pkg")), (Lines{
                                                "CAR12 / Imported On: 2015-06-12",
                                                "  Camera 1 [1] ~/pkg/E1/1",
                                                "    Video-1 ~/pkg/E1/1/CAR12_20150612093000_0003.ts",
                                                "    Video-2 ~/pkg/E1/1/CAR12_20150612093000_0001.mp4",
                                                "  Camera 2 [2] ~/pkg/E1/2",
                                                "    Video-1 ~/pkg/E1/2/CAR12_20150612093000_0002.ts",
                                                "CAR12 / Imported On: ",
                                                "  Camera 2 [E2] ~/pkg",
                                                "    Video-1 ~/pkg/E2/CAR12_20150612.ts",
                                                "clip.mp4 / Imported On: ",
                                                "  Camera 3 [E3] ~/pkg",
                                                "    Video-1 ~/pkg/E3/clip.mp4",
                                            }));
}

TEST(LibraryScan, ListsVideosExtensionByExtensionAnyCaseAnyEntryType)
{
    TempFolder tree;
    // Only the six video extensions are kept, matched in any case; the text and XML files are
    // dropped.
    for (const char* name :
         {"b.mp4", "a.mp4", "z.ts", "A.TS", "c.AVI", "d.wmv", "e.mpg", "f.asx", "g.txt", "h.xml"})
        tree.File(std::string("pkg/E/") + name);
    tree.Folder("pkg/E/folder.ts/inner"); // a folder named like a video is listed as one

    // Videos are grouped by extension in a fixed order (.ts, .mp4, .avi, .mpg, .asx, .wmv) and by
    // name within one extension. The first listed video, A.TS, has no underscore, so it names the
    // event whole. The folder "E" ends in no digit, giving Camera 0.
    EXPECT_EQ(Scan(tree, tree.Path("pkg")), (Lines{
                                                "A.TS / Imported On: ",
                                                "  Camera 0 [E] ~/pkg",
                                                "    Video-1 ~/pkg/E/A.TS",
                                                "    Video-2 ~/pkg/E/folder.ts",
                                                "    Video-3 ~/pkg/E/z.ts",
                                                "    Video-4 ~/pkg/E/a.mp4",
                                                "    Video-5 ~/pkg/E/b.mp4",
                                                "    Video-6 ~/pkg/E/c.AVI",
                                                "    Video-7 ~/pkg/E/e.mpg",
                                                "    Video-8 ~/pkg/E/f.asx",
                                                "    Video-9 ~/pkg/E/d.wmv",
                                            }));
}

// Car4 has a video of its own, so it is a flat event. The video in its sub-folder 1 is neither
// listed nor used to name the event, and the camera is numbered 4 from "Car4".
TEST(LibraryScan, AFlatEventIgnoresItsSubFolders)
{
    TempFolder tree;
    tree.File("pkg/Car4/flat_20200101_1.ts");
    tree.File("pkg/Car4/1/CAM_20190101_1.ts");

    EXPECT_EQ(Scan(tree, tree.Path("pkg")), (Lines{
                                                "flat / Imported On: 2020-01-01",
                                                "  Camera 4 [Car4] ~/pkg",
                                                "    Video-1 ~/pkg/Car4/flat_20200101_1.ts",
                                            }));
}

TEST(LibraryScan, FindsCameraFoldersAtAnyDepthAndDropsEmptyOnes)
{
    TempFolder tree;
    tree.File("pkg/E/unit/3/U_20150101_1.ts");
    tree.File("pkg/E/unit/3/notes.txt");
    tree.File("pkg/E/unit/1/U_20150101_2.ts");
    tree.File("pkg/E/unit/1/sub2/U_20150101_3.ts");
    // A folder with no video, an event with only a text file, and an event with only an audit log
    // all leave no entry.
    tree.Folder("pkg/E/empty");
    tree.Folder("pkg/NoVideos/1");
    tree.File("pkg/NoVideos/1/notes.txt");
    tree.File("pkg/Only.qvva/x.qvva");

    // unit/1 and unit/3 come ahead of sub2 inside unit/1, and the event takes its name from
    // unit/1's video, the first in that order. sub2 ends in '2', so it is Camera 2.
    EXPECT_EQ(Scan(tree, tree.Path("pkg")), (Lines{
                                                "U / Imported On: 2015-01-01",
                                                "  Camera 1 [1] ~/pkg/E/unit/1",
                                                "    Video-1 ~/pkg/E/unit/1/U_20150101_2.ts",
                                                "  Camera 3 [3] ~/pkg/E/unit/3",
                                                "    Video-1 ~/pkg/E/unit/3/U_20150101_1.ts",
                                                "  Camera 2 [sub2] ~/pkg/E/unit/1/sub2",
                                                "    Video-1 ~/pkg/E/unit/1/sub2/U_20150101_3.ts",
                                            }));
}

TEST(LibraryScan, KeepsEventsInListingOrder)
{
    TempFolder tree;
    // Enough events that an order by address would show.
    Lines expected;
    // 37 and 40 share no factor, so (i * 37) % 40 visits 0 to 39 once each in scrambled order: i =
    // 1 gives P137 and i = 2 gives P134. The events are still expected in ascending name order.
    for (int i = 0; i < 40; ++i) {
        const std::string prefix = "P" + std::to_string(100 + (i * 37) % 40);
        tree.File("pkg/" + prefix + "/1/" + prefix + "_20150612_1.ts");
    }
    for (int i = 0; i < 40; ++i)
        expected.push_back("P" + std::to_string(100 + i) + " / Imported On: 2015-06-12");

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    Lines names;
    for (const auto& event : library)
        names.push_back(event->GetName());
    EXPECT_EQ(names, expected);
}

TEST(LibraryScan, UsesTheFirstAuditLogOfTheEventFolderBeforeItsSubFolders)
{
    TempFolder tree;
    tree.File("pkg/E/1/a_20150612_1.ts");
    tree.File("pkg/E/1/a.qvva");
    tree.File("pkg/E/z.qvva");
    tree.File("pkg/E/Y.QVVA");
    tree.File("pkg/F/1/b_20150612_1.ts");
    tree.File("pkg/F/1/deeper/d.qvva");
    tree.File("pkg/F/1/c.qvva");
    tree.File("pkg/G/g_20150612_1.ts");

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 3);
    // E uses Y.QVVA: logs in the event folder come before those in sub-folders, the extension
    // matches in any case, and Y.QVVA is listed before z.qvva. F has no log at its top, so c.qvva
    // in camera folder 1 wins over d.qvva one level deeper. G has none at all, leaving an empty
    // path and m_bLoaded false.
    EXPECT_EQ(library[0]->m_auditLogFile.m_strPath, tree.Path("pkg/E/Y.QVVA"));
    EXPECT_EQ(library[1]->m_auditLogFile.m_strPath, tree.Path("pkg/F/1/c.qvva"));
    EXPECT_EQ(library[2]->m_auditLogFile.m_strPath, "");
    EXPECT_FALSE(library[2]->m_auditLogFile.m_bLoaded);
}

TEST(LibraryScan, AFolderAboveTheCameraWithItsNameNamesTheEvent)
{
    TempFolder tree;
    // MakeEventName would name this video's event "CAR12" with a date. Here the folder above the
    // camera has the camera folder's name, "cam", and the event takes that name with an empty date
    // instead.
    tree.File("pkg/E/cam/cam/CAR12_20150612093000_0001.ts");

    EXPECT_EQ(Scan(tree, tree.Path("pkg")), (Lines{
                                                "cam / Imported On: ",
                                                "  Camera 0 [cam] ~/pkg/E/cam/cam",
                                                "    Video-1 ~/pkg/E/cam/cam/CAR12_20150612093000_0001.ts",
                                            }));
}

TEST(LibraryScan, OnlyTheFirstKeptCameraFolderNamesTheEvent)
{
    TempFolder tree;
    // Camera 1 is empty and dropped, so camera 2's video names the event and camera 3's video does
    // not.
    tree.Folder("pkg/E/1");
    tree.File("pkg/E/2/SECOND_20160101_1.ts");
    tree.File("pkg/E/3/THIRD_20170101_1.ts");

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 1);
    EXPECT_EQ(library[0]->GetName(), "SECOND / Imported On: 2016-01-01");
}

TEST(LibraryScan, ChildrenReferBackToTheirOwners)
{
    TempFolder tree;
    tree.File("pkg/E/1/a_20150612_1.ts");
    tree.File("pkg/E/1/a_20150612_2.ts");
    tree.File("pkg/E/2/a_20150612_1.ts");

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 1);
    int files = 0;
    for (const auto& directory : library[0]->m_arrDirectories) {
        // Each camera's m_pParent must point at the event that owns it, and each video's at its
        // camera; both are compared against the owning pointers' get().
        EXPECT_EQ(directory->m_pParent, library[0].get());
        for (const auto& file : directory->m_arrFiles) {
            EXPECT_EQ(file->m_pParent, directory.get());
            ++files;
        }
    }
    EXPECT_EQ(files, 3);
}

TEST(LibraryScan, ABaseFolderWithTrailingSeparatorsScansTheSame)
{
    TempFolder tree;
    tree.File("pkg/E/1/a_20150612_1.ts");
    tree.File("pkg/F/b_20150612_1.ts");

    const Lines plain = Scan(tree, tree.Path("pkg"));
    // Two events give a name, a camera and a video line each, six in all. The bases with trailing
    // separators must give identical text, stored paths included.
    ASSERT_EQ(plain.size(), 6u);
    EXPECT_EQ(Scan(tree, tree.Path("pkg/")), plain);
    EXPECT_EQ(Scan(tree, tree.Path("pkg//")), plain);
}

TEST(LibraryScan, FollowsFolderLinksOnlyInsideThePackage)
{
    TempFolder tree;
    tree.File("pkg/E/1/E_20150612_1.ts");
    tree.File("pkg/F/1/F_20150612_1.ts");
    tree.File("outside/1/O_20150612_1.ts");
    tree.File("outside/o.qvva", "<qvva/>");
    tree.File("pkg-evil/1/V_20150612_1.ts"); // beside the package, its name starting like it
    tree.File("pkg-evil/v.qvva", "<qvva/>");
    // Links to the root, to a sibling folder by relative and absolute path, and to "pkg-evil",
    // whose name merely starts with "pkg", all lead out of the package and must be skipped, as
    // must the link event at the top. E/2 leaves and re-enters the package and ends inside at F/1.
    // It is kept under its own path, ~/pkg/E/2, so F's video appears in both events.
    tree.Link("pkg/E/root", "/");
    tree.Link("pkg/E/up", "../../outside");
    tree.Link("pkg/E/absolute", tree.Path("outside"));
    tree.Link("pkg/E/evil", "../../pkg-evil");
    tree.Link("pkg/Outside", "../outside");
    tree.Link("pkg/E/2", "../../pkg/F/1"); // a detour that ends inside

    VideoLibrary library;
    std::vector<UnreadableFolder> unreadable;
    LoadVideoLibrary(tree.Path("pkg"), library, &unreadable);
    EXPECT_EQ(Describe(tree, library), (Lines{
                                           "E / Imported On: 2015-06-12",
                                           "  Camera 1 [1] ~/pkg/E/1",
                                           "    Video-1 ~/pkg/E/1/E_20150612_1.ts",
                                           "  Camera 2 [2] ~/pkg/E/2",
                                           "    Video-1 ~/pkg/E/2/F_20150612_1.ts",
                                           "F / Imported On: 2015-06-12",
                                           "  Camera 1 [1] ~/pkg/F/1",
                                           "    Video-1 ~/pkg/F/1/F_20150612_1.ts",
                                       }));
    // No audit log outside the package may be picked up through a link.
    for (const auto& event : library)
        EXPECT_EQ(event->m_auditLogFile.m_strPath, "") << "an audit log from outside the package";
    // Skipped links are not reported as unreadable. gtest builds the streamed message only when
    // the expectation fails, so front() is reached only on a non-empty vector.
    EXPECT_TRUE(unreadable.empty()) << unreadable.front().strPath;
}

TEST(LibraryScan, ARescanReplacesTheLibrary)
{
    TempFolder tree;
    tree.File("pkg/E/1/a_20150612_1.ts");
    tree.File("other/X/x_20200101_1.ts");

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    // A second scan of the same package replaces rather than appends, so the size stays 1. A scan
    // of another base replaces the events too, and ClearVideoLibrary empties the library.
    LoadVideoLibrary(tree.Path("pkg"), library);
    EXPECT_EQ(library.GetSize(), 1);
    LoadVideoLibrary(tree.Path("other"), library);
    ASSERT_EQ(library.GetSize(), 1);
    EXPECT_EQ(library[0]->GetName(), "x / Imported On: 2020-01-01");
    ClearVideoLibrary(library);
    EXPECT_EQ(library.GetSize(), 0);
}

} // namespace

TEST(LibraryScan, AManyEventPackageKeepsItsOrderAndEachEventsOwnFindings)
{
    // Enough events for the scan to share them out among threads: each event
    // must still get its own videos and labels, in listing order, and the
    // folders that cannot be read must come in the order they are met.
    TempFolder tree;
    Lines expected;
    std::vector<UnreadableFolder> expectedUnreadable;
    std::vector<std::pair<std::string, std::string>> expectedLabels;
    std::vector<std::pair<std::string, int>> expectedLogs;
    std::vector<UnlistedFile> expectedUnlisted;
    // Each event's contents follow from its index. i % 5 == 4 leaves only a text file; i % 3 == 0
    // keeps the video flat in the event folder, otherwise it goes in camera folder 1. i % 11 == 0
    // adds an audit log with i entries, and i % 7 == 0 adds a Deep folder; index 0 meets the last
    // three rules at once.
    for (int i = 0; i < 300; ++i) {
        // "E%03d" gives at most four characters, up to "E299", plus the terminating NUL, within
        // eight bytes.
        char szName[8];
        std::snprintf(szName, sizeof szName, "E%03d", i);
        const std::string event = std::string("pkg/") + szName;
        const std::string video = std::string(szName) + "_20150612_1.ts";
        if (i % 5 == 4) {
            tree.File(event + "/notes.txt"); // no video: left out
            // The unlisted text file is expected with reason notPlayable, in the order its event
            // is listed.
            expectedUnlisted.push_back({tree.Path(event + "/notes.txt"), UnlistedReason::notPlayable});
            continue;
        }
        expected.push_back(std::string(szName) + " / Imported On: 2015-06-12");
        if (i % 3 == 0) {
            // Flat: the event's own metadata file names its microphones.
            tree.File(event + "/" + video);
            // szName[3] is the name's last digit, '6' for "E006", so the stream number matches the
            // camera number the scan takes from the folder name.
            tree.File(event + "/m.xml", "<m><stream num=\"" + std::string(1, szName[3]) +
                                            "\" audio-left=\"L" + szName + "\"/></m>");
            // The camera's number is the last character of the folder's name.
            expected.push_back("  Camera " + std::string(1, szName[3]) + " [" + szName + "] ~/pkg");
            expected.push_back("    Video-1 ~/" + event + "/" + video);
            expectedLabels.emplace_back("~/" + event + "/" + video, std::string("L") + szName);
        } else {
            tree.File(event + "/1/" + video);
            tree.File(event + "/1/m.xml",
                      std::string("<m><stream num=\"1\" audio-left=\"L") + szName + "\"/></m>");
            expected.push_back("  Camera 1 [1] ~/" + event + "/1");
            expected.push_back("    Video-1 ~/" + event + "/1/" + video);
            expectedLabels.emplace_back("~/" + event + "/1/" + video, std::string("L") + szName);
        }
        if (i % 11 == 0) {
            // An audit log with as many entries as the event's number.
            std::string log = "<qvva>";
            for (int n = 0; n < i; ++n)
                log += "<entry action=\"ImportRE\" event=\"E\" dateTime=\"2015-06-01T17:00:00Z\"/>";
            tree.File(event + "/log.qvva", log + "</qvva>");
            // Index 0 still expects a log, with zero entries. An index such as 44 that also meets
            // i % 5 == 4 has already continued and gets none.
            expectedLogs.emplace_back("~/" + event + "/log.qvva", i);
        }
        if (i % 7 == 0)
            expectedUnreadable.push_back(
                {qvvtest::MakeDeepFile(tree.Folder(event + "/Deep"), 24, "D_20150612_1.ts"), ENAMETOOLONG});
    }

    VideoLibrary library;
    std::vector<UnreadableFolder> unreadable;
    UnlistedFiles unlisted;
    LoadVideoLibrary(tree.Path("pkg"), library, &unreadable, &unlisted);
    EXPECT_EQ(Describe(tree, library), expected);
    EXPECT_EQ(unlisted.m_arrFiles, expectedUnlisted);
    // The 60 unlisted files are fewer than kMostListed, so every one is kept and the count equals
    // the list's length.
    EXPECT_EQ(unlisted.m_nCount, expectedUnlisted.size());
    std::vector<std::pair<std::string, std::string>> labels;
    for (const auto& event : library)
        for (const auto& directory : event->m_arrDirectories)
            for (const auto& video : directory->m_arrFiles)
                labels.emplace_back("~" + video->GetFullPath().substr(tree.Root().size()),
                                    video->GetAudioLeft());
    EXPECT_EQ(labels, expectedLabels);
    std::vector<std::pair<std::string, int>> logs;
    for (const auto& event : library)
        if (!event->m_auditLogFile.m_strPath.empty())
            logs.emplace_back("~" + event->m_auditLogFile.m_strPath.substr(tree.Root().size()),
                              event->m_auditLogFile.m_log.GetEntryCount());
    EXPECT_EQ(logs, expectedLogs);
    // Unreadable folders are compared field by field, path and error number, with the index in any
    // failure message.
    ASSERT_EQ(unreadable.size(), expectedUnreadable.size());
    for (std::size_t i = 0; i < unreadable.size(); ++i) {
        EXPECT_EQ(unreadable[i].strPath, expectedUnreadable[i].strPath) << i;
        EXPECT_EQ(unreadable[i].nError, expectedUnreadable[i].nError) << i;
    }
}

// A package may hold any number of files the list does not show: the first
// ones are kept in listing order and all of them counted, for the package
// and for the event that holds them.
TEST(LibraryScan, KeepsTheFirstUnlistedFilesAndCountsThemAll)
{
    TempFolder tree;
    tree.File("pkg/A_20150612_1/1/A_20150612_1.ts");
    // kMostListed caps how many unlisted files are kept; the expected last entry, s00999, puts it
    // at 1000 here.
    const std::size_t nMost = UnlistedFiles::kMostListed;
    for (std::size_t i = 0; i < nMost + 5; ++i) {
        char szName[16];
        // Zero-padding makes name order match number order, so the kept entries run from s00000
        // upward.
        std::snprintf(szName, sizeof szName, "s%05zu.txt", i);
        tree.File(std::string("pkg/A_20150612_1/1/") + szName);
    }
    // .mkv is not a listed video extension, so B holds no video. The event is dropped, but its
    // file is still counted, bringing the package total to nMost + 6.
    tree.File("pkg/B/x.mkv");

    VideoLibrary library;
    UnlistedFiles unlisted;
    LoadVideoLibrary(tree.Path("pkg"), library, nullptr, &unlisted);
    EXPECT_EQ(unlisted.m_nCount, nMost + 6);
    // Untold gives 6, the counted files beyond the nMost that are kept.
    EXPECT_EQ(unlisted.Untold(), 6u);
    ASSERT_EQ(unlisted.m_arrFiles.size(), nMost);
    EXPECT_EQ(unlisted.m_arrFiles.front().strPath, tree.Path("pkg/A_20150612_1/1/s00000.txt"));
    EXPECT_EQ(unlisted.m_arrFiles.back().strPath, tree.Path("pkg/A_20150612_1/1/s00999.txt"));
    ASSERT_EQ(library.GetSize(), 1);
    // The event keeps its own tally of only its folder's files: nMost + 5 counted, nMost kept,
    // without B's file.
    EXPECT_EQ(library[0]->m_unlisted.m_nCount, nMost + 5);
    EXPECT_EQ(library[0]->m_unlisted.m_arrFiles.size(), nMost);
}
