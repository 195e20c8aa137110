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
class CFrameIndexer {
  public:
    enum class State { Building, Ready, Failed };

    // Starts reading at once. done (optional) is called on the indexer's
    // thread when it ends, unless it was stopped.
    CFrameIndexer(std::string strPath, std::function<void()> done = {});
    // Stops the thread (it gives up at its next packet) and waits for it.
    ~CFrameIndexer();
    CFrameIndexer(const CFrameIndexer&) = delete;
    CFrameIndexer& operator=(const CFrameIndexer&) = delete;

    State GetState() const { return m_state.load(); }
    // The index once Ready, else null. Lives as long as anyone holds it.
    std::shared_ptr<const CFrameIndex> Index() const;
    // Why there is no index, once Failed.
    std::string Error() const;
    const std::string& Path() const { return m_strPath; }

    // Reads the index on the calling thread. stop is looked at between
    // packets. An empty result carries the reason in strError.
    static std::optional<CFrameIndex> Read(const std::string& strPath, const std::atomic<bool>& stop,
                                           std::string& strError);

    // The same from the container's packets alone, whatever the container.
    static std::optional<CFrameIndex> ReadPackets(const std::string& strPath, const std::atomic<bool>& stop,
                                                  std::string& strError);

  private:
    void Run();

    const std::string m_strPath;
    std::function<void()> m_done;
    std::atomic<bool> m_bStop{false};
    std::atomic<State> m_state{State::Building};
    // m_pIndex and m_strError are written once by the thread before
    // m_state leaves Building, and only read after that.
    std::shared_ptr<const CFrameIndex> m_pIndex;
    std::string m_strError;
    std::thread m_thread;
};
