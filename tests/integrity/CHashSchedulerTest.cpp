/*
 * These tests cover CHashScheduler, which hashes requested files on its own threads and reports
 * each one through the sink handed to its constructor. It keeps what it finds by path, and Known
 * gives a kept result back. The tests check four things: kept results spare a second reading, a
 * change of size makes a result unknown, a package folder limits which files are read and which
 * results are given, and clearing the queue before destruction leaves files unhashed.
 * NewsCollector turns the sink's calls, made on the hashing threads, into counts and results that
 * the test thread can wait on under one mutex.
 */
#include "integrity/CHashScheduler.h"
#include "integrity/CSha256.h"

#include "IntegrityTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>

namespace {

// Collects the news the hashing threads send.
class NewsCollector {
  public:
    // The lambda holds this, so the collector must outlive the scheduler; in
    // StopsWhileFilesAreQueued, news is declared before the scheduler's block for that reason.
    // Only finished news is recorded, but every kind of news wakes the waiters so that they can
    // check the count again.
    CHashScheduler::Sink Sink()
    {
        return [this](HashNews news) {
            const std::lock_guard lock(m_mutex);
            if (news.kind == HashNews::Kind::finished) {
                m_order.push_back(news.path);
                m_finished[news.path] = std::move(news.result);
            }
            m_changed.notify_all();
        };
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Returns false after 30 seconds without enough finished news, which the ASSERT_TRUE calls
        // turn into a failure instead of a hung test.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_order.size() >= count; });
    }
    // Returns a copy made under the lock, so the test can index it with operator[] while the
    // threads go on writing.
    std::map<std::string, FileHashResult> Finished()
    {
        const std::lock_guard lock(m_mutex);
        return m_finished;
    }
    std::size_t Count()
    {
        const std::lock_guard lock(m_mutex);
        return m_order.size();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Holds one entry for every finished news, repeats included, while m_finished keeps only the
    // latest result per path; after b is hashed again, Count is 4 while the map still has 3 paths.
    std::vector<std::string> m_order;
    std::map<std::string, FileHashResult> m_finished;
};

TEST(HashScheduler, HashesInTheBackgroundKeepsResultsAndHashesChangedFilesAgain)
{
    TempFolder folder;
    const std::string a = folder.File("a.mp4", PatternContent(3 * kHashBlockSize));
    const std::string b = folder.File("b.mp4", "second");
    const std::string fifo = folder / "c.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    NewsCollector news;
    CHashScheduler scheduler(news.Sink());
    scheduler.Request({a, b, fifo}, false);
    ASSERT_TRUE(news.WaitFor(3));
    auto finished = news.Finished();
    EXPECT_EQ(finished[a].sha256, CSha256::OfText(PatternContent(3 * kHashBlockSize)));
    EXPECT_EQ(finished[b].sha256, CSha256::OfText("second"));
    EXPECT_EQ(finished[fifo].outcome, HashOutcome::notRegular);
    ASSERT_TRUE(scheduler.Known(b).has_value());
    EXPECT_EQ(scheduler.Known(b)->sha256, CSha256::OfText("second"));
    EXPECT_FALSE(scheduler.Known(fifo).has_value());

    // Asking again for files already known reads nothing.
    scheduler.Request({a, b}, true);
    // Gives the threads time to do any work the request might start; a count still at 3 afterwards
    // shows that a, b and the FIFO were not read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(scheduler.IsBusy());
    EXPECT_EQ(news.Count(), 3u);

    // A file whose size changed is no longer known and is read again.
    std::ofstream(b, std::ios::app) << " and more";
    // Appending changes b's size, so Known drops the kept hash at once, before any new request.
    EXPECT_FALSE(scheduler.Known(b).has_value());
    scheduler.Request({b}, true);
    ASSERT_TRUE(news.WaitFor(4));
    EXPECT_EQ(news.Finished()[b].sha256, CSha256::OfText("second and more"));
    EXPECT_EQ(scheduler.Known(b)->sha256, CSha256::OfText("second and more"));
}

TEST(HashScheduler, FilesAreReadOnlyInsideThePackageAndResultsStandOnlyForIt)
{
    TempFolder outside;
    const std::string secret = outside.File("secret.mp4", "not the package's");
    TempFolder package;
    const std::string inside = package.File("a.mp4", "inside");
    // A link inside the package whose target lies outside it, so the file is reached through the
    // package but its content is not the package's.
    const std::string link = package.Link("b.mp4", secret);

    NewsCollector news;
    CHashScheduler scheduler(news.Sink());
    scheduler.SetPackageDir(package.Root());
    scheduler.Request({inside, link}, false);
    ASSERT_TRUE(news.WaitFor(2));
    EXPECT_EQ(news.Finished()[link].outcome, HashOutcome::outsidePackage);
    EXPECT_FALSE(scheduler.Known(link).has_value());
    EXPECT_EQ(scheduler.Known(inside)->sha256, CSha256::OfText("inside"));

    // Read with no package open, the link's target gets a hash; that result
    // is not given once the package is open again.
    scheduler.SetPackageDir({});
    scheduler.Request({link}, false);
    ASSERT_TRUE(news.WaitFor(3));
    EXPECT_TRUE(scheduler.Known(link).has_value());
    scheduler.SetPackageDir(package.Root());
    EXPECT_FALSE(scheduler.Known(link).has_value());
    EXPECT_EQ(scheduler.Known(inside)->sha256, CSha256::OfText("inside"));
}

TEST(HashScheduler, StopsWhileFilesAreQueued)
{
    TempFolder folder;
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i)
        files.push_back(folder.File("v" + std::to_string(i) + ".mp4", PatternContent(4 * kHashBlockSize)));
    NewsCollector news;
    {
        CHashScheduler scheduler(news.Sink());
        scheduler.Request(files, false);
        // The twenty files of four blocks each take long enough that clearing the queue right
        // after the request leaves some unread, so fewer than twenty finished news arrive.
        scheduler.ClearQueue();
    } // the destructor joins the threads; nothing is left running
    EXPECT_LT(news.Count(), files.size());
}

} // namespace
