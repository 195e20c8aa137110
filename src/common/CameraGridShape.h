#pragma once

// Columns and rows of a grid that shows n cameras: two side by side, three
// or four as 2 x 2, then the smallest square-ish grid that holds them all
// (9 as 3 x 3, 16 as 4 x 4).
struct CameraGridShape {
    int nColumns = 0;
    int nRows = 0;

    static CameraGridShape For(int nCameras);
    bool operator==(const CameraGridShape&) const = default;
};
