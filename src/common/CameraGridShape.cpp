#include "common/CameraGridShape.h"

CameraGridShape CameraGridShape::For(int nCameras)
{
    if (nCameras <= 0)
        return {};
    int nColumns = 1;
    while (nColumns * nColumns < nCameras)
        ++nColumns;
    const int nRows = (nCameras + nColumns - 1) / nColumns;
    return {nColumns, nRows};
}
