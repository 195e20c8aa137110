#pragma once

#include <cstdint>

// Whether the packets a transport stream carries its H.264 video in (one
// PES each, as the demuxer gives them when it does not cut them itself)
// are exactly the pictures the demuxer's parser would cut from them: each
// packet one whole picture from its first byte to its last. Then the
// packets' times, places and sizes are those of the parser's pictures, and
// reading them uncut spares the parser's pass over every byte and the copy
// of every picture.
//
// The packets are fed in file order. Once one is not plainly a picture of
// its own (two pictures in it, a picture that goes on into the next, a
// start that is no start code, slices in data partitions, a recovery point
// that makes the parser call a picture a key frame without an IDR slice, a
// header this reader cannot walk), it answers false, and the pictures are
// to be cut by the parser instead. Reads only within the packet given.
class CH264AccessUnits {
  public:
    struct Picture {
        // It starts with an IDR slice, as the parser marks key frames.
        bool bKey = false;
        // It holds a parameter set, or its first slice names another picture
        // parameter set than the picture before: the picture size and frame
        // rate the stream states may change here, and nowhere else.
        bool bNewHeaders = false;
    };

    // The next packet. False: the packets cannot be taken as pictures.
    bool Add(const std::uint8_t* pData, int nSize, Picture& picture);

  private:
    // The picture parameter set the previous packet's first slice names (-1
    // before the first packet).
    std::int64_t m_nLastPictureSet = -1;
    // The first macroblock of the previous packet's last slice (-1 before
    // the first packet): a slice that starts further on continues that
    // picture.
    std::int64_t m_nLastMb = -1;
};
