// What a package makes the engine open: only its own local files. Playlist
// entries and sub-items that name a network address, a device or a file
// outside the package are not opened, and a loopback listener sees no
// connection from the engine.

#include "EngineTestEnvironment.h"

#include "engine/VLCClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

using namespace qvvtest;

namespace {

// A listening socket on the loopback address. Connections are counted from
// the kernel's backlog at the end, so nothing has to answer them.
class LoopbackListener {
  public:
    LoopbackListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 64) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_nPort = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return m_nPort; }
    // The connections made since the last call.
    int Connections()
    {
        int nCount = 0;
        for (int fd; (fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++nCount)
            ::close(fd);
        return nCount;
    }

  private:
    int m_fd = -1;
    int m_nPort = 0;
};

class PackageBoundsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_pWindow = std::make_unique<TestVideoWindow>();
        ASSERT_TRUE(m_pWindow->IsOpen());
        m_pClient = std::make_unique<CVLCClient>(false, m_bClosing);
        ASSERT_TRUE(m_pClient->HasEngine());
        m_pClient->SetVideoWindow(m_pWindow->Id());
        m_pClient->SetCallbacks(&NotificationRecorder::OnNotify, &NotificationRecorder::OnEnd, &m_recorder);
        ASSERT_GT(m_listener.Port(), 0);
        m_package = m_root.Folder("pkg");
        m_root.Folder("pkg/CAR01_20150612_1/cam1");
        fs::copy_file(TestClips::Short(), m_root / "pkg/CAR01_20150612_1/cam1/clip.mp4");
        fs::copy_file(TestClips::Short(), m_root / "outside.mp4");
    }

    void TearDown() override
    {
        m_pClient.reset();
        m_pWindow.reset();
    }

    // Loads and plays the file, and waits for the end of all it plays.
    void PlayToTheEnd(const std::string& strPath)
    {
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
        EXPECT_EQ(m_pClient->LastRefusal(), "entry 1 (" + test.strEntry + ") " + test.strWhy);
    }
}

TEST_F(PackageBoundsTest, SubItemsTheEngineFindsAreOpenedOnlyInsideThePackage)
{
    // A playlist in disguise: the engine reads it as one and reports its
    // entries as sub-items. Only the entry inside the package is played.
    const std::string strClip = m_package + "/CAR01_20150612_1/cam1/clip.mp4";
    const std::string strDisguised = m_root.File("pkg/CAR01_20150612_1/cam1/CAR01_20150612_0002.mp4",
                                                 "#EXTM3U\n" + Address("http") + "\n" +
                                                     m_root.Path("outside.mp4") + "\n" + strClip + "\n");
    PlayToTheEnd(strDisguised);
    EXPECT_EQ(m_listener.Connections(), 0);
    EXPECT_EQ(m_recorder.Count(PLAYER_PLAYING), 2); // the list itself, then the clip
    EXPECT_NE(m_pClient->LastRefusal().find("names a file outside the package, not opened"),
              std::string::npos)
        << m_pClient->LastRefusal();
}

} // namespace
