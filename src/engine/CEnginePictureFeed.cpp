#include "engine/CEnginePictureFeed.h"

#include <cmath>
#include <cstring>
#include <utility>

CEnginePictureFeed::CEnginePictureFeed(Ready ready) : m_ready(std::move(ready)) {}

void CEnginePictureFeed::AttachTo(libvlc_media_player_t* pPlayer)
{
    libvlc_video_set_callbacks(pPlayer, &CEnginePictureFeed::Lock, &CEnginePictureFeed::Unlock,
                               &CEnginePictureFeed::Display, this);
    libvlc_video_set_format_callbacks(pPlayer, &CEnginePictureFeed::Format, &CEnginePictureFeed::Cleanup);
}

void CEnginePictureFeed::ExpectPictureSize(unsigned nWidth, unsigned nHeight)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nExpectedWidth = nWidth;
    m_nExpectedHeight = nHeight;
}

std::shared_ptr<const CFramePicture> CEnginePictureFeed::Take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::move(m_pReady);
}

std::uint64_t CEnginePictureFeed::Shown() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nShown;
}

void CEnginePictureFeed::Bound(unsigned& nWidth, unsigned& nHeight)
{
    const std::uint64_t nPixels = std::uint64_t(nWidth) * nHeight;
    if (nPixels <= kMaxPixels)
        return;
    const double fScale = std::sqrt(double(kMaxPixels) / double(nPixels));
    nWidth = std::max(1u, static_cast<unsigned>(nWidth * fScale));
    nHeight = std::max(1u, static_cast<unsigned>(nHeight * fScale));
}

std::shared_ptr<CFramePicture> CEnginePictureFeed::NewPicture() const
{
    auto pPicture = std::make_shared<CFramePicture>();
    pPicture->nWidth = m_nWidth;
    pPicture->nHeight = m_nHeight;
    pPicture->arrPixels.resize(std::size_t(m_nWidth) * std::size_t(m_nHeight) * 4u);
    return pPicture;
}

unsigned CEnginePictureFeed::Format(void** ppOpaque, char* strChroma, unsigned* pWidth, unsigned* pHeight,
                                    unsigned* pPitches, unsigned* pLines)
{
    auto* pFeed = static_cast<CEnginePictureFeed*>(*ppOpaque);
    std::lock_guard<std::mutex> guard(pFeed->m_lock);
    if (*pWidth == 0 || *pHeight == 0)
        return 0;
    // The picture within the decoder's size is taken as it is.
    if (pFeed->m_nExpectedWidth > 0 && pFeed->m_nExpectedHeight > 0 && pFeed->m_nExpectedWidth <= *pWidth &&
        pFeed->m_nExpectedHeight <= *pHeight) {
        *pWidth = pFeed->m_nExpectedWidth;
        *pHeight = pFeed->m_nExpectedHeight;
    }
    Bound(*pWidth, *pHeight);
    // 32-bit RGB in the machine's order: B, G, R, X in memory.
    std::memcpy(strChroma, "RV32", 4);
    pPitches[0] = *pWidth * 4u;
    pLines[0] = *pHeight;
    pFeed->m_nWidth = static_cast<int>(*pWidth);
    pFeed->m_nHeight = static_cast<int>(*pHeight);
    // Buffers of another size are not filled again.
    pFeed->m_arrBuffers.clear();
    pFeed->m_pSpare.reset();
    // Two pictures in the engine's hands: one shown while the next is made.
    return 4;
}

void CEnginePictureFeed::Cleanup(void* pOpaque)
{
    auto* pFeed = static_cast<CEnginePictureFeed*>(pOpaque);
    std::lock_guard<std::mutex> guard(pFeed->m_lock);
    pFeed->m_arrBuffers.clear();
    pFeed->m_pSpare.reset();
}

void* CEnginePictureFeed::Lock(void* pOpaque, void** ppPlanes)
{
    auto* pFeed = static_cast<CEnginePictureFeed*>(pOpaque);
    std::lock_guard<std::mutex> guard(pFeed->m_lock);
    CFramePicture* pPicture = nullptr;
    // Free: not in the engine, not ready, not held by a taker (under the
    // lock nobody can take a new hold on it).
    for (Buffer& buffer : pFeed->m_arrBuffers)
        if (!buffer.bInEngine && buffer.pPicture.use_count() == 1) {
            buffer.bInEngine = true;
            pPicture = buffer.pPicture.get();
            break;
        }
    if (pPicture == nullptr && pFeed->m_arrBuffers.size() < kMaxBuffers) {
        pFeed->m_arrBuffers.push_back({pFeed->NewPicture(), true});
        pPicture = pFeed->m_arrBuffers.back().pPicture.get();
    }
    if (pPicture == nullptr) {
        if (!pFeed->m_pSpare)
            pFeed->m_pSpare = pFeed->NewPicture();
        pPicture = pFeed->m_pSpare.get();
    }
    ppPlanes[0] = pPicture->arrPixels.data();
    return pPicture;
}

void CEnginePictureFeed::Unlock(void* pOpaque, void* pPicture, void* const* /*ppPlanes*/)
{
    auto* pFeed = static_cast<CEnginePictureFeed*>(pOpaque);
    std::lock_guard<std::mutex> guard(pFeed->m_lock);
    for (Buffer& buffer : pFeed->m_arrBuffers)
        if (buffer.pPicture.get() == pPicture)
            buffer.bInEngine = false;
}

void CEnginePictureFeed::Display(void* pOpaque, void* pPicture)
{
    auto* pFeed = static_cast<CEnginePictureFeed*>(pOpaque);
    {
        std::lock_guard<std::mutex> guard(pFeed->m_lock);
        bool bFound = false;
        for (Buffer& buffer : pFeed->m_arrBuffers)
            if (buffer.pPicture.get() == pPicture) {
                // The ready picture not taken is dropped for the newer one.
                pFeed->m_pReady = buffer.pPicture;
                bFound = true;
            }
        if (!bFound)
            return; // the spare: filled, never shown
        ++pFeed->m_nShown;
    }
    if (pFeed->m_ready)
        pFeed->m_ready();
}
