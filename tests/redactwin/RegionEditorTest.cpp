// Editing regions on a recording's frames: drawing, moving, resizing and
// deleting, a box set on another frame becoming a keyframe, every box cut to
// the picture, and the suggestions accepted or rejected.

#include "redactwin/CRegionEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Handle = CRegionEditor::Handle;

// Frames are 0 to 99; a Draw on frame 100 is refused below.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 100;

// An editor holding one rectangle drawn on frame 10 at (100, 80) 40 x 30.
CRegionEditor OneRegion()
{
    CRegionEditor editor;
    // The editor cuts and checks boxes and frames against this picture size and frame count.
    editor.SetPicture(kWidth, kHeight, kFrames);
    // The corners are given bottom-right first, which still gives 100,80 40x30; Draw returns the
    // new region's index, 0.
    EXPECT_EQ(
        editor.Draw(10, 140, 110, 100, 80, RedactionShape::rectangle, "reviewer", "2026-12-15T00:00:00Z"), 0);
    return editor;
}

// The expected frame and box of one keyframe.
struct Key {
    int nFrame;
    RedactionBox box;
};

} // namespace

TEST(RegionEditor, DrawsMovesResizesAndDeletesKeepingBoxesInThePicture)
{
    // The box OneRegion draws; the region then runs from frame 10 to the recording's last frame,
    // 99.
    const RedactionBox kStart{100, 80, 40, 30};
    // edit performs one case's edits and returns whether the editor accepted them all.
    const struct Case {
        const char* szName;
        std::function<bool(CRegionEditor&)> edit;
        // The region's frames and keys afterwards; no keys: it is gone.
        int nFrom;
        int nTo;
        std::vector<Key> arrKeys;
    } cases[] = {
        {"drawn from its corners in either order, to the recording's end",
         [](CRegionEditor&) { return true; },
         10,
         99,
         {{10, kStart}}},
        {"moved on its own frame",
         [&](CRegionEditor& e) { return e.Move(0, 10, kStart, 15, -5); },
         10,
         99,
         {{10, {115, 75, 40, 30}}}},
        {"moved past the edge stays whole inside",
         [&](CRegionEditor& e) { return e.Move(0, 10, kStart, 500, -500); },
         10,
         99,
         {{10, {280, 0, 40, 30}}}},
        {"its corner dragged out",
         [&](CRegionEditor& e) { return e.Resize(0, 10, kStart, Handle::BottomRight, 20, 10); },
         10,
         99,
         {{10, {100, 80, 60, 40}}}},
        {"its left edge dragged past the right one stops a few pixels short",
         [&](CRegionEditor& e) { return e.Resize(0, 10, kStart, Handle::Left, 100, 0); },
         10,
         99,
         {{10, {136, 80, CRegionEditor::kMinSide, 30}}}},
        {"its top edge dragged off the picture is cut at the edge",
         [&](CRegionEditor& e) { return e.Resize(0, 10, kStart, Handle::Top, 0, -200); },
         10,
         99,
         {{10, {100, 0, 40, 110}}}},
        {"a box set on a later frame is a second keyframe",
         [&](CRegionEditor& e) { return e.Move(0, 50, kStart, 40, 0); },
         10,
         99,
         {{10, kStart}, {50, {140, 80, 40, 30}}}},
        {"a box set on an earlier frame widens the region back to it",
         [&](CRegionEditor& e) { return e.Move(0, 4, kStart, 0, 20); },
         4,
         99,
         {{4, {100, 100, 40, 30}}, {10, kStart}}},
        {"a box set again on a keyframe replaces it",
         [&](CRegionEditor& e) { return e.Move(0, 10, kStart, 1, 1) && e.Move(0, 10, kStart, 2, 2); },
         10,
         99,
         {{10, {102, 82, 40, 30}}}},
        {"deleted", [](CRegionEditor& e) { return e.Delete(0); }, 0, 0, {}},
    };
    // Each case starts from a fresh OneRegion, so no case sees another's edits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CRegionEditor editor = OneRegion();
        ASSERT_TRUE(c.edit(editor));
        // An empty key list marks the case in which the region is gone.
        if (c.arrKeys.empty()) {
            EXPECT_EQ(editor.Count(), 0);
            continue;
        }
        ASSERT_EQ(editor.Count(), 1);
        const CRedactionRegion& region = editor.Region(0);
        EXPECT_EQ(region.m_nFrom, c.nFrom);
        EXPECT_EQ(region.m_nTo, c.nTo);
        ASSERT_EQ(region.m_arrKeys.size(), c.arrKeys.size());
        for (std::size_t i = 0; i < c.arrKeys.size(); ++i) {
            EXPECT_EQ(region.m_arrKeys[i].nFrame, c.arrKeys[i].nFrame) << i;
            EXPECT_EQ(region.m_arrKeys[i].box, c.arrKeys[i].box) << i;
            // Each key here is set by hand, so its source is drawn, even when an edit replaced or
            // added it.
            EXPECT_EQ(region.m_arrKeys[i].source, KeySource::drawn) << i;
        }
        // Every box of every frame lies within the picture.
        for (int nFrame = region.m_nFrom; nFrame <= region.m_nTo; ++nFrame) {
            const std::optional<RedactionBox> box = region.BoxAt(nFrame);
            ASSERT_TRUE(box) << nFrame;
            EXPECT_TRUE(box->x >= 0 && box->y >= 0 && box->x + box->w <= kWidth && box->y + box->h <= kHeight)
                << nFrame;
        }
    }
}

TEST(RegionEditor, RefusesWhatIsNoBoxAndNamesNewRegionsFreely)
{
    CRegionEditor editor = OneRegion();
    const struct {
        const char* szName;
        // Draw's frame and its two corners.
        int nFrame, x0, y0, x1, y1;
    } refused[] = {
        {"a click, no drag", 20, 50, 50, 50, 50},
        {"thinner than the smallest side", 20, 50, 50, 52, 90},
        {"wholly beside the picture", 20, -80, -80, -10, -10},
        {"on a frame past the end", kFrames, 10, 10, 60, 60},
        {"on no frame", -1, 10, 10, 60, 60},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.szName);
        // A refused Draw returns -1 and adds no region, as the count of 1 below shows. "thinner"
        // is 2 pixels wide.
        EXPECT_EQ(editor.Draw(c.nFrame, c.x0, c.y0, c.x1, c.y1, RedactionShape::rectangle, "", ""), -1);
    }
    EXPECT_EQ(editor.Count(), 1);
    // Region 3 doesn't exist, so Move refuses it.
    EXPECT_FALSE(editor.Move(3, 10, {0, 0, 10, 10}, 1, 1));
    EXPECT_FALSE(editor.Delete(-1));

    // A box partly off the picture is cut to it; the next free name is taken.
    ASSERT_TRUE(editor.SetLabel(0, "bystander 1"));
    // Corners 300,200 to 400,300 are cut at 320 and 240, giving 20x40.
    ASSERT_EQ(editor.Draw(0, 300, 200, 400, 300, RedactionShape::ellipse, "", ""), 1);
    EXPECT_EQ(editor.Region(1).m_arrKeys[0].box, (RedactionBox{300, 200, 20, 40}));
    EXPECT_EQ(editor.Region(1).m_shape, RedactionShape::ellipse);
    // With region 0 relabelled, "region 1" is free, so the new region takes it; the next takes
    // "region 2".
    EXPECT_EQ(editor.Region(1).m_strLabel, "region 1");
    ASSERT_EQ(editor.Draw(0, 0, 0, 10, 10, RedactionShape::rectangle, "", ""), 2);
    EXPECT_EQ(editor.Region(2).m_strLabel, "region 2");
}

TEST(RegionEditor, FindsTheBoxAndTheHandleUnderThePoint)
{
    CRegionEditor editor = OneRegion(); // (100, 80) to (140, 110) from frame 10
    // A point and frame, with the region index (-1 for none) and handle HitTest should find there.
    const struct {
        double x, y;
        int nFrame;
        int nRegion;
        Handle handle;
    } cases[] = {
        {120, 95, 10, 0, Handle::Inside},
        {101, 95, 10, 0, Handle::Left},
        {139, 95, 10, 0, Handle::Right},
        {120, 78, 10, 0, Handle::Top},
        {120, 112, 10, 0, Handle::Bottom},
        {98, 79, 10, 0, Handle::TopLeft},
        {141, 111, 10, 0, Handle::BottomRight},
        {141, 80, 10, 0, Handle::TopRight},
        {100, 110, 10, 0, Handle::BottomLeft},
        {200, 95, 10, -1, Handle::None},
        // Before the region's first frame it has no box.
        {120, 95, 9, -1, Handle::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // The last argument is how near, in pixels, a point must be to an edge to grab it: 101 is
        // 1 from the left edge 100, 78 is 2 above the top 80, and 98,79 is near both of those
        // edges, so it finds the corner.
        const CRegionEditor::Hit hit = editor.HitTest(c.nFrame, c.x, c.y, 3.0);
        EXPECT_EQ(hit.nRegion, c.nRegion);
        EXPECT_EQ(hit.handle, c.handle);
    }
    // Of two boxes over a point, the one drawn last lies on top.
    ASSERT_EQ(editor.Draw(10, 110, 90, 130, 100, RedactionShape::rectangle, "", ""), 1);
    // The second box lies inside the first; with a 1-pixel reach the point is inside both, and the
    // later region, index 1, wins.
    EXPECT_EQ(editor.HitTest(10, 120, 95, 1.0).nRegion, 1);
}

TEST(RegionEditor, SuggestionsAreAcceptedOrRejectedOneByOneOrAllAtOnce)
{
    CRegionEditor editor = OneRegion();
    // The editor's regions are taken out as a plan, changed, and loaded back with SetPlan.
    CRedactionPlan plan = editor.Plan();
    CRedactionRegion suggestion = plan.m_arrRegions[0];
    suggestion.m_bSuggested = true;
    suggestion.m_arrKeys[0].source = KeySource::suggested;
    // Three copies of region 0, marked as suggestions, are added after it.
    plan.m_arrRegions.insert(plan.m_arrRegions.end(), 3, suggestion);
    // The added tracked key on frame 60 makes region 0 show as "tracked" below.
    plan.m_arrRegions[0].m_arrKeys.push_back({60, {0, 0, 8, 8}, KeySource::tracked, false, std::nullopt});
    editor.SetPlan(plan);

    // Each region's StateName, with "+" when IsCovered holds and "-" otherwise.
    const auto states = [&] {
        std::vector<std::string> arrStates;
        for (int i = 0; i < editor.Count(); ++i)
            arrStates.push_back(CRegionEditor::StateName(editor.Region(i)) +
                                std::string(CRegionEditor::IsCovered(editor.Region(i)) ? "+" : "-"));
        return arrStates;
    };
    // Pending suggestions are not yet covered; region 0 is.
    EXPECT_EQ(states(), (std::vector<std::string>{"tracked+", "suggested-", "suggested-", "suggested-"}));
    EXPECT_FALSE(editor.Accept(0)); // not a suggestion
    EXPECT_TRUE(editor.Accept(1));
    EXPECT_TRUE(editor.Reject(2));
    // Region 1 is already accepted and region 2 rejected, so only region 3 is newly accepted, and
    // the count is 1.
    EXPECT_EQ(editor.AcceptAll(), 1); // the rejected one stays rejected
    EXPECT_EQ(states(), (std::vector<std::string>{"tracked+", "accepted+", "rejected-", "accepted+"}));
    // With no suggestion still pending, AcceptAll accepts nothing.
    EXPECT_EQ(editor.AcceptAll(), 0);
    // Changed its mind: a rejected suggestion accepted after all.
    EXPECT_TRUE(editor.Accept(2));
    EXPECT_EQ(states()[2], "accepted+");
}
