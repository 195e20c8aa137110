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

  private:
    void Run();

    const std::shared_ptr<const CFrameIndex> m_pIndex;
    // Set by the destructor: a decode under way gives up.
    std::atomic<bool> m_bStopping{false};
    // Only the worker's thread touches the decoder.
    CFrameDecoder m_decoder;
    Delivery m_deliver;
    // The request not yet taken, and the stop flag (m_lock).
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bPending = false;
    int m_nFrame = -1;
    std::uint64_t m_nTag = 0;
    bool m_bStop = false;
    std::thread m_thread;
};
