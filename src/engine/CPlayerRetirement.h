#pragma once

#include "engine/VlcHandles.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Stops and releases the engine players an engine client is done with, on a
// thread of its own, so that the UI thread never waits for the engine to
// close a file: closing one joins the engine's input thread, which may be
// deep in a hostile file for seconds. The client hands a player over and
// goes on with a new one at once; players are stopped and released one
// after another, oldest first, each followed by what was handed over with
// it (run on the worker thread; it must only post, or look at state under
// its owner's locks).
//
// One per engine client, owned by it. The destructor finishes every player
// handed over, then ends the thread: a player is never left running and
// never outlives the engine instance's owner.
class CPlayerRetirement {
  public:
    CPlayerRetirement();
    ~CPlayerRetirement();
    CPlayerRetirement(const CPlayerRetirement&) = delete;
    CPlayerRetirement& operator=(const CPlayerRetirement&) = delete;

    // Takes the player (its events detached by the caller); `after` runs on
    // the worker thread once it is stopped and released.
    void Retire(VlcPlayerPtr pPlayer, std::function<void()> after = {});
    // A seam for tests: runs on the worker thread before each player is
    // stopped.
    void SetBeforeStopHook(std::function<void()> hook);
    // Whether every player handed over has been released.
    bool Idle();

  private:
    struct Job {
        VlcPlayerPtr pPlayer;
        std::function<void()> after;
    };
    void Loop();

    // m_arrJobs, m_bBusy, m_bStop and m_beforeStop are shared with the thread (m_lock).
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_arrJobs;
    bool m_bBusy = false;
    bool m_bStop = false;
    std::function<void()> m_beforeStop;
    std::thread m_thread;
};
