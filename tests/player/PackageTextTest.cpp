// Names from a package are text, never markup: microphone names whose markup
// would load a FIFO or /dev/zero as a picture, and an event name with markup
// and a right-to-left override, while a video of that package plays.

#include "PlayerTestSupport.h"

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "library/CVideoFile.h"
#include "player/CElidedLabel.h"
#include "player/CMainFrame.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
#include "player/CTransportStrip.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace qvvtest;

namespace {

QTreeWidgetItem* FindVideo(CPlayListTreeCtrl& tree, const QString& strCamera)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        for (int j = 0; j < tree.topLevelItem(i)->childCount(); ++j)
            if (tree.topLevelItem(i)->child(j)->text(0) == strCamera)
                return tree.topLevelItem(i)->child(j)->child(0);
    return nullptr;
}

// The pieces of an event's name that come from the package are isolated; the
// program's words between them are not, and a name without a date ends after
// "Imported On:" (a title showed "Imported On:  - ..." with two blanks).
TEST(PackageText, EventNamesIsolateThePackagesPiecesOnly)
{
    const struct {
        const char* strName;
        const char* strShown;
    } kCases[] = {
        {"CAR12 / Imported On: 2015-06-12", "\u2068CAR12\u2069 / Imported On: \u20682015-06-12\u2069"},
        {"CAR12 / Imported On: ", "\u2068CAR12\u2069 / Imported On:"},
        {"EVT\u202Eexe.mp4 / Imported On: ", "\u2068EVT\u202Eexe.mp4\u2069 / Imported On:"},
        {"A / Imported On: B / Imported On: 20\u202E-1-1",
         "\u2068A / Imported On: B\u2069 / Imported On: \u206820\u202E-1-1\u2069"},
        {" / Imported On: ", " / Imported On:"},
        {"no marker", "\u2068no marker\u2069"},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(EventDisplayName(test.strName), QString::fromUtf8(test.strShown)) << test.strName;
    EXPECT_EQ(IsolatedText(std::string()), QString());
}

TEST(PackageText, MarkupInNamesIsShownAsTextWhileAVideoPlays)
{
    TempFolder folder("qvv-markup");
    const std::string strFifo = folder.Path("picture.fifo");
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    // No date in the name: the title ends "Imported On: - ..." with one blank.
    const std::string strEvent = "<u>CAR\u202E7<u>_20150612";
    const std::string strPackage = folder.Folder("pkg");
    for (const char* strCamera : {"1", "2"}) {
        const std::string strClip =
            folder.Path("pkg/" + strEvent + "/" + strCamera + "/" + strEvent + ".mp4");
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
    // The application object whose library the test window's tree is given.
    CMainFrame& frame = TestFrame();
    CQVVApp app;
    CQVVApp* pApp = &app;
    pApp->SetBaseFolder(strPackage);
    pApp->LoadVideoLibrary();
    ASSERT_EQ(pApp->Library().GetSize(), 1);
    CPlayListTreeCtrl& tree = frame.PlayListTree();
    tree.SetLibrary(&pApp->Library());
    tree.Populate();

    // The event's name: its pieces from the package isolated, and shown as
    // text.
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0),
              QString::fromUtf8("\u2068<u>CAR\u202E7<u>\u2069 / Imported On:"));

    auto* pLeft = &TestView().Strip().LeftMicLabel();
    auto* pRight = &TestView().Strip().RightMicLabel();
    const struct {
        const char* strCamera;
        std::string strLeft;
        std::string strRight;
    } kCases[] = {{"Camera 1", strLeft1, strRight1}, {"Camera 2", strLeft2, strRight2}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.strCamera);
        QTreeWidgetItem* pVideo = FindVideo(tree, QString::fromLatin1(test.strCamera));
        ASSERT_NE(pVideo, nullptr);
        // Selected (the labels follow the tree's current video) and played.
        tree.setCurrentItem(pVideo);
        TestDocument().OpenVideo(reinterpret_cast<CVideoFile*>(
            pVideo->data(0, CPlayListTreeCtrl::ItemObjectRole).value<quintptr>()));
        ASSERT_TRUE(WaitUntil([&] { return TestView().Playback().IsStarted(); }));
        EXPECT_EQ(frame.windowTitle(),
                  QString::fromUtf8("\u2068<u>CAR\u202E7<u>\u2069 / Imported On: - Quorvin Video Player"));
        EXPECT_EQ(pLeft->textFormat(), Qt::PlainText);
        EXPECT_EQ(pRight->textFormat(), Qt::PlainText);
        EXPECT_EQ(pLeft->FullText(), QString::fromStdString(test.strLeft));
        EXPECT_EQ(pRight->FullText(), QString::fromStdString(test.strRight));
        // A name too long for its label shows whole in the tooltip, escaped.
        for (const CElidedLabel* pLabel : {pLeft, pRight})
            EXPECT_FALSE(pLabel->toolTip().contains(QStringLiteral("<img")))
                << pLabel->toolTip().toStdString();
        // Drawn, and the window goes on answering while the video plays.
        EXPECT_FALSE(frame.grab().toImage().isNull());
        bool bAnswered = false;
        QTimer::singleShot(0, [&] { bAnswered = true; });
        EXPECT_TRUE(WaitUntil([&] { return bAnswered; }, 2000));
    }
    EXPECT_FALSE(watch.Read()) << "the FIFO was opened for reading";

    TestView().OnStop();
    tree.ClearReferences();
}

} // namespace
