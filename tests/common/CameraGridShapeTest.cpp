/*
 * Checks the columns and rows of a camera grid for counts from negative to beyond the most shown
 * at once. It also checks that each grid has a cell for every camera it shows.
 */
#include "common/CameraGridShape.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(CameraGridShape, TwoSideBySideThreeAndFourAsTwoByTwoUpToSixteenAndNoLarger)
{
    struct Case {
        int nCameras, nColumns, nRows;
    };
    // Five cameras give 3 by 2, six cells with one left empty; ten give 4 by 3, twelve cells.
    const Case arrCases[] = {{0, 0, 0},
                             {1, 1, 1},
                             {2, 2, 1},
                             {3, 2, 2},
                             {4, 2, 2},
                             {5, 3, 2},
                             {6, 3, 2},
                             {7, 3, 3},
                             {9, 3, 3},
                             {10, 4, 3},
                             {12, 4, 3},
                             {13, 4, 4},
                             {16, 4, 4},
                             {-1, 0, 0},
                             // No more are shown at once.
                             {17, 4, 4},
                             {100, 4, 4}};
    for (const Case& c : arrCases) {
        const CameraGridShape shape = CameraGridShape::For(c.nCameras);
        // The shape is compared as a whole. In the next check, the clamp counts a negative number
        // as no cameras and caps larger numbers at kMostShown.
        EXPECT_EQ(shape, (CameraGridShape{c.nColumns, c.nRows})) << c.nCameras;
        // Every camera shown has a cell.
        EXPECT_GE(shape.nColumns * shape.nRows, std::clamp(c.nCameras, 0, CameraGridShape::kMostShown));
    }
}
