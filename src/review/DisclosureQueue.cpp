/*
 * Runs RecordDisclosure for each queued request on a pool with a single thread, so requests finish
 * in the order they were queued. Each result, empty or a problem text, goes to the sink if one is
 * set. The sink is read and replaced under one mutex.
 */
#include "review/DisclosureQueue.h"

#include <QThreadPool>

#include <mutex>
#include <utility>

namespace {

std::mutex g_sinkMutex;
std::function<void(const std::string&)> g_sink;

// One thread: the entries keep the order the outputs were kept in.
QThreadPool& Queue()
{
    // This pool is made on first use and never deleted. An expiry of -1 keeps its one thread alive
    // between jobs.
    static QThreadPool* pPool = [] {
        auto* pNew = new QThreadPool;
        pNew->setMaxThreadCount(1);
        pNew->setExpiryTimeout(-1);
        return pNew;
    }();
    return *pPool;
}

} // namespace

void QueueDisclosure(DisclosureRequest request)
{
    Queue().start([request = std::move(request)] {
        const std::string strProblem = RecordDisclosure(request);
        std::lock_guard lock(g_sinkMutex);
        if (g_sink)
            g_sink(strProblem);
    });
}

void SetDisclosureProblemSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void WaitForDisclosures()
{
    Queue().waitForDone();
}
