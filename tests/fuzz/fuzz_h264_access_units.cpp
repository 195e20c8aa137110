// The check of H.264 packets read uncut from a transport stream: any bytes,
// split into packets anywhere, are answered without a crash, a hang or a
// read beyond the packet; a packet taken is one that starts with a start
// code and has no zero at its end.

#include "frames/CH264AccessUnits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Where the next packet ends: at the next access unit delimiter (00 00 00 01
// 09) after nFrom, or at the end.
std::size_t NextDelimiter(const std::uint8_t* pData, std::size_t nSize, std::size_t nFrom)
{
    for (std::size_t i = nFrom + 1; i + 5 <= nSize; ++i)
        if (pData[i] == 0 && pData[i + 1] == 0 && pData[i + 2] == 0 && pData[i + 3] == 1 && pData[i + 4] == 9)
            return i;
    return nSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    // The first byte says how the rest is cut into packets: at each access
    // unit delimiter (its top bit set), as a muxer stores the pictures, or
    // every (n + 1) * 16 bytes. Each packet is copied to a buffer of its own
    // size, so that a read past it is seen.
    if (nSize < 1)
        return 0;
    const bool bAtDelimiters = (pData[0] & 0x80) != 0;
    const std::size_t nStep = (std::size_t(pData[0] & 0x7f) + 1) * 16;
    CH264AccessUnits units;
    for (std::size_t nAt = 1; nAt < nSize;) {
        const std::size_t nEnd =
            bAtDelimiters ? NextDelimiter(pData, nSize, nAt) : std::min(nSize, nAt + nStep);
        const std::vector<std::uint8_t> packet(pData + nAt, pData + nEnd);
        CH264AccessUnits::Picture picture;
        const bool bTaken = units.Add(packet.data(), static_cast<int>(packet.size()), picture);
        if (bTaken && (packet.size() < 4 || packet.back() == 0 || packet[0] != 0 || packet[1] != 0))
            std::abort();
        nAt = nEnd;
    }
    return 0;
}
