#pragma once

#include <cstdint>
#include <vector>

// One decoded frame as 32-bit pixels, byte order B, G, R, 0xFF (a 32-bit
// RGB picture on this machine), rows without padding, at the video's own
// size. nSarNum / nSarDen is the shape of one pixel (1/1: square).
struct CFramePicture {
    int nFrame = -1;
    std::int64_t nMediaMs = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nSarNum = 1;
    int nSarDen = 1;
    std::vector<std::uint8_t> arrPixels;
};
