#pragma once

// Columns and rows of a grid that shows n cameras: two side by side, three
// or four as 2 x 2, then the smallest square-ish grid that holds them all
// (9 as 3 x 3, 16 as 4 x 4). No more than kMostShown cameras are shown at
// once, so no grid is larger than 4 x 4.
struct CameraGridShape {
    static constexpr int kMostShown = 16;

    int nColumns = 0;
    int nRows = 0;

    static CameraGridShape For(int nCameras);
    bool operator==(const CameraGridShape&) const = default;
};
