// A clip kept, and the cameras' clips kept together, are each one entry in
// their package's disclosure record: the clip files with the hashes
// sha256sum prints, the recordings, the frames and their clock times.

#include "clips/ClipDisclosure.h"
#include "frames/CFrameIndex.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/PackageReviewIdentity.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using qvvtest::RunProgram;
using qvvtest::TempFolder;

TEST(ClipDisclosure, AClipAndACameraSetAreEachOneEntryOfTheirPackage)
{
    TempFolder folder{"qvvclipdisclose"};
    // The old value, or an empty string when unset, is kept so the last line can put it back;
    // meanwhile any data folder derived from XDG_DATA_HOME lies inside the temporary folder, so
    // the record read below holds only this test's entries.
    const std::string strOld = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const std::string strPackage = folder.Folder("package");
    // 25 frames a second; the clock from the recording's name.
    std::vector<std::int64_t> arrPts;
    // Frame i has time i × 40, so frame 10 (counted from 0) is at 400 and frame 19 at 760, the two
    // numbers given with each camera below.
    for (int i = 0; i < 50; ++i)
        arrPts.push_back(i * 40);
    // One index serves both requests, because rear is copied from front.
    const auto pIndex = std::make_shared<const CFrameIndex>(arrPts, std::vector<std::int64_t>{0}, 1, 1000);
    ClipRequest front;
    front.strSource = folder.File("package/EVENT1/1/front_20150611154500.mp4", "front recording");
    front.strPackageDir = strPackage;
    front.strCamera = "1";
    // Counted from 0; the record reports them from 1 as frames 11 to 20.
    front.nFirst = 10;
    front.nLast = 19;
    front.pIndex = pIndex;
    ClipRequest rear = front;
    rear.strSource = folder.File("package/EVENT1/2/rear_20150611154500.mp4", "rear recording");
    rear.strCamera = "2";
    // Only rear is captioned, which is why the single clip's entry below has kind clipCaptioned.
    rear.way = ClipRequest::Way::Captions;
    CClipExport::Outcome frontClip;
    frontClip.strClip = folder.File("out/front-clip.mp4", "front clip");
    CClipExport::Outcome rearClip;
    rearClip.strClip = folder.File("out/rear-clip.mp4", "rear clip");

    // Queued before the camera set, so its entry is the record's first and the set's is the
    // second.
    QueueClipDisclosure(rear, rearClip, "qvvplayer");
    // Both cameras name the same frames; 400 to 760 are the times of frames 10 and 19 on the
    // shared index.
    QueueCameraClipsDisclosure({{front, 400, 760}, {rear, 400, 760}}, {frontClip, rearClip}, "qvvplayer");
    // A clip of a recording of no package is entered nowhere.
    ClipRequest loose = front;
    // With no package folder the clip belongs to no record; the count of two below shows it added
    // nothing.
    loose.strPackageDir.clear();
    QueueClipDisclosure(loose, frontClip, "qvvplayer");
    // Waits for the queued entries so the record is read only after they are written.
    WaitForDisclosures();

    // The record is found under the reviews folder by the package's identity hash.
    const CDisclosureRecord record(CReviewStore::ReviewsFolder(), PackageReviewIdentity(strPackage).sha256,
                                   "package");
    ASSERT_EQ(record.Entries().size(), 2u) << record.Problem();
    const DisclosureEntry& clip = record.Entries()[0];
    EXPECT_EQ(clip.kind, DisclosureKind::clipCaptioned);
    ASSERT_EQ(clip.files.size(), 1u);
    // sha256sum prints the 64 hex digits of the hash before the file name; only those digits are
    // compared.
    EXPECT_EQ(clip.files[0].sha256, RunProgram("sha256sum", {rearClip.strClip}).out.substr(0, 64));
    EXPECT_EQ(clip.frames, "frames 11 to 20");
    // A prefix test: the times must begin with the name's 15:45:00 plus frame 10's 400 ms.
    EXPECT_EQ(clip.times.rfind("clock times 2015-06-11 15:45:00.400", 0), 0u) << clip.times;
    ASSERT_EQ(clip.sources.size(), 1u);
    // The source is named relative to the package folder.
    EXPECT_EQ(clip.sources[0].file, "EVENT1/2/rear_20150611154500.mp4");

    const DisclosureEntry& set = record.Entries()[1];
    EXPECT_EQ(set.kind, DisclosureKind::cameraClips);
    ASSERT_EQ(set.files.size(), 2u);
    EXPECT_EQ(set.files[0].sha256, RunProgram("sha256sum", {frontClip.strClip}).out.substr(0, 64));
    EXPECT_EQ(set.files[1].sha256, RunProgram("sha256sum", {rearClip.strClip}).out.substr(0, 64));
    EXPECT_EQ(set.sources.size(), 2u);
    // Each camera's name, then its frames counted from 1, in the order the requests were given,
    // joined by a semicolon.
    EXPECT_EQ(set.frames, "1 frames 11 to 20; 2 frames 11 to 20");
    ::setenv("XDG_DATA_HOME", strOld.c_str(), 1);
}

} // namespace
