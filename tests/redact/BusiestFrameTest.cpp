// The frame a redacted copy's page shows: the first with the most regions
// that have a box there, a tracked region's frames without a box, a lost
// key's gap and the span of the copy taken into account.

#include "redact/BusiestFrame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Key {
    int nFrame;
    bool bLost = false;
};

CRedactionRegion Region(int nFrom, int nTo, std::vector<Key> arrKeys, bool bTrack = false)
{
    CRedactionRegion region;
    region.m_nFrom = nFrom;
    region.m_nTo = nTo;
    region.m_bTrack = bTrack;
    for (const Key& key : arrKeys) {
        RedactionKey redactionKey;
        redactionKey.nFrame = key.nFrame;
        redactionKey.bLost = key.bLost;
        redactionKey.box = {10, 10, 20, 20};
        region.m_arrKeys.push_back(redactionKey);
    }
    return region;
}

TEST(BusiestFrame, IsTheFirstFrameWithTheMostBoxes)
{
    struct Case {
        const char* pName;
        std::vector<CRedactionRegion> arrRegions;
        int nFirst;
        int nLast;
        std::optional<BusiestFrame> expected;
    };
    const std::vector<Case> arrCases = {
        // Tracked: boxes on 0-9 and on 30 alone (lost from 10, none after
        // the last key); the other two meet on 20-25 first.
        {"lost and tracked",
         {Region(0, 99, {{0}, {10, true}, {30}}, true), Region(15, 25, {{15}}), Region(20, 40, {{20}})},
         0,
         99,
         BusiestFrame{20, 2}},
        {"one ends where the next begins",
         {Region(0, 9, {{0}}), Region(10, 19, {{10}})},
         0,
         19,
         BusiestFrame{0, 1}},
        {"the copy's span", {Region(0, 3, {{0}}), Region(6, 20, {{6}})}, 5, 8, BusiestFrame{6, 1}},
        {"no box in the span", {Region(0, 3, {{0}}), Region(10, 20, {{10, true}})}, 4, 30, std::nullopt},
    };
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.pName);
        std::vector<const CRedactionRegion*> arrRegions;
        for (const CRedactionRegion& region : test.arrRegions)
            arrRegions.push_back(&region);
        const std::optional<BusiestFrame> busiest = FindBusiestFrame(arrRegions, test.nFirst, test.nLast);
        ASSERT_EQ(busiest.has_value(), test.expected.has_value());
        if (busiest) {
            EXPECT_EQ(busiest->nFrame, test.expected->nFrame);
            EXPECT_EQ(busiest->nRegions, test.expected->nRegions);
        }
    }
}

} // namespace
