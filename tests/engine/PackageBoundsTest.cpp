// What a package makes the engine open: only its own local files. Playlist
// entries and sub-items that name a network address, a device or a file
// outside the package are not opened, and a loopback listener sees no
// connection from the engine.

#include "EngineTestEnvironment.h"

#include "engine/VLCClient.h"
#include "support/LoopbackListener.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qvvtest;

namespace {

class PackageBoundsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_pWindow = std::make_unique<TestVideoWindow>();
        ASSERT_TRUE(m_pWindow->IsOpen());
        // The first argument is false here, as in every client this fixture makes. The client
        // keeps m_bClosing, which no test in this file sets, so notifications always reach
        // m_recorder.
        m_pClient = std::make_unique<CVLCClient>(false, m_bClosing);
        ASSERT_TRUE(m_pClient->HasEngine());
        m_pClient->SetVideoWindow(m_pWindow->Id());
        m_pClient->SetCallbacks(&NotificationRecorder::OnNotify, &NotificationRecorder::OnEnd, &m_recorder);
        // A port above zero means the listener is bound. Only then does a later Connections() of
        // zero show that the engine never tried the addresses made by Address().
        ASSERT_GT(m_listener.Port(), 0);
        m_package = m_root.Folder("pkg");
        m_root.Folder("pkg/CAR01_20150612_1/cam1");
        // The clip is copied into the package and also into the root beside pkg. Cases that name
        // outside.mp4 then point at a real file, so their refusal comes from where the file is,
        // not from it being missing.
        fs::copy_file(TestClips::Short(), m_root / "pkg/CAR01_20150612_1/cam1/clip.mp4");
        fs::copy_file(TestClips::Short(), m_root / "outside.mp4");
    }

    void TearDown() override
    {
        // The client goes first because SetUp gave it the window's id; the window must outlive it.
        m_pClient.reset();
        m_pWindow.reset();
    }

    // Loads and plays the file, and waits for the end of all it plays.
    void PlayToTheEnd(const std::string& strPath)
    {
        // Clearing first makes Ends() count only this load, so the wait below needs exactly one
        // end.
        m_recorder.Clear();
        m_pClient->LoadMedia(strPath, m_package);
        m_pClient->Play();
        EXPECT_TRUE(WaitFor([&] { return m_recorder.Ends() == 1; }, 20s));
        // Anything started late is seen too.
        std::this_thread::sleep_for(300ms);
    }

    std::string Address(const std::string& strScheme) const
    {
        return strScheme + "://127.0.0.1:" + std::to_string(m_listener.Port()) + "/beacon.mp4";
    }

    std::atomic<bool> m_bClosing{false};
    NotificationRecorder m_recorder;
    LoopbackListener m_listener;
    TempFolder m_root;
    // Holds the path returned by Folder("pkg"). Each LoadMedia call passes it as the bound that
    // entries and sub-items are checked against.
    std::string m_package;
    std::unique_ptr<TestVideoWindow> m_pWindow;
    std::unique_ptr<CVLCClient> m_pClient;
};

TEST_F(PackageBoundsTest, APlaylistPlaysOnlyThePackagesFilesAndReachesNoNetwork)
{
    const struct {
        std::string strEntry;
        const char* strWhy;
    } arrCases[] = {
        {Address("http"), "names a network address, not opened"},
        {Address("https"), "names a network address, not opened"},
        {Address("smb"), "names a network address, not opened"},
        {"file:///etc/passwd", "names a file outside the package, not opened"},
        {"../../outside.mp4", "names a file outside the package, not opened"},
    };
    // Every case rewrites the same .asx. The playlist sits in pkg/CAR01_20150612_1, so
    // "../../outside.mp4" resolves to the root's outside.mp4, above the package.
    for (const auto& test : arrCases) {
        SCOPED_TRACE(test.strEntry);
        // The hostile entry first, then the package's own clip.
        const std::string strList = m_root.File("pkg/CAR01_20150612_1/CAR01_20150612_0001.asx",
                                                "<ASX version=\"3.0\">\n"
                                                "  <Entry><Ref HREF=\"" +
                                                    test.strEntry +
                                                    "\"/></Entry>\n"
                                                    "  <ENTRY><REF href=\"cam1/clip.mp4\"/></ENTRY>\n"
                                                    "</ASX>\n");
        PlayToTheEnd(strList);
        EXPECT_EQ(m_listener.Connections(), 0);
        // Only the clip played: one start, one end.
        EXPECT_EQ(m_recorder.Count(PLAYER_PLAYING), 1);
        EXPECT_EQ(m_recorder.Ends(), 1);
        // The hostile entry comes first in the list, so its refusal reads, for example, "entry 1
        // (../../outside.mp4) names a file outside the package, not opened".
        EXPECT_EQ(m_pClient->LastRefusal(), "entry 1 (" + test.strEntry + ") " + test.strWhy);
    }
}

TEST_F(PackageBoundsTest, ListsOfAddressesInDisguiseAreNeverHandedToTheEngine)
{
    const struct {
        const char* strName;
        std::string strContent;
    } arrCases[] = {
        {"a playlist",
         "#EXTM3U\n" + Address("http") + "\n" + m_package + "/CAR01_20150612_1/cam1/clip.mp4\n"},
        {"a streaming segment list", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" +
                                         Address("http") + "\n#EXT-X-ENDLIST\n"},
        {"a plain address", Address("http") + "\n"},
        {"a manifest",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><MPD><BaseURL>" + Address("http") + "</BaseURL></MPD>"},
    };
    // Each case is text saved under a .mp4 name, so the refusal expected below has to come from
    // the file's content.
    for (const auto& test : arrCases) {
        SCOPED_TRACE(test.strName);
        const std::string strFile =
            m_root.File("pkg/CAR01_20150612_1/cam1/CAR01_20150612_0002.mp4", test.strContent);
        m_recorder.Clear();
        m_pClient->LoadMedia(strFile, m_package);
        m_pClient->Play();
        // Nothing plays, so no end callback comes to wait for. A fixed pause gives a wrongly
        // opened address time to connect.
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(m_listener.Connections(), 0);
        EXPECT_EQ(m_recorder.Count(PLAYER_PLAYING), 0);
        EXPECT_EQ(m_pClient->LastRefusal(),
                  "CAR01_20150612_0002.mp4 holds a list of addresses, not a recording; not opened");
    }
    // A recording plays after them.
    PlayToTheEnd(m_package + "/CAR01_20150612_1/cam1/clip.mp4");
    EXPECT_EQ(m_recorder.Count(PLAYER_PLAYING), 1);
}

TEST_F(PackageBoundsTest, SubItemsAreQueuedOnlyWhereTheyNameAFileOfThePackage)
{
    const std::string strClip = m_package + "/CAR01_20150612_1/cam1/clip.mp4";
    // The clip is loaded but never played. This sets the package bound that ReportSubItem checks
    // against.
    m_pClient->LoadMedia(strClip, m_package);
    const struct {
        std::string strMrl;
        std::string strRefusal; // empty: queued
    } arrCases[] = {
        {"file://" + strClip, ""},
        {"file://" + m_package + "/CAR01_20150612_1/cam1/cl%69p.mp4", ""},
        {Address("http"), "names a network address, not opened"},
        {Address("rtsp"), "names a network address, not opened"},
        {"v4l2:///dev/video0", "names a device or another source, not opened"},
        {"file:///etc/passwd", "names a file outside the package, not opened"},
        {"file://" + m_root.Path("outside.mp4"), "names a file outside the package, not opened"},
        {"file://" + m_package + "/CAR01_20150612_1/none.mp4", "names a file the package does not hold"},
        {"file://" + m_root.File("pkg/CAR01_20150612_1/CAR01_20150612_0001.asx", "<asx/>"),
         "names another playlist, not followed"},
    };
    for (const auto& test : arrCases) {
        SCOPED_TRACE(test.strMrl);
        // The size is read on every pass because accepted cases grow the queue. A refused case
        // must leave the queue as it was.
        const std::size_t nBefore = CVLCClientTestAccess::Pending(*m_pClient).size();
        CVLCClientTestAccess::ReportSubItem(*m_pClient, test.strMrl);
        const std::vector<std::string> arrPending = CVLCClientTestAccess::Pending(*m_pClient);
        if (test.strRefusal.empty()) {
            // Asserting the growth first keeps back() from being read when nothing was added.
            ASSERT_EQ(arrPending.size(), nBefore + 1);
            // Both accepted MRLs, including the one with a percent escape in the clip's name, are
            // queued as the clip's plain path rather than as the MRL given.
            EXPECT_EQ(arrPending.back(), strClip);
        } else {
            EXPECT_EQ(arrPending.size(), nBefore);
            // Sub-item refusals start with "sub-item (" and the MRL as it was reported.
            EXPECT_EQ(m_pClient->LastRefusal(), "sub-item (" + test.strMrl + ") " + test.strRefusal);
        }
    }
}

} // namespace
