// The redaction regions of a package kept beside its review: read back as
// made, the user's own file outside the package, and a file that is no
// regions of this package set aside whole with its reason, never written over.

#include "review/CKeptRedactions.h"

#include "support/FolderState.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qvvtest::FolderState;
using qvvtest::ReadFile;
using qvvtest::TempFolder;

// A 64-character identity. Its 'e' counterpart below stands for another package.
const std::string kIdentity(64, 'd');

// Covers the variants a round trip must keep: a drawn key, a tracked key with an empty box, a box
// with a negative coordinate, an accepted suggestion and a rejected one. It also has one sound
// range set in milliseconds and one set by clock.
CRedactionPlan SamplePlan()
{
    CRedactionRegion face;
    // Quotes, an en dash and non-ASCII letters must all survive being written and read back.
    face.m_strLabel = "bystander \"1\" – ünïcode";
    face.m_shape = RedactionShape::ellipse;
    face.m_effect = RedactionEffect::mosaic;
    face.m_nFrom = 9;
    face.m_nTo = 59;
    face.m_bTrack = true;
    face.m_strWho = "reviewer";
    face.m_strWhen = "2026-12-14T22:00:00Z";
    // The tracked key on frame 30 has its flag set and an empty box.
    face.m_arrKeys = {{9, {100, 80, 120, 140}, KeySource::drawn, false, std::nullopt},
                      {30, {}, KeySource::tracked, true, std::nullopt},
                      {40, {-20, 5, 64, 48}, KeySource::drawn, false, std::nullopt}};
    CRedactionRegion plate;
    plate.m_strLabel = "plate";
    plate.m_nFrom = 0;
    // From 0 to 0: a region that covers a single frame.
    plate.m_nTo = 0;
    plate.m_bSuggested = true;
    plate.m_bAccepted = true;
    plate.m_arrKeys = {{0, {1, 2, 3, 4}, KeySource::suggested, false, std::nullopt}};
    // A suggestion the reviewer turned down stays listed as such.
    CRedactionRegion turnedDown = plate;
    turnedDown.m_strLabel = "not a plate";
    turnedDown.m_bAccepted = false;
    turnedDown.m_bRejected = true;
    CRedactionPlan plan;
    plan.m_arrRegions = {face, plate, turnedDown};
    SoundRange name;
    // This range is given in milliseconds and leaves the clock strings empty.
    name.nFromMs = 2000;
    name.nToMs = 3500;
    name.channels = SoundRange::Channels::right;
    name.effect = SoundRange::Effect::tone;
    SoundRange address;
    // This range is given only by clock, so its millisecond fields are not compared.
    address.strFromClock = "2015-06-11 15:45:02.500";
    address.strToClock = "2015-06-11 15:45:04.000";
    plan.m_arrSound = {name, address};
    return plan;
}

// Compares field by field, with two exceptions. A key marked lost has its box left unchecked, and
// millisecond bounds are checked only for ranges made without clock strings.
void ExpectSameRegions(const CRedactionPlan& read, const CRedactionPlan& made)
{
    ASSERT_EQ(read.m_arrRegions.size(), made.m_arrRegions.size());
    for (std::size_t i = 0; i < made.m_arrRegions.size(); ++i) {
        const CRedactionRegion& a = read.m_arrRegions[i];
        const CRedactionRegion& b = made.m_arrRegions[i];
        EXPECT_EQ(a.m_strLabel, b.m_strLabel);
        EXPECT_EQ(a.m_shape, b.m_shape);
        EXPECT_EQ(a.m_effect, b.m_effect);
        EXPECT_EQ(a.m_nFrom, b.m_nFrom);
        EXPECT_EQ(a.m_nTo, b.m_nTo);
        EXPECT_EQ(a.m_bTrack, b.m_bTrack);
        EXPECT_EQ(a.m_bSuggested, b.m_bSuggested);
        EXPECT_EQ(a.m_bRejected, b.m_bRejected);
        EXPECT_EQ(a.m_bAccepted, b.m_bAccepted);
        EXPECT_EQ(a.m_strWho, b.m_strWho);
        EXPECT_EQ(a.m_strWhen, b.m_strWhen);
        ASSERT_EQ(a.m_arrKeys.size(), b.m_arrKeys.size());
        for (std::size_t k = 0; k < b.m_arrKeys.size(); ++k) {
            EXPECT_EQ(a.m_arrKeys[k].nFrame, b.m_arrKeys[k].nFrame);
            EXPECT_EQ(a.m_arrKeys[k].source, b.m_arrKeys[k].source);
            EXPECT_EQ(a.m_arrKeys[k].bLost, b.m_arrKeys[k].bLost);
            if (!b.m_arrKeys[k].bLost) {
                EXPECT_EQ(a.m_arrKeys[k].box, b.m_arrKeys[k].box);
            }
        }
    }
    ASSERT_EQ(read.m_arrSound.size(), made.m_arrSound.size());
    for (std::size_t i = 0; i < made.m_arrSound.size(); ++i) {
        const SoundRange& a = read.m_arrSound[i];
        const SoundRange& b = made.m_arrSound[i];
        if (b.strFromClock.empty()) {
            EXPECT_EQ(a.nFromMs, b.nFromMs);
            EXPECT_EQ(a.nToMs, b.nToMs);
        }
        EXPECT_EQ(a.strFromClock, b.strFromClock);
        EXPECT_EQ(a.strToClock, b.strToClock);
        EXPECT_EQ(a.channels, b.channels);
        EXPECT_EQ(a.effect, b.effect);
    }
}

TEST(KeptRedactions, ReadsBackTheRegionsAsTheUsersOwnFileBesideTheReviewNotInThePackage)
{
    TempFolder folder;
    const std::string strPackage = folder.Folder("package");
    // A file in the package, so the snapshot below has something to compare.
    std::ofstream(strPackage + "/Video-1.mp4") << "evidence";
    const auto packageBefore = FolderState(strPackage);
    const std::string strReviews = folder / "data/qvvplayer/reviews";
    const CRedactionPlan made = SamplePlan();
    {
        // The scope destroys kept before the file is inspected, so the checks see what Keep left
        // on disk.
        CKeptRedactions kept(strReviews, kIdentity);
        // With no file yet, the plan is empty and no problem is reported.
        EXPECT_TRUE(kept.Plan().m_arrRegions.empty());
        EXPECT_TRUE(kept.Problem().empty());
        ASSERT_TRUE(kept.Keep(made)) << kept.Error();
        EXPECT_EQ(kept.FilePath(), CKeptRedactions::PathFor(strReviews, kIdentity));
    }
    struct stat info {};
    // lstat reports a link itself rather than its target. The 07777 mask includes the setuid,
    // setgid and sticky bits, so these must be clear too.
    ASSERT_EQ(lstat(CKeptRedactions::PathFor(strReviews, kIdentity).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Keeping the regions changed nothing inside the package.
    EXPECT_EQ(FolderState(strPackage), packageBefore);

    CKeptRedactions again(strReviews, kIdentity);
    EXPECT_TRUE(again.Problem().empty()) << again.Problem();
    ExpectSameRegions(again.Plan(), made);

    // Another package's regions are its own file: this one's stay as kept.
    CKeptRedactions other(strReviews, std::string(64, 'e'));
    EXPECT_TRUE(other.Plan().m_arrRegions.empty());
    EXPECT_NE(other.FilePath(), again.FilePath());
}

TEST(KeptRedactions, SetsAsideAFileThatIsNoRegionsOfThisPackageWithItsReasonAndLosesNothing)
{
    const std::string strOther = "{\"package\": \"" + std::string(64, 'e') + "\", \"regions\": []}";
    // A key box of width 0 and height 10 inside an otherwise well-formed file for this package.
    const std::string strZeroBox =
        "{\"package\": \"" + kIdentity +
        R"(", "regions": [{"label": "kid", "from": 3, "to": 9, "keys": [{"frame": 3, "x": 1, "y": 1, "w": 0, "h": 10}]}]})";
    const struct {
        std::string strContent;
        std::string strReason;
    } cases[] = {
        {"{\"package\": \"" + kIdentity + "\", \"regions\": [", "cannot be read ("},
        {strOther, "it holds the regions of another package"},
        {R"({"regions": []})", "it names no package"},
        {strZeroBox, "region 1 ('kid'): keyframe 1: the box on frame 3 is 0x10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strReason);
        TempFolder folder;
        const std::string strReviews = folder.Folder("reviews");
        const std::string strPath = CKeptRedactions::PathFor(strReviews, kIdentity);
        // The content is in place before the reader is built, since the reader looks at it on
        // construction.
        std::ofstream(strPath) << c.strContent;

        CKeptRedactions kept(strReviews, kIdentity);
        EXPECT_TRUE(kept.Plan().m_arrRegions.empty());
        EXPECT_NE(kept.Problem().find(c.strReason), std::string::npos) << kept.Problem();
        std::vector<std::string> aside;
        // Anything in the folder other than the record path is what was set aside.
        for (const auto& entry : std::filesystem::directory_iterator(strReviews))
            if (entry.path().string() != strPath)
                aside.push_back(entry.path().string());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(kept.Problem().find(aside[0]), std::string::npos);
        EXPECT_EQ(ReadFile(aside[0]), c.strContent);
        // Taking the problem clears it, as the next line checks.
        EXPECT_FALSE(kept.TakeProblem().empty());
        EXPECT_TRUE(kept.Problem().empty());

        // New regions begin in a new file; what was set aside stays whole.
        ASSERT_TRUE(kept.Keep(SamplePlan())) << kept.Error();
        EXPECT_EQ(ReadFile(aside[0]), c.strContent);
        ExpectSameRegions(CKeptRedactions(strReviews, kIdentity).Plan(), SamplePlan());
    }
}

TEST(KeptRedactions, SetsAsideALinkAtItsNameAndNeverReadsOrWritesThroughIt)
{
    TempFolder folder;
    const std::string strReviews = folder.Folder("reviews");
    const std::string strTarget = folder / "elsewhere.json";
    std::ofstream(strTarget) << "not mine";
    const std::string strPath = CKeptRedactions::PathFor(strReviews, kIdentity);
    // A symbolic link placed at the record's name, pointing to a file outside the reviews folder.
    ASSERT_EQ(symlink(strTarget.c_str(), strPath.c_str()), 0);

    CKeptRedactions kept(strReviews, kIdentity);
    EXPECT_NE(kept.Problem().find("it is a link"), std::string::npos) << kept.Problem();
    ASSERT_TRUE(kept.Keep(SamplePlan())) << kept.Error();
    struct stat info {};
    // After Keep, the name holds a regular file, and the file the link pointed to still reads "not
    // mine".
    ASSERT_EQ(lstat(strPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFile(strTarget), "not mine");
}

} // namespace
