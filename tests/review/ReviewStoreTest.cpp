/*
 * Tests CReviewStore, which keeps a package's markers in one JSON file named after the package
 * identity inside a reviews folder. Add, Replace, Remove and Import each change that file, and a
 * new store opened on the same folder reads the same markers back. A file the store cannot read is
 * renamed aside and reported through Problem until TakeProblem hands it over. ReviewsFolder picks
 * the folder from XDG_DATA_HOME or HOME.
 */
#include "review/CReviewStore.h"

#include "ReviewTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using qvvtest::ReadFile;
using qvvtest::SampleMarker;
using qvvtest::TempFolder;

// Sixty-four characters, the length of a SHA-256 hex digest; it also gives the review file its
// name.
const std::string kIdentity(64, 'c');

// File names in a folder, sorted so tests can compare them whatever order the listing gives.
std::vector<std::string> Names(const std::string& strFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(strFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A store with a fixed identity source and the package name "demo", which the reopened review is
// checked for.
CReviewStore OpenStore(const std::string& strFolder, const std::string& strIdentity = kIdentity)
{
    return CReviewStore(strFolder, strIdentity, "checksum list manifest-sha256.txt", "demo");
}

TEST(ReviewStore, KeepsEveryChangeInTheFileSoTheNextRunReadsTheSameMarkers)
{
    TempFolder folder;
    const std::string strReviews = folder / "data/qvvplayer/reviews";
    std::vector<Marker> expected;
    {
        // Opening a folder that does not exist yet gives an empty store and reports no problem.
        CReviewStore store = OpenStore(strReviews);
        EXPECT_TRUE(store.Markers().empty());
        EXPECT_TRUE(store.Problem().empty());

        // Quotes, non-ASCII letters and a newline in the title check that they survive being
        // written and read back.
        Marker range =
            SampleMarker("Event1/BWC21/Video-1.mp4", 17, "Door opens, \"quoted\" – ünïcode\nline two");
        range.end = range.start;
        range.end->frame = 20;
        // The end of a range may lack a clock time even when its start has one.
        range.end->clockTimeUs.reset();
        range.end->clockSource = "no clock time (no time in the name)";
        range.scope = MarkerScope::event;
        Marker latest = SampleMarker("Event1/BWC21/Video-1.mp4", 3, "year 9999");
        latest.start.clockTimeUs = 253402300799999999LL; // the last microsecond a clock time may have
        Marker dropped = SampleMarker("Event1/BWC21/Video-1.mp4", 5, "dropped");
        for (const Marker& marker : {range, latest, dropped})
            ASSERT_TRUE(store.Add(marker)) << store.Error();
        latest.note = "edited";
        ASSERT_TRUE(store.Replace(latest)) << store.Error();
        ASSERT_TRUE(store.Remove(dropped.id)) << store.Error();
        // Removing an id that is not there returns false.
        EXPECT_FALSE(store.Remove("no-such-id"));
        expected = {range, latest};
        EXPECT_EQ(store.Markers(), expected);
    }
    // The whole review is one file of the user's own, and nothing else is
    // left beside it.
    const std::string strFile = strReviews + "/" + kIdentity + ".json";
    EXPECT_EQ(Names(strReviews), std::vector<std::string>{kIdentity + ".json"});
    struct stat info {};
    ASSERT_EQ(::stat(strFile.c_str(), &info), 0);
    // Mode 0600: only the owner may read or write the review.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second store on the same folder reads back exactly the markers left, and reports no
    // problem.
    const CReviewStore again = OpenStore(strReviews);
    EXPECT_TRUE(again.Problem().empty()) << again.Problem();
    EXPECT_EQ(again.Markers(), expected);
    EXPECT_EQ(again.Review().packageName, "demo");
}

// What lies where the review belongs, and why it cannot be read.
struct UnreadableCase {
    const char* name;
    std::string content;
    const char* why;
};

TEST(ReviewStore, AFileItCannotReadIsKeptAsideReportedOnceAndNeverOverwritten)
{
    ReviewDocument other;
    other.packageIdentity = std::string(64, 'd');
    other.markers = {SampleMarker("a.mp4", 1, "elsewhere")};
    // A valid review in which the first "frame": 2 (ten characters) becomes "frame": 2.5. JSON
    // accepts that number, but a frame may not be fractional.
    std::string strFraction = ReviewToJson({kIdentity, "", "", {SampleMarker("a.mp4", 2, "x")}});
    strFraction.replace(strFraction.find("\"frame\": 2"), 10, "\"frame\": 2.5");
    // Each case is written where the review belongs; why is a part the problem text must contain.
    // The fraction case shows that markers are counted from 1 in that text.
    const std::vector<UnreadableCase> cases{
        {"cut short", ReviewToJson({kIdentity, "", "", {SampleMarker("a.mp4", 1, "x")}}).substr(0, 100),
         "not JSON"},
        {"another program's", "{\"bookmarks\": []}", "not a review of this program"},
        {"a later form", "{\"format\": \"qvvplayer-review\", \"version\": 2}",
         "form this version does not know"},
        {"another package's", ReviewToJson(other), "review of another package"},
        {"a fraction of a frame", strFraction, "marker 1: \"frame\" is not a whole number"},
        {"too large", std::string(kMaxReviewFileBytes + 1, ' '), "larger than a review can be"},
    };
    for (const UnreadableCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh folder for each case, so files set aside cannot pile up.
        TempFolder folder;
        const std::string strFile = folder.File(kIdentity + ".json", test.content);
        CReviewStore store = OpenStore(folder.Root());
        EXPECT_TRUE(store.Markers().empty());
        EXPECT_NE(store.Problem().find(test.why), std::string::npos) << store.Problem();

        // Kept byte for byte under a name the problem gives.
        std::vector<std::string> names = Names(folder.Root());
        ASSERT_EQ(names.size(), 1u);
        // rfind from position 0 matches only at the start. This checks that the name begins with
        // the identity followed by .json.unreadable-.
        EXPECT_EQ(names[0].rfind(kIdentity + ".json.unreadable-", 0), 0u) << names[0];
        EXPECT_NE(store.Problem().find(names[0]), std::string::npos) << store.Problem();
        EXPECT_EQ(ReadFile(folder / names[0]), test.content);

        // Said once; the new review goes where the old one was.
        EXPECT_FALSE(store.TakeProblem().empty());
        EXPECT_TRUE(store.TakeProblem().empty());
        ASSERT_TRUE(store.Add(SampleMarker("a.mp4", 1, "new")));
        // Adding writes a new review file; the file set aside keeps its bytes.
        EXPECT_EQ(ReadFile(folder / names[0]), test.content);
        // A fresh store finds only the new marker.
        EXPECT_EQ(OpenStore(folder.Root()).Markers().size(), 1u);
    }
}

TEST(ReviewStore, AFifoOrFolderInThePlaceOfTheFileIsMovedAsideUnopened)
{
    TempFolder folder;
    const std::string strFile = folder / (kIdentity + ".json");
    ASSERT_EQ(::mkfifo(strFile.c_str(), 0600), 0);
    // Opening a FIFO for reading would wait for a writer for ever.
    CReviewStore store = OpenStore(folder.Root());
    EXPECT_NE(store.Problem().find("not a regular file"), std::string::npos) << store.Problem();
    ASSERT_TRUE(store.Add(SampleMarker("a.mp4", 1, "new"))) << store.Error();
    // The FIFO that was moved aside, and the new review file.
    EXPECT_EQ(Names(folder.Root()).size(), 2u);
}

TEST(ReviewStore, ImportKeepsEachAuthorAndAddsNoMarkerTwice)
{
    TempFolder folder;
    // A store in its own sub-folder, reopened below to check that the import was written.
    CReviewStore mine = OpenStore(folder / "me");
    Marker own = SampleMarker("Event1/v.mp4", 17, "door");
    own.author = "Reviewer B";
    ASSERT_TRUE(mine.Add(own));

    // The other reviewer made the same moment (another note, another id),
    // two new ones, and one with the id of mine.
    Marker same = own;
    same.id = "other-id";
    same.note = "their note";
    same.author = "Reviewer A";
    Marker sameIdOtherMoment = SampleMarker("Event1/v.mp4", 18, "step");
    // A new moment that reuses my marker's id; it must be added under a fresh id.
    sameIdOtherMoment.id = own.id;
    // Same file and frame but another file hash, so this is a different moment and not a
    // duplicate.
    Marker otherFile = SampleMarker("Event1/v.mp4", 17, "door", std::string(64, 'b'));
    otherFile.id = "third-id";
    ReviewDocument theirs{kIdentity, "", "", {same, sameIdOtherMoment, otherFile}};

    CReviewStore::ImportCount count;
    // Duplicates are judged by moment, not by id, note or author. The first of theirs is dropped
    // and the other two are added.
    ASSERT_TRUE(mine.Import(ReviewToJson(theirs), count)) << mine.Error();
    EXPECT_EQ(count.added, 2u);
    EXPECT_EQ(count.duplicates, 1u);
    ASSERT_EQ(mine.Markers().size(), 3u);
    // My marker is unchanged, and the imported ones follow in their order.
    EXPECT_EQ(mine.Markers()[0], own);
    EXPECT_EQ(mine.Markers()[1].author, "Reviewer A");
    EXPECT_NE(mine.Markers()[1].id, own.id);
    EXPECT_EQ(mine.Markers()[2], otherFile);

    // Again: nothing new; and the next run reads what the import kept.
    ASSERT_TRUE(mine.Import(ReviewToJson(theirs), count));
    // On a second import every marker matches one already kept, including the one that was given a
    // new id.
    EXPECT_EQ(count.added, 0u);
    EXPECT_EQ(count.duplicates, 3u);
    EXPECT_EQ(OpenStore(folder / "me").Markers(), mine.Markers());

    // Markers of another package or a file that is no review are refused.
    theirs.packageIdentity = std::string(64, 'e');
    // A review of another package is refused. The marker count stays at 3 after both refusals.
    EXPECT_FALSE(mine.Import(ReviewToJson(theirs), count));
    EXPECT_NE(mine.Error().find("another package"), std::string::npos) << mine.Error();
    EXPECT_FALSE(mine.Import("not json", count));
    EXPECT_EQ(mine.Markers().size(), 3u);
}

TEST(ReviewStore, AChangeThatCannotBeWrittenIsNotKept)
{
    TempFolder folder;
    // The reviews folder cannot be made: a file holds its name.
    folder.File("reviews", "in the way");
    // Add fails when the write fails, and the marker is not kept in memory either.
    CReviewStore store = OpenStore(folder / "reviews");
    EXPECT_FALSE(store.Add(SampleMarker("a.mp4", 1, "lost")));
    EXPECT_FALSE(store.Error().empty());
    EXPECT_TRUE(store.Markers().empty());
}

TEST(ReviewStore, TheReviewsFolderFollowsTheUsersDataFolder)
{
    const std::string strOldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string strOldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/data/of/user", 1);
    // An absolute XDG_DATA_HOME is used, with qvvplayer/reviews appended.
    EXPECT_EQ(CReviewStore::ReviewsFolder(), "/data/of/user/qvvplayer/reviews");
    // A relative value does not count.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/user", 1);
    EXPECT_EQ(CReviewStore::ReviewsFolder(), "/home/user/.local/share/qvvplayer/reviews");
    ::unsetenv("HOME");
    // With XDG_DATA_HOME unusable and HOME unset there is no folder, and the result is an empty
    // string.
    EXPECT_EQ(CReviewStore::ReviewsFolder(), "");
    ::setenv("XDG_DATA_HOME", strOldData.c_str(), 1);
    ::setenv("HOME", strOldHome.c_str(), 1);
}

} // namespace
