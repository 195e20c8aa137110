#pragma once

#include "frames/CPlanarPicture.h"

#include <vlc/vlc.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The engine's playing pictures handed to the player to draw itself, in
// place of the engine drawing them into its window. Where the engine's own
// output cannot show a part of the picture scaled to the window (the plain
// X11 output), the player draws the part it is zoomed to from these.
//
// The engine's video thread fills buffers of planar 4:2:0 pictures at the
// picture's size, as it decodes them (no conversion for the whole picture:
// the player converts only the part it shows), and marks the newest one
// ready; the UI thread takes it. The buffers live in a pool whose one lock guards
// which buffer the engine fills, which is ready and how many holds takers
// have on each. A taker's last hold is let go under that lock, so the
// engine fills a buffer again only after every reading of it by a taker.
class CEnginePictureFeed {
  public:
    // Called on the engine's thread after each new picture: it may only post.
    using Ready = std::function<void()>;
    // A larger picture is scaled down by the engine to this many pixels
    // (about 4K): the buffers stay bounded whatever a header claims.
    static constexpr std::uint64_t kMaxPixels = 4096ull * 2304ull;
    // Buffers the engine and the takers may hold at once; beyond them the
    // engine fills a spare that is never shown.
    static constexpr std::size_t kMaxBuffers = 8;

    explicit CEnginePictureFeed(Ready ready);
    CEnginePictureFeed(const CEnginePictureFeed&) = delete;
    CEnginePictureFeed& operator=(const CEnginePictureFeed&) = delete;

    // Gives the player this feed in place of a window; its next video
    // output draws here. The feed must outlive that output.
    void AttachTo(libvlc_media_player_t* pPlayer);
    // The video's picture size as the engine showed it. The engine offers
    // its output the decoder's size, which may hold lines below the picture
    // (240 lines come as 258), and would stretch the picture to it; told
    // the picture's size, the output takes that and the picture comes
    // unscaled. Set before the output starts.
    void ExpectPictureSize(unsigned nWidth, unsigned nHeight);
    // The newest picture not taken yet; null when none came since. It is
    // not written again while any copy of it is held, even after the feed
    // is gone.
    std::shared_ptr<const CPlanarPicture> Take();
    // Pictures the engine has shown here since the feed was made.
    std::uint64_t Shown() const;

    // The size a picture of nWidth x nHeight is drawn at: its own, or
    // scaled down, its shape kept, to at most kMaxPixels.
    static void Bound(unsigned& nWidth, unsigned& nHeight);

  private:
    struct Buffer {
        std::shared_ptr<CPlanarPicture> pPicture;
        bool bInEngine = false;
        // Takes whose holds are not all let go yet.
        int nTaken = 0;
    };
    struct Pool {
        std::mutex lock;
        int nWidth = 0;
        int nHeight = 0;
        unsigned nExpectedWidth = 0;
        unsigned nExpectedHeight = 0;
        std::vector<Buffer> arrBuffers;
        std::shared_ptr<CPlanarPicture> pSpare;
        // The newest picture shown and not taken (null: none).
        std::shared_ptr<CPlanarPicture> pReady;
        std::uint64_t nShown = 0;
        Buffer* Find(const void* pPicture);
        std::shared_ptr<CPlanarPicture> NewPicture() const;
    };

    static unsigned Format(void** ppOpaque, char* strChroma, unsigned* pWidth, unsigned* pHeight,
                           unsigned* pPitches, unsigned* pLines);
    static void Cleanup(void* pOpaque);
    static void* Lock(void* pOpaque, void** ppPlanes);
    static void Unlock(void* pOpaque, void* pPicture, void* const* ppPlanes);
    static void Display(void* pOpaque, void* pPicture);

    Ready m_ready;
    // Shared with the holds given out, which let go of their buffer in it.
    std::shared_ptr<Pool> m_pPool;
};
