#pragma once

#include <vlc/vlc.h>

#include <memory>

// Owning handles for the engine's reference-counted objects: each releases
// its one reference when it goes out of scope.

struct VlcInstanceRelease {
    void operator()(libvlc_instance_t* pInstance) const noexcept { libvlc_release(pInstance); }
};
struct VlcMediaRelease {
    void operator()(libvlc_media_t* pMedia) const noexcept { libvlc_media_release(pMedia); }
};
struct VlcPlayerRelease {
    void operator()(libvlc_media_player_t* pPlayer) const noexcept { libvlc_media_player_release(pPlayer); }
};

using VlcInstancePtr = std::unique_ptr<libvlc_instance_t, VlcInstanceRelease>;
using VlcMediaPtr = std::unique_ptr<libvlc_media_t, VlcMediaRelease>;
using VlcPlayerPtr = std::unique_ptr<libvlc_media_player_t, VlcPlayerRelease>;
