// The run's private folder for snapshot files: how it is made, and that it
// is gone after the program ends, on its own or by a signal, or at the next
// start after a crash.

#include "SnapshotTestSupport.h"

#include "snapshots/SnapshotFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

using qvvtest::TempFolder;

namespace {

class SnapshotFolderTest : public ::testing::Test {
  protected:
    void SetUp() override { SetSnapshotFolderParentForTest(QString::fromStdString(m_parent.Root())); }
    void TearDown() override
    {
        RemoveSnapshotFolder();
        SetSnapshotFolderParentForTest({});
    }
    QStringList Entries() const
    {
        return QDir(QString::fromStdString(m_parent.Root()))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    TempFolder m_parent;
};

} // namespace

TEST_F(SnapshotFolderTest, OnePrivateFolderPerRunHoldsTheNumberedFiles)
{
    const QString strFolder = SnapshotFolderPath();
    ASSERT_FALSE(strFolder.isEmpty());
    EXPECT_EQ(SnapshotFolderPath(), strFolder);
    struct stat info;
    ASSERT_EQ(::lstat(QFile::encodeName(strFolder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(
        QFileInfo(strFolder).fileName().startsWith(QStringLiteral("qvv-snapshots-%1-").arg(::getpid())));
    EXPECT_EQ(SnapshotFilePath(0), strFolder + QStringLiteral("/qvvs0.png"));
    EXPECT_EQ(SnapshotFilePath(12), strFolder + QStringLiteral("/qvvs12.png"));

    // Removal takes the files inside, and a link inside is removed, not followed.
    const std::string strOutside = m_parent.File("outside.txt", "keep me");
    qvvtest::TestPicture(4, 4).save(SnapshotFilePath(0), "PNG");
    ASSERT_EQ(::symlink(strOutside.c_str(), QFile::encodeName(SnapshotFilePath(1)).constData()), 0);
    RemoveSnapshotFolder();
    EXPECT_FALSE(QFileInfo::exists(strFolder));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(strOutside)));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("outside.txt")});
}

TEST_F(SnapshotFolderTest, AFolderThatCannotBeMadeGivesNoPath)
{
    SetSnapshotFolderParentForTest(QString::fromStdString(m_parent.Path("missing")));
    EXPECT_TRUE(SnapshotFolderPath().isEmpty());
    EXPECT_TRUE(SnapshotFilePath(0).isEmpty());
    EXPECT_EQ(Entries(), QStringList());
}

TEST_F(SnapshotFolderTest, FoldersOfRunsThatAreGoneAreRemovedAtStart)
{
    // A process that has ended, and one that still runs (this one's parent).
    const pid_t nDead = ::fork();
    if (nDead == 0)
        ::_exit(0);
    ASSERT_GT(nDead, 0);
    ::waitpid(nDead, nullptr, 0);
    const QString strRoot = QString::fromStdString(m_parent.Root());
    const QString strDead = strRoot + QStringLiteral("/qvv-snapshots-%1-AbCdEf").arg(nDead);
    const QString strLive = strRoot + QStringLiteral("/qvv-snapshots-%1-AbCdEf").arg(::getppid());
    ASSERT_TRUE(QDir().mkdir(strDead));
    ASSERT_TRUE(QDir().mkdir(strLive));
    m_parent.File(QFileInfo(strDead).fileName().toStdString() + "/qvvs0.png", "x");
    // Things that only look alike stay: a file, and a name without a number.
    m_parent.File(QStringLiteral("qvv-snapshots-%1-file").arg(nDead).toStdString(), "x");
    ASSERT_TRUE(QDir().mkdir(strRoot + QStringLiteral("/qvv-snapshots-x-AbCdEf")));
    const QString strOwn = SnapshotFolderPath();

    EXPECT_EQ(RemoveStaleSnapshotFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(strDead));
    EXPECT_TRUE(QFileInfo::exists(strLive));
    EXPECT_TRUE(QFileInfo::exists(strOwn));
    EXPECT_EQ(Entries().size(), 4);
}

// The child run of the next test: makes the folder and a snapshot file,
// says where, and runs until a signal ends the event loop, as the
// application's own handler does.
// Disabled: it runs only when the next test starts it.
TEST(SnapshotFolderChild, DISABLED_RunsUntilASignal)
{
    const char* szParent = std::getenv("QVV_SNAPSHOT_CHILD_PARENT");
    ASSERT_NE(szParent, nullptr);
    SetSnapshotFolderParentForTest(QString::fromLocal8Bit(szParent));
    qvvtest::TestPicture(4, 4).save(SnapshotFilePath(0), "PNG");
    static std::atomic<bool> s_bStop{false};
    struct sigaction action = {};
    action.sa_handler = [](int) { s_bStop = true; };
    ::sigaction(SIGTERM, &action, nullptr);
    std::printf("READY %s\n", SnapshotFolderPath().toLocal8Bit().constData());
    std::fflush(stdout);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (s_bStop)
            QCoreApplication::quit();
    });
    poll.start(10);
    QCoreApplication::exec();
}

TEST(SnapshotFolderAtExit, TheFolderIsGoneAfterTheProgramEndsBySignal)
{
    TempFolder parent;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QVV_SNAPSHOT_CHILD_PARENT"), QString::fromStdString(parent.Root()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SnapshotFolderChild.DISABLED_RunsUntilASignal"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(5000));
    QByteArray output;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output += child.readAllStandardOutput();
            return output.contains('\n') && output.contains("READY");
        },
        10000))
        << output.toStdString();
    const QString strFolder =
        QString::fromLocal8Bit(output.mid(output.indexOf("READY ") + 6).split('\n').constFirst().trimmed());
    EXPECT_TRUE(QFileInfo::exists(strFolder + QStringLiteral("/qvvs0.png")));
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(strFolder));
    EXPECT_TRUE(QDir(QString::fromStdString(parent.Root())).isEmpty());
}
