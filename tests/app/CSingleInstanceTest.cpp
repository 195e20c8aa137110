// The single-instance guard: where its socket may live, and that a socket
// someone else set up is never trusted.

#include "app/CSingleInstance.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QLocalServer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using qvvtest::TempFolder;

namespace {

const QString kKey = QStringLiteral("QVVTEST-INSTANCE");
constexpr uid_t kStranger = 65534; // nobody

// Points the temporary folder at a fresh one, without a run-time folder,
// for one test; puts both back afterwards.
class SharedTemporaryFolder {
  public:
    SharedTemporaryFolder()
    {
        m_strOldTmp = qEnvironmentVariable("TMPDIR");
        m_strOldRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        ::chmod(m_folder.Root().c_str(), 01777);
        qputenv("TMPDIR", QByteArray::fromStdString(m_folder.Root()));
        qunsetenv("XDG_RUNTIME_DIR");
    }
    ~SharedTemporaryFolder()
    {
        qputenv("TMPDIR", m_strOldTmp.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_strOldRuntime.toLocal8Bit());
    }
    const TempFolder& Folder() const { return m_folder; }
    std::string UserFolder() const { return m_folder.Path("qvvplayer-" + std::to_string(::getuid())); }

  private:
    TempFolder m_folder{"qvvshared"};
    QString m_strOldTmp, m_strOldRuntime;
};

TEST(CSingleInstance, WithoutARunTimeFolderTheSocketLiesInAPrivateFolderOfTheUser)
{
    SharedTemporaryFolder shared;
    CSingleInstance instance(kKey);
    ASSERT_TRUE(instance.Claim());
    EXPECT_TRUE(instance.IsServing());
    EXPECT_EQ(instance.ServerName().toStdString(), shared.UserFolder() + "/" + kKey.toStdString());
    struct stat info {};
    ASSERT_EQ(::lstat(shared.UserFolder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second guard of the same user finds the lock taken and does not
    // serve; it hands its request to the first, which answers from its
    // event loop.
    std::vector<QString> arrTaken;
    instance.SetRequestHandler([&arrTaken](const QString& strPath) { arrTaken.push_back(strPath); });
    for (const QString& strPath : {QStringLiteral("/evidence/other package/export.qvplayer"), QString()}) {
        std::atomic<bool> bDone{false};
        bool bClaimed = true, bAnswered = false, bServing = true;
        std::thread second([&] {
            CSingleInstance guard(kKey);
            bClaimed = guard.Claim(strPath);
            bAnswered = guard.WasAnswered();
            bServing = guard.IsServing();
            bDone = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return bDone.load(); }, 20000));
        second.join();
        EXPECT_FALSE(bClaimed);
        EXPECT_FALSE(bServing);
        EXPECT_TRUE(bAnswered);
    }
    EXPECT_EQ(arrTaken, (std::vector<QString>{QStringLiteral("/evidence/other package/export.qvplayer"), QString()}));
}

TEST(CSingleInstance, RequestsThatComeBeforeTheHandlerAreKeptForIt)
{
    SharedTemporaryFolder shared;
    CSingleInstance instance(kKey);
    ASSERT_TRUE(instance.Claim());
    std::atomic<bool> bDone{false};
    bool bAnswered = false;
    std::thread second([&] {
        CSingleInstance guard(kKey);
        guard.Claim(QStringLiteral("/evidence/clip with\nnewline.mp4"));
        bAnswered = guard.WasAnswered();
        bDone = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return bDone.load(); }, 20000));
    second.join();
    EXPECT_TRUE(bAnswered);
    // Taken while the window was not there yet: handed over once it is.
    std::vector<QString> arrTaken;
    instance.SetRequestHandler([&arrTaken](const QString& strPath) { arrTaken.push_back(strPath); });
    EXPECT_EQ(arrTaken, std::vector<QString>{QStringLiteral("/evidence/clip with\nnewline.mp4")});
}

TEST(CSingleInstance, AListenerSetUpBySomeoneElseIsNeverAskedAndTheGuardIsLeftOff)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    enum Plant { kStrangersFolder, kLinkToAFolder, kOpenFolder };
    for (const Plant plant : {kStrangersFolder, kLinkToAFolder, kOpenFolder}) {
        SCOPED_TRACE(static_cast<int>(plant));
        SharedTemporaryFolder shared;
        const std::string strUser = shared.UserFolder();
        if (plant == kLinkToAFolder) {
            const std::string strTarget = shared.Folder().Folder("elsewhere");
            ::chmod(strTarget.c_str(), 0700);
            ASSERT_EQ(::symlink(strTarget.c_str(), strUser.c_str()), 0);
        } else {
            ASSERT_EQ(::mkdir(strUser.c_str(), 0777), 0);
            ::chmod(strUser.c_str(), 0777);
            if (plant == kStrangersFolder) {
                ASSERT_EQ(::chown(strUser.c_str(), kStranger, kStranger), 0);
            }
        }
        // Listeners where a start would look: in the planted folder, and
        // under the predictable name in the shared folder itself.
        QLocalServer planted, predictable;
        ASSERT_TRUE(planted.listen(QString::fromStdString(strUser) + QLatin1Char('/') + kKey));
        ASSERT_TRUE(predictable.listen(QString::fromStdString(shared.Folder().Root()) + QLatin1Char('/') +
                                       kKey + QStringLiteral("-%1").arg(::getuid())));

        CSingleInstance instance(kKey);
        EXPECT_TRUE(instance.Claim()) << "a planted listener was trusted";
        EXPECT_FALSE(instance.IsServing());
        QCoreApplication::processEvents();
        EXPECT_FALSE(planted.hasPendingConnections());
        EXPECT_FALSE(predictable.hasPendingConnections());
    }
}

} // namespace
