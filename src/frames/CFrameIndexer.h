#pragma once

#include "frames/CFrameIndex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Builds the frame index of one video on a thread of its own, from the
// container's packets (never its pictures), so the first picture of the
// engine is not held up. What it found is read back on any thread once
// State() says so; the thread's end is reported through a callback that
// runs on that thread and must only post a message.
//
// Nobody waits for the thread: an indexer that goes abandons it, and the
// thread ends by itself at its next look at the stop flag, holding what it
// still reads.
class CFrameIndexer {
  public:
    enum class State { Building, Ready, Failed };

    // Starts reading at once. done (optional) is called on the indexer's
    // thread when it ends, unless the indexer went first.
    CFrameIndexer(std::string strPath, std::function<void()> done = {});
    // Abandons the thread: done is not called after this returns.
    ~CFrameIndexer();
    CFrameIndexer(const CFrameIndexer&) = delete;
    CFrameIndexer& operator=(const CFrameIndexer&) = delete;

    State GetState() const { return m_pShared->state.load(); }
    // The index once Ready, else null. Lives as long as anyone holds it.
    std::shared_ptr<const CFrameIndex> Index() const;
    // Why there is no index, once Failed.
    std::string Error() const;
    // Once Failed: the file's header claims more frames than the file
    // holds; nothing is to read its frames.
    bool Refused() const;
    const std::string& Path() const { return m_pShared->strPath; }

    // Reads the index on the calling thread. stop is looked at between
    // packets. An empty result carries the reason in strError, and
    // *pRefused (when given) says whether the file was refused.
    static std::optional<CFrameIndex> Read(const std::string& strPath, const std::atomic<bool>& stop,
                                           std::string& strError, bool* pRefused = nullptr);

    // The same from the container's packets alone, whatever the container,
    // and at most nMaxFrames frames (the index's budget).
    static std::optional<CFrameIndex> ReadPackets(const std::string& strPath, const std::atomic<bool>& stop,
                                                  std::string& strError,
                                                  int nMaxFrames = CFrameIndex::kMaxFrames);

  private:
    // What the indexer and its thread share; the thread holds it as long
    // as it runs, which may be longer than the indexer.
    struct Shared {
        std::string strPath;
        std::atomic<bool> bStop{false};
        std::atomic<State> state{State::Building};
        // pIndex, strError and bRefused are written once by the thread
        // before state leaves Building, and only read after that.
        std::shared_ptr<const CFrameIndex> pIndex;
        std::string strError;
        bool bRefused = false;
        // The callback, cleared by the indexer when it goes (lockDone).
        std::mutex lockDone;
        std::function<void()> done;
    };
    static void Run(const std::shared_ptr<Shared>& pShared);

    std::shared_ptr<Shared> m_pShared;
};
