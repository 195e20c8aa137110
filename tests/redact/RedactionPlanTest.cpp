// Plans as a records officer writes them, and the bad ones: each refused with
// the region named; boxes reaching out of the picture cut and noted; the box
// on every frame between and around keyframes, and the gaps named.

#include "redact/CRedactionPlan.h"
#include "redact/PlanJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The recording that Fit holds plans against: frames 0 to 74 (shown to people as 1 to 75), a
// 320x240 picture and 3000 ms of sound.
constexpr int kFrames = 75;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr long long kDurationMs = 3000;

// Builds one region's text with label "bystander 1" and frames 1 to 50; strMembers goes straight
// in before "keys", so it must be empty or end in ", ", and strKeys is the keyframe list without
// its brackets.
std::string Region(const std::string& strMembers, const std::string& strKeys)
{
    return R"({"label": "bystander 1", "from": 1, "to": 50, )" + strMembers + R"("keys": [)" + strKeys + "]}";
}

// Either list may be empty, which gives an empty JSON array.
std::string Plan(const std::string& strRegions, const std::string& strAudio = "")
{
    return R"({"regions": [)" + strRegions + R"(], "audio": [)" + strAudio + "]}";
}

// One keyframe on frame 1, inside Region's frames 1 to 50, with a 40x30 box that lies wholly
// inside the 320x240 picture.
const std::string kKey = R"({"frame": 1, "x": 10, "y": 10, "w": 40, "h": 30})";

TEST(RedactionPlan, ReadsTheDocumentedForm)
{
    std::string strError;
    // Parse returns no plan and fills strError on refusal; here the keys come out of frame order
    // and one key sets its own "source".
    const std::optional<CRedactionPlan> plan = CRedactionPlan::Parse(
        R"({"regions": [{"label": "bystander 1", "shape": "ellipse", "effect": "mosaic",
                          "from": 1, "to": 50, "track": true, "source": "suggested",
                          "keys": [{"frame": 20, "x": 100, "y": 80, "w": 120, "h": 140},
                                   {"frame": 1, "x": 90, "y": 70, "w": 110, "h": 130, "source": "tracked"}]}],
            "audio": [{"from": "00:00:02.000", "to": "00:00:02.5", "channels": "left", "effect": "tone"}]})",
        strError);
    ASSERT_TRUE(plan) << strError;
    ASSERT_EQ(plan->m_arrRegions.size(), 1u);
    const CRedactionRegion& region = plan->m_arrRegions[0];
    EXPECT_EQ(region.m_strLabel, "bystander 1");
    EXPECT_EQ(region.m_shape, RedactionShape::ellipse);
    EXPECT_EQ(region.m_effect, RedactionEffect::mosaic);
    // Frames in the text count from 1; once parsed they count from 0, so 1 to 50 becomes 0 to 49.
    EXPECT_EQ(region.m_nFrom, 0);
    EXPECT_EQ(region.m_nTo, 49);
    EXPECT_TRUE(region.m_bTrack);
    EXPECT_TRUE(region.m_bSuggested);
    ASSERT_EQ(region.m_arrKeys.size(), 2u);
    EXPECT_EQ(region.m_arrKeys[0].nFrame, 0); // sorted by frame
    // The key written second (frame 1) now comes first and keeps the "tracked" source it named.
    EXPECT_EQ(region.m_arrKeys[0].source, KeySource::tracked);
    // Boxes are x, y, width, height, taken as written from the frame-20 key.
    EXPECT_EQ(region.m_arrKeys[1].box, (RedactionBox{100, 80, 120, 140}));
    ASSERT_EQ(plan->m_arrSound.size(), 1u);
    EXPECT_EQ(plan->m_arrSound[0].nFromMs, 2000);
    // "00:00:02.5" has a single fractional digit, read as tenths: 2 s plus 500 ms.
    EXPECT_EQ(plan->m_arrSound[0].nToMs, 2500);
    EXPECT_EQ(plan->m_arrSound[0].channels, SoundRange::Channels::left);
    EXPECT_EQ(plan->m_arrSound[0].effect, SoundRange::Effect::tone);

    // The defaults: a drawn rectangle filled solid, not tracked.
    const std::optional<CRedactionPlan> plain = CRedactionPlan::Parse(Plan(Region("", kKey)), strError);
    ASSERT_TRUE(plain) << strError;
    EXPECT_EQ(plain->m_arrRegions[0].m_shape, RedactionShape::rectangle);
    EXPECT_EQ(plain->m_arrRegions[0].m_effect, RedactionEffect::solid);
    EXPECT_FALSE(plain->m_arrRegions[0].m_bTrack);
    EXPECT_FALSE(plain->m_arrRegions[0].m_bSuggested);
}

TEST(RedactionPlan, RefusesBadPlansNamingTheRegion)
{
    std::string strManyRegions;
    // The loop runs to kMaxRegions inclusive, so the plan holds one region more than is read.
    for (std::size_t i = 0; i <= CRedactionPlan::kMaxRegions; ++i)
        strManyRegions += (i ? "," : "") + Region("", kKey);
    // An array of kMaxValues + 1 zeros; it would also fail as "not a JSON object", yet the
    // expected text shows that the value count is refused first.
    std::string strManyValues = "[0";
    for (std::size_t i = 0; i < PlanJson::kMaxValues; ++i)
        strManyValues += ",0";
    strManyValues += "]";
    // Each case pairs a bad plan with a fragment of its refusal; the fragments show 1-based frame
    // and region numbers and the region's label.
    const struct {
        const char* pName;
        std::string strPlan;
        std::string strError; // a part of the refusal
    } cases[] = {
        {"zero width", Plan(Region("", R"({"frame": 1, "x": 10, "y": 10, "w": 0, "h": 30})")),
         "region 1 ('bystander 1'): keyframe 1: the box on frame 1 is 0x30"},
        {"negative height",
         Plan(Region("", kKey) + "," + Region("", R"({"frame": 2, "x": 1, "y": 1, "w": 5, "h": -4})")),
         "region 2 ('bystander 1'): keyframe 1: the box on frame 2 is 5x-4"},
        {"frames backwards", Plan(R"({"label": "a", "from": 9, "to": 3, "keys": [)" + kKey + "]}"),
         "region 1 ('a'): its frames 9 to 3"},
        {"frame 0", Plan(R"({"label": "a", "from": 0, "to": 3, "keys": [)" + kKey + "]}"),
         "frames count from 1"},
        {"key outside", Plan(Region("", R"({"frame": 51, "x": 1, "y": 1, "w": 5, "h": 4})")),
         "frame 51 lies outside the region's frames 1 to 50"},
        {"two keys on a frame", Plan(Region("", kKey + "," + kKey)), "two keyframes on frame 1"},
        {"no keys", Plan(Region("", "")), "region 1 ('bystander 1'): needs \"keys\""},
        {"unknown effect", Plan(Region(R"("effect": "pixels", )", kKey)), "\"effect\" is pixels"},
        {"fractional frame", Plan(Region("", R"({"frame": 1.5, "x": 1, "y": 1, "w": 5, "h": 4})")),
         "\"frame\" needs a whole number"},
        {"time without hours", Plan("", R"({"from": "02.000", "to": "00:00:03.000"})"),
         "sound range 1: \"from\" is 02.000: not a media time"},
        {"time with letters", Plan("", R"({"from": "00:00:01.000", "to": "00:00:0x.000"})"),
         "\"to\" is 00:00:0x.000"},
        {"time backwards", Plan("", R"({"from": "00:00:02.000", "to": "00:00:01.000"})"),
         "not after its start"},
        {"too many regions", Plan(strManyRegions), "at most 10000 are read"},
        {"larger than 16 MiB", std::string(CRedactionPlan::kMaxBytes + 1, ' '), "larger than 16 MiB"},
        {"nested too deeply", std::string(100, '[') + std::string(100, ']'), "nested too deeply"},
        {"too many values", strManyValues, "more than 2000000 values"},
        {"broken JSON", R"({"regions": [)", "line 1: the plan ends early"},
        {"not an object", "[]", "not a JSON object"},
    };
    // Every case must be refused, and the refusal must contain the case's fragment; matching a
    // part leaves the rest of the wording free.
    for (const auto& c : cases) {
        std::string strError;
        EXPECT_FALSE(CRedactionPlan::Parse(c.strPlan, strError)) << c.pName;
        EXPECT_NE(strError.find(c.strError), std::string::npos) << c.pName << ": " << strError;
    }
}

TEST(RedactionPlan, HoldsThePlanAgainstTheRecording)
{
    const struct {
        const char* pName;
        std::string strPlan;
        std::string strError; // empty: fits
        std::string strNote;  // a part of the one note expected (empty: none)
    } cases[] = {
        {"fits", Plan(Region("", kKey)), "", ""},
        {"frames past the end",
         Plan(
             R"({"label": "plate", "from": 70, "to": 76, "keys": [{"frame": 70, "x": 1, "y": 1, "w": 5, "h": 4}]})"),
         "region 1 ('plate'): its frames 70 to 76 go past the recording's last frame, 75", ""},
        {"box outside", Plan(Region("", R"({"frame": 1, "x": 320, "y": 10, "w": 40, "h": 30})")),
         "region 1 ('bystander 1'): the box on frame 1 (40x30 at 320,10) lies outside the 320x240 picture",
         ""},
        {"box reaching out", Plan(Region("", R"({"frame": 1, "x": -10, "y": 220, "w": 40, "h": 30})")), "",
         "the box on frame 1 (40x30 at -10,220) reaches out of the picture; only its part in it is covered, "
         "30x20 at 0,220"},
        {"sound after the end", Plan("", R"({"from": "00:00:03.000", "to": "00:00:04.000"})"),
         "sound range 1: it starts at 00:00:03.000, after the recording's end", ""},
        {"clock times", Plan("", R"({"from": "2015-06-11 15:45:01.000", "to": "00:00:02.500"})"), "", ""},
        {"clock time not of the recording",
         Plan("", R"({"from": "2015-06-11 15:45:01.000", "to": "2015-06-12 15:45:02.000"})"),
         "sound range 1: \"to\" is 2015-06-12 15:45:02.000: not a clock time of this recording", ""},
        {"clock times backwards", Plan("", R"({"from": "2015-06-11 15:45:01.000", "to": "00:00:00.500"})"),
         "sound range 1: it ends at 00:00:00.500, not after its start 00:00:01.000", ""},
    };
    // The recording's clock: 15:45:00 on its day is its first frame.
    const CRedactionPlan::ClockReader clock = [](std::string_view text) -> std::optional<long long> {
        // Only this text is a clock time of the recording, one second after its first frame; any
        // other clock-looking text gets nullopt, which Fit reports as "not a clock time of this
        // recording".
        if (text == "2015-06-11 15:45:01.000")
            return 1000;
        return std::nullopt;
    };
    // Each plan must parse, so every failure here comes from Fit.
    for (const auto& c : cases) {
        std::string strError;
        std::optional<CRedactionPlan> plan = CRedactionPlan::Parse(c.strPlan, strError);
        ASSERT_TRUE(plan) << c.pName << ": " << strError;
        std::vector<std::string> arrNotes;
        // Fit returns false and fills strError when the plan doesn't fit, and appends notes for
        // boxes it cuts. "sound after the end" starts at exactly 3000 ms, the duration, and is
        // still refused. "box outside" starts at x 320, the picture's width.
        const bool bFits = plan->Fit(kFrames, kWidth, kHeight, kDurationMs, clock, arrNotes, strError);
        EXPECT_EQ(bFits, c.strError.empty()) << c.pName;
        // An empty expected error is found at position 0 of any string, so fitting cases pass this
        // check whatever strError holds.
        EXPECT_NE(strError.find(c.strError), std::string::npos) << c.pName << ": " << strError;
        ASSERT_EQ(arrNotes.size(), c.strNote.empty() ? 0u : 1u) << c.pName;
        // Of these cases only "clock times" fits with sound: its clock-time start becomes 1000 ms
        // through the reader, and its media-time end stays 2500.
        if (bFits && !plan->m_arrSound.empty()) {
            EXPECT_EQ(plan->m_arrSound[0].nFromMs, 1000) << c.pName;
            EXPECT_EQ(plan->m_arrSound[0].nToMs, 2500) << c.pName;
        }
        if (!c.strNote.empty()) {
            EXPECT_NE(arrNotes[0].find(c.strNote), std::string::npos) << arrNotes[0];
            // The box is kept whole (an ellipse keeps its shape); its part in
            // the picture is noted for the log.
            const RedactionKey& key = plan->m_arrRegions[0].m_arrKeys[0];
            EXPECT_EQ(key.box, (RedactionBox{-10, 220, 40, 30}));
            // Worked: x -10 to 30 is cut to 0 to 30 (width 30), and y 220 to 250 is cut to 220 to
            // 240 (height 20).
            EXPECT_EQ(key.inPicture, (RedactionBox{0, 220, 30, 20}));
        }
    }
}

// Builds a region directly, without Parse, so frames count from 0 (default 0 to 99) and keys are
// given in frame order, as Parse leaves them.
CRedactionRegion RegionWith(std::vector<RedactionKey> arrKeys, bool bTrack, int nFrom = 0, int nTo = 99)
{
    CRedactionRegion region;
    region.m_strLabel = "bystander 1";
    region.m_nFrom = nFrom;
    region.m_nTo = nTo;
    region.m_bTrack = bTrack;
    region.m_arrKeys = std::move(arrKeys);
    return region;
}

TEST(RedactionRegion, GivesEveryFrameItsBoxOrNamesTheGap)
{
    // The fourth member is true only on the key named lost below; the last one is the in-picture
    // box, left empty here.
    const RedactionKey first{10, {0, 0, 10, 10}, KeySource::drawn, false, {}};
    const RedactionKey last{20, {100, 50, 30, 20}, KeySource::drawn, false, {}};
    const CRedactionRegion drawn = RegionWith({first, last}, false);

    // On a keyframe the key's box is returned exactly.
    EXPECT_EQ(drawn.BoxAt(10), first.box);
    EXPECT_EQ(drawn.BoxAt(20), last.box);
    // Halfway: each edge halfway between the keys' edges.
    EXPECT_EQ(drawn.BoxAt(15), (RedactionBox{50, 25, 20, 15}));
    // Three tenths of the way: edges 30 to 46 across, 15 to 28 down.
    EXPECT_EQ(drawn.BoxAt(13), (RedactionBox{30, 15, 16, 13}));
    // A ninth of the way up from the first key on a 9-frame stretch cuts outward:
    // right edge 10 + 120 / 9 = 23.3 becomes 24, left 100 / 9 = 11.1 becomes 11.
    const CRedactionRegion nine = RegionWith({{0, {0, 0, 10, 10}, KeySource::drawn, false, {}},
                                              {9, {100, 50, 30, 20}, KeySource::drawn, false, {}}},
                                             false);
    // Worked: top 50 / 9 = 5.6 becomes 5, and bottom 10 + 60 / 9 = 16.7 becomes 17, so the height
    // is 12.
    EXPECT_EQ(nine.BoxAt(1), (RedactionBox{11, 5, 13, 12}));
    // Before the first key and after the last, the nearest key's box stands.
    EXPECT_EQ(drawn.BoxAt(0), first.box);
    // Frame 99 is the region's m_nTo, the last frame that still has a box.
    EXPECT_EQ(drawn.BoxAt(99), last.box);
    EXPECT_FALSE(drawn.BoxAt(100)); // past the region
    // An untracked region holds its nearest key's box across its whole span, so it has no gaps.
    EXPECT_TRUE(drawn.Gaps(0, 99).empty());

    // A tracked region's frames beyond its keys are the tracker's: until it
    // has given them boxes they are gaps.
    const CRedactionRegion tracked = RegionWith({first, last}, true);
    // The gaps are frames 0 to 9, before the key on 10, and 21 to 99, after the key on 20.
    const std::vector<FrameSpan> arrTracked = tracked.Gaps(0, 99);
    ASSERT_EQ(arrTracked.size(), 2u);
    EXPECT_EQ(arrTracked[0].nFirst, 0);
    EXPECT_EQ(arrTracked[0].nLast, 9);
    EXPECT_EQ(arrTracked[1].nFirst, 21);
    EXPECT_EQ(arrTracked[1].nLast, 99);
    // GapText counts frames from 1: span 0 to 9 is shown as 1 to 10, and the offered start 11 is
    // the first key's frame 10 plus one.
    EXPECT_EQ(tracked.GapText(arrTracked[0]),
              "Region 'bystander 1' has no box on frames 1 to 10: draw it there or start the region at 11");
    // Span 21 to 99 is shown as 22 to 100; the offered end 21 is the last key's frame 20 shown
    // 1-based.
    EXPECT_EQ(tracked.GapText(arrTracked[1]),
              "Region 'bystander 1' has no box on frames 22 to 100: draw it there or end the region at 21");
    // Only the frames asked for are looked at.
    EXPECT_TRUE(tracked.Gaps(10, 20).empty());

    // Where the tracker lost the content, there is no box until the next key.
    const RedactionKey lost{412, {}, KeySource::tracked, true, {}};
    const RedactionKey found{419, {5, 5, 10, 10}, KeySource::drawn, false, {}};
    const CRedactionRegion slipped =
        RegionWith({{400, {0, 0, 10, 10}, KeySource::tracked, false, {}}, lost, found}, false, 400, 430);
    // Frame 411 keeps the frame-400 box unchanged rather than moving toward the lost key.
    EXPECT_EQ(slipped.BoxAt(411), (RedactionBox{0, 0, 10, 10}));
    // Asking about frames 0 to 1000 still gives one gap, from the lost key on 412 up to 418, the
    // frame before the found key; frames after 419 hold the found box.
    const std::vector<FrameSpan> arrSlipped = slipped.Gaps(0, 1000);
    ASSERT_EQ(arrSlipped.size(), 1u);
    // 412 to 418 is shown as 413 to 419, and the offered end 412 is frame 411, the last frame with
    // a box, counted from 1.
    EXPECT_EQ(slipped.GapText(arrSlipped[0]),
              "Region 'bystander 1' has no box on frames 413 to 419: draw it there or end the region at 412");
    // A region with no box at all.
    const CRedactionRegion empty = RegionWith({lost}, false, 412, 412);
    ASSERT_EQ(empty.Gaps(0, 1000).size(), 1u);
    EXPECT_EQ(empty.GapText(empty.Gaps(0, 1000)[0]),
              "Region 'bystander 1' has no box on frame 413: draw it there or delete the region");
}

} // namespace
