/*
 * Picks the smallest column count whose square holds the cameras (capped at kMostShown), then just
 * enough rows: 5 cameras give 3 x 2.
 */
#include "common/CameraGridShape.h"

#include <algorithm>

CameraGridShape CameraGridShape::For(int nCameras)
{
    if (nCameras <= 0)
        return {};
    nCameras = std::min(nCameras, kMostShown);
    int nColumns = 1;
    while (nColumns * nColumns < nCameras)
        ++nColumns;
    const int nRows = (nCameras + nColumns - 1) / nColumns;
    return {nColumns, nRows};
}
