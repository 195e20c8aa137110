// Names from a package are text, never markup: microphone names whose markup
// would load a FIFO or /dev/zero as a picture, and an event name with markup
// and a right-to-left override, while a video of that package plays.

#include "PlayerTestSupport.h"

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "player/CMainFrame.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace qvvtest;

namespace {

// Whether anybody opens the FIFO for reading while it lives: a writer's open
// without waiting succeeds only then, and lets that reader go on.
class FifoWatch {
  public:
    explicit FifoWatch(std::string strPath) : m_strPath(std::move(strPath))
    {
        m_thread = std::thread([this] {
            while (!m_bStop) {
                const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_bRead = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoWatch()
    {
        m_bStop = true;
        m_thread.join();
    }
    bool Read() const { return m_bRead; }

  private:
    std::string m_strPath;
    std::atomic<bool> m_bStop{false}, m_bRead{false};
    std::thread m_thread;
};

QTreeWidgetItem* FindVideo(CPlayListTreeCtrl& tree, const QString& strCamera)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        for (int j = 0; j < tree.topLevelItem(i)->childCount(); ++j)
            if (tree.topLevelItem(i)->child(j)->text(0) == strCamera)
                return tree.topLevelItem(i)->child(j)->child(0);
    return nullptr;
}

TEST(PackageText, MarkupInNamesIsShownAsTextWhileAVideoPlays)
{
    TempFolder folder("qvv-markup");
    const std::string strFifo = folder.Path("picture.fifo");
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    const std::string strEvent = "<u>CAR\u202E7<u>_20150612_093000_1";
    const std::string strPackage = folder.Folder("pkg");
    for (const char* strCamera : {"1", "2"}) {
        const std::string strClip = folder.Path("pkg/" + strEvent + "/" + strCamera + "/" + strEvent + ".mp4");
        std::filesystem::create_directories(std::filesystem::path(strClip).parent_path());
        std::filesystem::copy_file(ClipWithoutSubtitles(), strClip);
    }
    const std::string strLeft1 = "<b>bold</b>";
    const std::string strRight1 = "<img src='" + strFifo + "'>";
    const std::string strLeft2 = "<img src='/dev/zero'>";
    const std::string strRight2 = "<a href='file:///etc'>link</a>";
    folder.File("pkg/" + strEvent + "/meta.xml",
                "<m><stream num=\"1\" audio-left=\"&lt;b&gt;bold&lt;/b&gt;\" audio-right=\"&lt;img src='" +
                    strFifo +
                    "'&gt;\"/><stream num=\"2\" audio-left=\"&lt;img src='/dev/zero'&gt;\" "
                    "audio-right=\"&lt;a href='file:///etc'&gt;link&lt;/a&gt;\"/></m>");

    FifoWatch watch(strFifo);
    CQVVApp* pApp = QVVApp();
    ASSERT_NE(pApp, nullptr);
    pApp->m_strBaseFolder = strPackage;
    pApp->LoadVideoLibrary();
    ASSERT_EQ(pApp->m_arrFolders.GetSize(), 1);
    CMainFrame& frame = TestFrame();
    CPlayListTreeCtrl& tree = frame.PlayListTree();
    tree.Populate();

    // The event's name: its pieces from the package isolated, and shown as
    // text.
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QString::fromUtf8("\u2068<u>CAR\u202E7<u>\u2069 / Imported On: "
                                                                "\u20682015-06-12\u2069"));

    auto* pLeft = static_cast<QLabel*>(TestView().GetDlgItem(IDC_AUDIO_LEFT));
    auto* pRight = static_cast<QLabel*>(TestView().GetDlgItem(IDC_AUDIO_RIGHT));
    const struct {
        const char* strCamera;
        std::string strLeft;
        std::string strRight;
    } kCases[] = {{"Camera 1", strLeft1, strRight1}, {"Camera 2", strLeft2, strRight2}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.strCamera);
        QTreeWidgetItem* pVideo = FindVideo(tree, QString::fromLatin1(test.strCamera));
        ASSERT_NE(pVideo, nullptr);
        tree.setCurrentItem(pVideo);
        emit tree.itemDoubleClicked(pVideo, 0);
        ASSERT_TRUE(WaitUntil([&] { return TestView().m_bStarted != 0; }));
        EXPECT_EQ(pLeft->textFormat(), Qt::PlainText);
        EXPECT_EQ(pRight->textFormat(), Qt::PlainText);
        EXPECT_EQ(pLeft->text(), IsolatedText(test.strLeft));
        EXPECT_EQ(pRight->text(), IsolatedText(test.strRight));
        // Drawn, and the window goes on answering while the video plays.
        EXPECT_FALSE(frame.grab().toImage().isNull());
        bool bAnswered = false;
        QTimer::singleShot(0, [&] { bAnswered = true; });
        EXPECT_TRUE(WaitUntil([&] { return bAnswered; }, 2000));
    }
    EXPECT_FALSE(watch.Read()) << "the FIFO was opened for reading";

    TestView().OnStop();
    tree.ClearReferences();
    pApp->ClearVideoLibrary();
    pApp->m_strBaseFolder.clear();
}

} // namespace
