#pragma once

#include "frames/CFrameDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs a frame decoder on a thread of its own. The UI thread asks for a
// frame; the newest request wins (held keys ask faster than a key-frame
// interval decodes), and each answer goes to a callback on the worker's
// thread, which must only post it on.
//
// Between requests the worker makes the pictures of the two neighbours of
// the frame it last answered, so a step either way is a look-up: the one
// after first (the usual way), then the one before (a look-up in the
// decoded pictures, unless the frame opens its interval). A request that
// comes meanwhile stops that work at the next packet (the decoder stays
// where it stopped), unless it asks for the frame being made. It costs two
// converted pictures beyond the one on screen (16 MB at 1920 x 1080).
class CFrameWorker {
  public:
    // The picture (null when the frame cannot be decoded) and the tag the
    // request carried.
    using Delivery =
        std::function<void(std::shared_ptr<const CFramePicture> pPicture, int nFrame, std::uint64_t nTag)>;

    CFrameWorker(std::string strPath, std::shared_ptr<const CFrameIndex> pIndex, Delivery deliver);
    // Waits for a decode under way to end; nothing is delivered after.
    ~CFrameWorker();
    CFrameWorker(const CFrameWorker&) = delete;
    CFrameWorker& operator=(const CFrameWorker&) = delete;

    void Request(int nFrame, std::uint64_t nTag);
    const CFrameIndex& Index() const { return *m_pIndex; }
    // Whether decoding showed the index's order is not the video's (any
    // thread): no frame is given from then on.
    bool IndexContradicted() const { return m_decoder.OrderContradicted(); }

  private:
    void Run();
    // The frame's picture: one made ahead, or decoded now.
    std::shared_ptr<const CFramePicture> Take(int nFrame);
    // Makes the neighbours of nFrame ahead; gives up when a request comes.
    void Prepare(int nFrame);

    const std::shared_ptr<const CFrameIndex> m_pIndex;
    // Set when a decode is to give up: by the destructor, and by a request
    // that comes while neighbours are made ahead.
    std::atomic<bool> m_bGiveUp{false};
    // Only the worker's thread touches the decoder and the pictures made
    // ahead.
    CFrameDecoder m_decoder;
    std::shared_ptr<const CFramePicture> m_pBefore;
    std::shared_ptr<const CFramePicture> m_pAfter;
    // The last answer (a step back and forth asks for it again).
    std::shared_ptr<const CFramePicture> m_pShown;
    Delivery m_deliver;
    // The request not yet taken, the stop flag and whether neighbours are
    // being made (m_lock).
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bPending = false;
    int m_nFrame = -1;
    std::uint64_t m_nTag = 0;
    bool m_bStop = false;
    bool m_bPreparing = false;
    // The neighbour being made ahead (-1: none): a request for it waits for
    // it instead of stopping it.
    int m_nPreparing = -1;
    std::thread m_thread;
};
