// Tracking and Find Faces on a recording of the test's own: the astronaut
// photograph of python3-skimage's data moving on a known path over a gravel
// texture (1280x720, 10 s at 25 frames a second), and the same with the
// photograph gone after 6 s.

#include "frames/CFrameIndexer.h"
#include "redact/CRedactionPlan.h"
#include "redact/PlanJson.h"
#include "support/FolderState.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "track/CKeyframeTracking.h"
#include "track/CRegionTracker.h"
#include "track/CTrackPictures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

using namespace qvvtest;

namespace {

// Ten seconds at 25 frames a second; the tests assert that the frame index of the moving recording
// has exactly this many frames.
constexpr int kFrames = 250;
// The overlay's enable expression lte(n,150) draws the photograph on frames 0 to 150, so 151 is
// the first frame without it; in the one-based frames that qvvinspect prints, that is frame 152.
constexpr int kGoneAt = 150; // the photograph's last frame, from 0, in the second recording
// Both pictures are read from here; Recordings throws when either one is unreadable, so every test
// that calls Recorded() fails rather than tracking an empty recording.
constexpr const char* kPhotos = "/usr/lib/python3/dist-packages/skimage/data/";

// The face within the photograph as it is drawn (400x400).
constexpr RedactionBox kFaceInPhoto{140, 56, 74, 88};

// Where the photograph lies on a frame (from 0): the overlay's own
// expressions, evaluated the same way.
RedactionBox FaceOn(int nFrame)
{
    // This is the same arithmetic as the overlay's x and y, with std::floor taken before the int
    // cast, just as floor() is applied before the doubling. On frame 0, x is 80 and y is 160, so
    // the face is at {220, 216, 74, 88}.
    const int x = 80 + 3 * nFrame;
    const int y = 160 + 2 * static_cast<int>(std::floor(70 * std::sin(nFrame / 25.0)));
    return {x + kFaceInPhoto.x, y + kFaceInPhoto.y, kFaceInPhoto.w, kFaceInPhoto.h};
}

// Width and height of the overlap come from the nearer far edges minus the farther near edges;
// either one at zero or below means no overlap. For {0,0,10,10} and {5,5,10,10}, that gives 5 by
// 5, so 25.
double SharedArea(const RedactionBox& a, const RedactionBox& b)
{
    const int w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const int h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? static_cast<double>(w) * h : 0.0;
}

// The overlap divided by the union, where the union is both areas minus the overlap. The example
// above gives 25 / (100 + 100 - 25), about 0.14. The tests count a box as close at 0.5 or more.
double Iou(const RedactionBox& a, const RedactionBox& b)
{
    const double fShared = SharedArea(a, b);
    return fShared / (static_cast<double>(a.w) * a.h + static_cast<double>(b.w) * b.h - fShared);
}

// Quiet flags and -y come first so that a rerun overwrites an earlier file. A timeout or a signal
// leaves status at -1, which also throws, with ffmpeg's errors attached.
void RunFfmpeg(const std::vector<std::string>& args)
{
    std::vector<std::string> full = {"-hide_banner", "-loglevel", "error", "-y"};
    full.insert(full.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram("ffmpeg", full, {}, 300s);
    if (run.status != 0)
        throw std::runtime_error("ffmpeg failed: " + run.err);
}

// Both stills loop at 25 fps and are scaled: the gravel to 1280x720, the astronaut to 400x400.
// eval=frame re-evaluates the position on every frame. strEnable is appended to the overlay's
// options, so an empty string draws on every frame. -t 10 caps the result at 250 frames, and -g 50
// puts a keyframe every 50 frames.
std::string MakeRecording(const std::string& strPath, const std::string& strEnable)
{
    RunFfmpeg({"-loop",
               "1",
               "-framerate",
               "25",
               "-i",
               std::string(kPhotos) + "gravel.png",
               "-loop",
               "1",
               "-framerate",
               "25",
               "-i",
               std::string(kPhotos) + "astronaut.png",
               "-filter_complex",
               "[0]scale=1280:720,format=rgb24[bg];[1]scale=400:400,format=rgb24[fg];"
               "[bg][fg]overlay=x='80+3*n':y='160+2*floor(70*sin(n/25))':format=rgb:eval=frame" +
                   strEnable + ",format=yuv420p",
               "-t",
               "10",
               "-c:v",
               "libx264",
               "-preset",
               "ultrafast",
               "-g",
               "50",
               strPath});
    return strPath;
}

// The two recordings, made once; each in a folder of its own, so outputs go
// elsewhere.
struct Recordings {
    // The folder lives as long as the static Recordings, so the recordings are removed only when
    // the program ends.
    TempFolder dir{"qvvtrack"};
    std::string strMoving;
    std::string strGone;
    // If this constructor throws, the static in Recorded() stays uninitialized, and the next call
    // tries the construction again.
    Recordings()
    {
        for (const char* pPhoto : {"astronaut.png", "gravel.png"})
            if (::access((std::string(kPhotos) + pPhoto).c_str(), R_OK) != 0)
                throw std::runtime_error(
                    std::string(kPhotos) + pPhoto +
                    " is missing: install the Debian package python3-skimage (./setup.sh)");
        strMoving = MakeRecording(dir.Folder("moving") + "/moving.mp4", "");
        strGone = MakeRecording(dir.Folder("gone") + "/gone.mp4",
                                ":enable='lte(n," + std::to_string(kGoneAt) + ")'");
    }
};

// The recordings are made on first use and shared by every test in the run, so ffmpeg encodes them
// only once.
const Recordings& Recorded()
{
    static const Recordings recordings;
    return recordings;
}

// The stop flag is never set, and a failed read throws with the path. The index is shared as
// const, so several CTrackPictures can use one read.
std::shared_ptr<const CFrameIndex> IndexOf(const std::string& strPath)
{
    std::string strError;
    const std::atomic<bool> stop{false};
    std::optional<CFrameIndex> index = CFrameIndexer::Read(strPath, stop, strError);
    if (!index)
        throw std::runtime_error(strPath + ": " + strError);
    return std::make_shared<const CFrameIndex>(std::move(*index));
}

// This runs the built qvvinspect with the test's own environment. The 600 s deadline allows for
// whole-recording tracking and face finding.
ProgramRun Inspect(const std::vector<std::string>& args)
{
    return RunProgram(QVV_BIN_DIR "/qvvinspect", args, {}, 600s);
}

// Each case builds a fresh CTrackPictures and CRegionTracker, one following forward and one
// backward. An nLostAt of -1 means the face was never lost.
TEST(RegionTracking, FollowsTheFaceFromOneKeyframeEitherWay)
{
    const std::string strPath = Recorded().strMoving;
    const auto pIndex = IndexOf(strPath);
    ASSERT_EQ(pIndex->Count(), kFrames);
    const struct {
        int nFrom;
        int nTo;
    } cases[] = {{0, kFrames - 1}, {kFrames - 1, 0}};
    for (const auto& c : cases) {
        CTrackPictures pictures(strPath, pIndex, 1.0);
        CRegionTracker tracker(pictures);
        const std::atomic<bool> stop{false};
        const CRegionTracker::Outcome outcome = tracker.Follow(c.nFrom, FaceOn(c.nFrom), c.nTo, stop);
        EXPECT_TRUE(outcome.strError.empty()) << outcome.strError;
        EXPECT_EQ(outcome.nLostAt, -1) << "from frame " << c.nFrom;
        int nClose = 0;
        for (const RedactionKey& key : outcome.arrKeys) {
            EXPECT_EQ(key.source, KeySource::tracked);
            nClose += Iou(key.box, FaceOn(key.nFrame)) >= 0.5 ? 1 : 0;
        }
        // Every frame but the one started from, each once, in order.
        ASSERT_EQ(outcome.arrKeys.size(), static_cast<std::size_t>(kFrames - 1));
        // The first key is the neighbour of the start: frame 1 when going forward, frame 248 when
        // going back from 249.
        EXPECT_EQ(outcome.arrKeys.front().nFrame, c.nFrom + (c.nTo > c.nFrom ? 1 : -1));
        EXPECT_EQ(outcome.arrKeys.back().nFrame, c.nTo);
        // 0.98 × 249 is 244.02, so at least 245 keys must reach an IoU of 0.5.
        EXPECT_GE(nClose, 0.98 * (kFrames - 1)) << "from frame " << c.nFrom;
    }
}

TEST(RegionTracking, StopsWhereTheContentGoes)
{
    const std::string strPath = Recorded().strGone;
    const auto pIndex = IndexOf(strPath);
    CTrackPictures pictures(strPath, pIndex, 1.0);
    CRegionTracker tracker(pictures);
    const std::atomic<bool> stop{false};
    const CRegionTracker::Outcome outcome = tracker.Follow(0, FaceOn(0), kFrames - 1, stop);
    // Loss must be reported within five frames after the photograph goes, that is, on frames 151
    // to 155.
    EXPECT_GT(outcome.nLostAt, kGoneAt);
    EXPECT_LE(outcome.nLostAt, kGoneAt + 5);
    ASSERT_FALSE(outcome.arrKeys.empty());
    // Keys stop one frame before the loss, so no box is kept for a frame without the face.
    EXPECT_EQ(outcome.arrKeys.back().nFrame, outcome.nLostAt - 1);

    // Stopped at once: nothing followed.
    const std::atomic<bool> stopped{true};
    // The same tracker is reused with the stop flag already set; it must report bStopped and give
    // no keys.
    const CRegionTracker::Outcome none = tracker.Follow(0, FaceOn(0), kFrames - 1, stopped);
    EXPECT_TRUE(none.bStopped);
    EXPECT_TRUE(none.arrKeys.empty());
}

// A region's keys given by the reviewer stay and bound the tracking: back
// from the first to the region's start, forward from each to the next; a
// key marked lost keeps its frames open, and a tracked key of an earlier run
// is replaced.
TEST(RegionTracking, TracksARegionFromItsKeyframesKeepingThoseGiven)
{
    const std::string strPath = Recorded().strMoving;
    CTrackPictures pictures(strPath, IndexOf(strPath), 1.0);
    CRedactionRegion region;
    region.m_strLabel = "bystander 1";
    region.m_bTrack = true;
    region.m_nFrom = 0;
    region.m_nTo = kFrames - 1;
    RedactionKey lost;
    lost.nFrame = 119;
    lost.bLost = true;
    RedactionKey stale;
    stale.nFrame = 150;
    stale.box = {0, 0, 10, 10};
    stale.source = KeySource::tracked;
    RedactionKey first;
    first.nFrame = 49;
    first.box = FaceOn(49);
    RedactionKey last = first;
    last.nFrame = 199;
    last.box = FaceOn(199);
    // The stale key at 150, a tracked 10x10 box far from the face, lies inside the gap that the
    // lost key opens. It has to disappear, or it would be counted among the boxes.
    region.m_arrKeys = {first, lost, stale, last};
    CKeyframeTracking::Outcome outcome;
    std::string strError;
    const std::atomic<bool> stop{false};
    double fLastShare = 0;
    ASSERT_TRUE(CKeyframeTracking::Track(
        region, pictures, CRegionTracker::kMargin, stop, [&fLastShare](double f) { fLastShare = f; }, outcome,
        strError))
        << strError;
    EXPECT_TRUE(outcome.arrLosses.empty());
    // The progress callback's last share must be 1.0, meaning the run reached its end.
    EXPECT_EQ(fLastShare, 1.0);
    // Frames 1 to 49 back, 51 to 119 and 201 to 250 forward; 121 to 199 open.
    const std::vector<FrameSpan> arrGaps = region.Gaps(0, kFrames - 1);
    ASSERT_EQ(arrGaps.size(), 1u);
    EXPECT_EQ(arrGaps[0].nFirst, 119);
    // The open gap runs from the lost key at 119 up to just before the drawn key at 199: 80
    // frames.
    EXPECT_EQ(arrGaps[0].nLast, 198);
    int nClose = 0, nBoxes = 0;
    for (const RedactionKey& key : region.m_arrKeys) {
        EXPECT_EQ(key.source, key.nFrame == 49 || key.nFrame == 119 || key.nFrame == 199 ? KeySource::drawn
                                                                                         : KeySource::tracked)
            << "frame " << key.nFrame;
        if (key.bLost)
            continue;
        ++nBoxes;
        nClose += Iou(key.box, FaceOn(key.nFrame)) >= 0.5 ? 1 : 0;
    }
    // 250 frames minus the 80 of the gap leaves 170 boxes: 0 to 118 (119 boxes) and 199 to 249 (51
    // boxes).
    EXPECT_EQ(nBoxes, kFrames - 80);
    EXPECT_GE(nClose, 0.98 * nBoxes);
}

// qvvinspect --redact with a region to track from its one keyframe: the
// copy is made with the tracker's boxes, which the log keeps; where the
// content goes, the frame is named and nothing is written.
TEST(RegionTracking, RedactedCopyTracksARegionMarkedSo)
{
    TempFolder out("qvvtrackout");
    const std::string strPlan = out / "plan.json";
    const RedactionBox start = FaceOn(0);
    // The plan counts frames from 1, so key frame 1 is frame 0, drawn at FaceOn(0).
    std::ofstream(strPlan) << R"({"regions": [{"label": "bystander 1", "from": 1, "to": 250, "track": true,
        "keys": [{"frame": 1, "x": )"
                           << start.x << R"(, "y": )" << start.y << R"(, "w": )" << start.w << R"(, "h": )"
                           << start.h << "}]}]}";
    const ProgramRun run =
        Inspect({"--redact", Recorded().strMoving, "--plan", strPlan, "--out", out / "copy.mp4"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The log keeps a tracked box on every frame after the one drawn.
    std::string strError;
    // The log is written beside the copy, under the copy's name with .redaction.json.
    const std::optional<PlanJson> log = PlanJson::Parse(ReadFile(out / "copy.redaction.json"), strError);
    ASSERT_TRUE(log) << strError;
    const PlanJson* pRegions = log->Member("regions");
    ASSERT_TRUE(pRegions != nullptr && pRegions->arrItems.size() == 1);
    const PlanJson* pKeys = pRegions->arrItems[0].Member("keys");
    ASSERT_TRUE(pKeys != nullptr);
    ASSERT_EQ(pKeys->arrItems.size(), static_cast<std::size_t>(kFrames));
    int nClose = 0;
    // Index 0 is the drawn key, so it is skipped. Key i is compared to FaceOn(i). A missing box
    // member reads as -1, which keeps that key from counting as close.
    for (std::size_t i = 1; i < pKeys->arrItems.size(); ++i) {
        const PlanJson& key = pKeys->arrItems[i];
        const PlanJson* pBox = key.Member("box");
        ASSERT_TRUE(pBox != nullptr && key.Member("source") != nullptr) << "key " << i;
        EXPECT_EQ(key.Member("source")->strValue, "tracked");
        const auto at = [pBox](const char* pName) {
            const PlanJson* pValue = pBox->Member(pName);
            return pValue != nullptr ? static_cast<int>(pValue->fValue) : -1;
        };
        nClose += Iou({at("x"), at("y"), at("w"), at("h")}, FaceOn(static_cast<int>(i))) >= 0.5 ? 1 : 0;
    }
    EXPECT_GE(nClose, 0.98 * (kFrames - 1));

    // The snapshot must be unchanged after the failing run: the refusal writes neither a copy nor
    // a log.
    const auto before = FolderState(out.Path());
    const ProgramRun lost =
        Inspect({"--redact", Recorded().strGone, "--plan", strPlan, "--out", out / "gone.mp4"});
    EXPECT_EQ(lost.status, 1) << lost.err;
    // 152 is the one-based name of frame 151, the first frame without the photograph. The region
    // then has no box from there to frame 250.
    const std::string strFrom = std::to_string(kGoneAt + 2);
    EXPECT_NE(lost.err.find("the tracker lost 'bystander 1' at frame " + strFrom), std::string::npos)
        << lost.err;
    EXPECT_NE(lost.err.find("Region 'bystander 1' has no box on frames " + strFrom + " to 250"),
              std::string::npos)
        << lost.err;
    EXPECT_EQ(FolderState(out.Path()), before);
}

TEST(FindFaces, SuggestsARegionOverTheFaceOnNearlyEveryFrame)
{
    TempFolder out("qvvfacesout");
    const std::string strPlan = out / "faces.json";
    const ProgramRun run = Inspect({"--find-faces", Recorded().strMoving, "--out", strPlan});
    // Every region must come out as an unaccepted suggestion, which leaves the reviewer to accept
    // it.
    ASSERT_EQ(run.status, 0) << run.err;
    std::string strError;
    const std::optional<CRedactionPlan> plan = CRedactionPlan::Read(strPlan, strError);
    ASSERT_TRUE(plan) << strError;
    ASSERT_FALSE(plan->m_arrRegions.empty());
    for (const CRedactionRegion& region : plan->m_arrRegions) {
        EXPECT_TRUE(region.m_bSuggested) << region.m_strLabel;
        EXPECT_FALSE(region.m_bAccepted) << region.m_strLabel;
    }
    // Covered: a suggestion's box on the frame holds at least 90 % of the face.
    int nCovered = 0;
    for (int nFrame = 0; nFrame < kFrames; ++nFrame) {
        const RedactionBox face = FaceOn(nFrame);
        bool bCovered = false;
        for (const CRedactionRegion& region : plan->m_arrRegions)
            if (const std::optional<RedactionBox> box = region.BoxAt(nFrame))
                bCovered = bCovered || SharedArea(*box, face) >= 0.9 * face.w * face.h;
        nCovered += bCovered ? 1 : 0;
    }
    // 0.95 × 250 is 237.5, so at least 238 frames need a covering box.
    EXPECT_GE(nCovered, 0.95 * kFrames);
}

TEST(FindFaces, RefusesBadInputWritingNothing)
{
    const Recordings& recorded = Recorded();
    TempFolder out("qvvfacesbad");
    // This is a folder named like a plan, which the run must refuse to write onto.
    const std::string strFolder = out.Folder("a folder.json");
    // The folder exists but the file does not, so only the missing recording is at fault.
    const std::string strMissing = out.Folder("elsewhere") + "/none.mp4";
    const struct {
        const char* pName;
        std::vector<std::string> arrArgs;
        int nStatus;
        std::string strError;
    } cases[] = {
        {"missing file", {"--find-faces", strMissing, "--out", out / "p.json"}, 2, "none.mp4"},
        {"--from past the end",
         {"--find-faces", recorded.strMoving, "--from", "251", "--to", "260", "--out", out / "p.json"},
         64,
         "--from 251"},
        {"--to before --from",
         {"--find-faces", recorded.strMoving, "--from", "20", "--to", "10", "--out", out / "p.json"},
         64,
         "before frame 20"},
        {"beside the recording",
         {"--find-faces", recorded.strMoving, "--out", recorded.strMoving + ".json"},
         1,
         "the plan would go into"},
        {"onto a folder", {"--find-faces", recorded.strMoving, "--out", strFolder}, 1, "a folder.json"},
        {"no --out", {"--find-faces", recorded.strMoving}, 64, "--find-faces needs --out"},
    };
    // The snapshot of the recordings' folder checks that no case, "beside the recording" included,
    // left anything next to the recording.
    const auto recordingBefore = FolderState(recorded.dir.Path());
    for (const auto& c : cases) {
        const auto before = FolderState(out.Path());
        const ProgramRun run = Inspect(c.arrArgs);
        // The expected statuses are 2 for a missing input, 64 for bad usage, and 1 for a refused
        // output.
        EXPECT_EQ(run.status, c.nStatus) << c.pName << ": " << run.err;
        EXPECT_NE(run.err.find(c.strError), std::string::npos) << c.pName << ": " << run.err;
        EXPECT_EQ(FolderState(out.Path()), before) << c.pName;
    }
    EXPECT_EQ(FolderState(recorded.dir.Path()), recordingBefore);

    // A link at the plan's name is replaced, never written through.
    const std::string strTarget = out / "target.json";
    std::ofstream(strTarget) << "kept";
    ASSERT_EQ(::symlink(strTarget.c_str(), (out / "linked.json").c_str()), 0);
    const ProgramRun linked = Inspect(
        {"--find-faces", recorded.strMoving, "--from", "1", "--to", "10", "--out", out / "linked.json"});
    ASSERT_EQ(linked.status, 0) << linked.err;
    struct stat info {};
    // lstat looks at the link itself, so a regular file here means the link was replaced rather
    // than followed.
    ASSERT_EQ(::lstat((out / "linked.json").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFile(strTarget), "kept");
}

} // namespace
