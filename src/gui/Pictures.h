#pragma once

#include <QString>

// The resource path of picture `nId` (one of the numbers in res/resource.h):
// ":/pictures/<nId>.png", or ".svg" when the picture is drawn as SVG.
QString PicturePath(int nId);
