#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One picture as the engine decodes it, 8-bit 4:2:0: a plane of luma at the
// picture's size, then a plane of each colour difference (Cb, Cr) at half
// its width and height, rounded up. Rows of a plane lie arrPitch bytes apart
// in one block of memory; rows and lines are padded, so that a converter
// writing whole blocks stays inside it.
struct CPlanarPicture {
    static constexpr int kPlanes = 3;

    int nWidth = 0;
    int nHeight = 0;
    std::array<int, kPlanes> arrPitch{};
    std::array<int, kPlanes> arrLines{};
    std::array<std::size_t, kPlanes> arrOffset{};
    std::vector<std::uint8_t> arrBytes;

    // Lays the planes out for a picture of nWidth x nHeight and makes room
    // for them (sizes of 0 or less: an empty picture).
    void LayOut(int nNewWidth, int nNewHeight);
    const std::uint8_t* Plane(int nPlane) const { return arrBytes.data() + arrOffset[std::size_t(nPlane)]; }
    std::uint8_t* Plane(int nPlane) { return arrBytes.data() + arrOffset[std::size_t(nPlane)]; }
};
