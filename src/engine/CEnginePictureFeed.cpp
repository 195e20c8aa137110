#include "engine/CEnginePictureFeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

CEnginePictureFeed::CEnginePictureFeed(Ready ready)
    : m_ready(std::move(ready)), m_pPool(std::make_shared<Pool>())
{
}

void CEnginePictureFeed::AttachTo(libvlc_media_player_t* pPlayer)
{
    libvlc_video_set_callbacks(pPlayer, &CEnginePictureFeed::Lock, &CEnginePictureFeed::Unlock,
                               &CEnginePictureFeed::Display, this);
    libvlc_video_set_format_callbacks(pPlayer, &CEnginePictureFeed::Format, &CEnginePictureFeed::Cleanup);
}

void CEnginePictureFeed::ExpectPictureSize(unsigned nWidth, unsigned nHeight)
{
    std::lock_guard<std::mutex> guard(m_pPool->lock);
    m_pPool->nExpectedWidth = nWidth;
    m_pPool->nExpectedHeight = nHeight;
}

std::shared_ptr<const CPlanarPicture> CEnginePictureFeed::Take()
{
    std::shared_ptr<CPlanarPicture> pReady;
    {
        std::lock_guard<std::mutex> guard(m_pPool->lock);
        pReady = std::move(m_pPool->pReady);
        if (!pReady)
            return nullptr;
        if (Buffer* pBuffer = m_pPool->Find(pReady.get()))
            ++pBuffer->nTaken;
    }
    // The last copy of the hold lets go of the buffer under the pool's
    // lock (made outside it: a failed making lets go at once); the hold
    // keeps the pool and the pixels alive meanwhile.
    CPlanarPicture* pPicture = pReady.get();
    return std::shared_ptr<const CPlanarPicture>(
        pPicture, [pPool = m_pPool, pKeep = std::move(pReady)](const CPlanarPicture* pHeld) {
            std::lock_guard<std::mutex> release(pPool->lock);
            if (Buffer* pBuffer = pPool->Find(pHeld))
                --pBuffer->nTaken;
        });
}

std::uint64_t CEnginePictureFeed::Shown() const
{
    std::lock_guard<std::mutex> guard(m_pPool->lock);
    return m_pPool->nShown;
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

CEnginePictureFeed::Buffer* CEnginePictureFeed::Pool::Find(const void* pPicture)
{
    for (Buffer& buffer : arrBuffers)
        if (buffer.pPicture.get() == pPicture)
            return &buffer;
    return nullptr;
}

std::shared_ptr<CPlanarPicture> CEnginePictureFeed::Pool::NewPicture() const
{
    auto pPicture = std::make_shared<CPlanarPicture>();
    pPicture->LayOut(nWidth, nHeight);
    return pPicture;
}

unsigned CEnginePictureFeed::Format(void** ppOpaque, char* strChroma, unsigned* pWidth, unsigned* pHeight,
                                    unsigned* pPitches, unsigned* pLines)
{
    Pool& pool = *static_cast<CEnginePictureFeed*>(*ppOpaque)->m_pPool;
    std::lock_guard<std::mutex> guard(pool.lock);
    if (*pWidth == 0 || *pHeight == 0)
        return 0;
    // The picture within the decoder's size is taken as it is.
    if (pool.nExpectedWidth > 0 && pool.nExpectedHeight > 0 && pool.nExpectedWidth <= *pWidth &&
        pool.nExpectedHeight <= *pHeight) {
        *pWidth = pool.nExpectedWidth;
        *pHeight = pool.nExpectedHeight;
    }
    Bound(*pWidth, *pHeight);
    // Planar 4:2:0, as the engine's decoders give most recordings: a
    // picture comes copied, not converted.
    std::memcpy(strChroma, "I420", 4);
    pool.nWidth = static_cast<int>(*pWidth);
    pool.nHeight = static_cast<int>(*pHeight);
    CPlanarPicture layout;
    layout.LayOut(pool.nWidth, pool.nHeight);
    for (int i = 0; i < CPlanarPicture::kPlanes; ++i) {
        pPitches[i] = static_cast<unsigned>(layout.arrPitch[std::size_t(i)]);
        pLines[i] = static_cast<unsigned>(layout.arrLines[std::size_t(i)]);
    }
    // Buffers of another size are not filled again (a taker's hold keeps
    // its own alive).
    pool.arrBuffers.clear();
    pool.pSpare.reset();
    pool.pReady.reset();
    // Two pictures in the engine's hands: one shown while the next is made.
    return 2;
}

void CEnginePictureFeed::Cleanup(void* pOpaque)
{
    Pool& pool = *static_cast<CEnginePictureFeed*>(pOpaque)->m_pPool;
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.arrBuffers.clear();
    pool.pSpare.reset();
    pool.pReady.reset();
}

void* CEnginePictureFeed::Lock(void* pOpaque, void** ppPlanes)
{
    Pool& pool = *static_cast<CEnginePictureFeed*>(pOpaque)->m_pPool;
    std::lock_guard<std::mutex> guard(pool.lock);
    CPlanarPicture* pPicture = nullptr;
    // Free: not in the engine, not ready, no hold of a taker left.
    for (Buffer& buffer : pool.arrBuffers)
        if (!buffer.bInEngine && buffer.nTaken == 0 && buffer.pPicture != pool.pReady) {
            buffer.bInEngine = true;
            pPicture = buffer.pPicture.get();
            break;
        }
    if (pPicture == nullptr && pool.arrBuffers.size() < kMaxBuffers) {
        pool.arrBuffers.push_back({pool.NewPicture(), true, 0});
        pPicture = pool.arrBuffers.back().pPicture.get();
    }
    if (pPicture == nullptr) {
        if (!pool.pSpare)
            pool.pSpare = pool.NewPicture();
        pPicture = pool.pSpare.get();
    }
    for (int i = 0; i < CPlanarPicture::kPlanes; ++i)
        ppPlanes[i] = pPicture->Plane(i);
    return pPicture;
}

void CEnginePictureFeed::Unlock(void* pOpaque, void* pPicture, void* const* /*ppPlanes*/)
{
    Pool& pool = *static_cast<CEnginePictureFeed*>(pOpaque)->m_pPool;
    std::lock_guard<std::mutex> guard(pool.lock);
    if (Buffer* pBuffer = pool.Find(pPicture))
        pBuffer->bInEngine = false;
}

void CEnginePictureFeed::Display(void* pOpaque, void* pPicture)
{
    auto* pFeed = static_cast<CEnginePictureFeed*>(pOpaque);
    Pool& pool = *pFeed->m_pPool;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        Buffer* pBuffer = pool.Find(pPicture);
        if (pBuffer == nullptr)
            return; // the spare: filled, never shown
        // The ready picture not taken is dropped for the newer one.
        pool.pReady = pBuffer->pPicture;
        ++pool.nShown;
    }
    if (pFeed->m_ready)
        pFeed->m_ready();
}
