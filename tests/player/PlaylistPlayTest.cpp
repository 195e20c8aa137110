// A playlist (.asx) chosen in the player: only the files of the package its
// entries name are played, each with a frame index of its own, and the state
// pane says why the other entries were not opened. Nothing reaches the
// network.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "frames/CFrameIndex.h"
#include "gui/PackageText.h"
#include "playback/CFrameReview.h"
#include "player/CQVVPlayerView.h"
#include "support/FolderState.h"
#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvvtest;

namespace {

TEST(PlaylistPlay, OnlyThePackagesEntriesPlayEachWithItsOwnIndexAndTheOthersAreSaid)
{
    CQVVPlayerView& view = TestView();
    LoopbackListener listener;
    ASSERT_GT(listener.Port(), 0);
    TempFolder package("qvv-playlist");
    package.Folder("CAR01_20150612_1/cam1");
    const std::string clip = package.Path("CAR01_20150612_1/cam1/clip.mp4");
    std::filesystem::copy_file(CountedClip(), clip);
    const std::string beacon = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/beacon.mp4";
    const std::string list =
        package.File("CAR01_20150612_1/CAR01_20150612_0001.asx",
                     "<asx version=\"3.0\"><entry><ref href=\"" + beacon +
                         "\"/></entry><entry><ref href=\"cam1/clip.mp4\"/></entry></asx>");
    const QString name = IsolatedText(std::string("CAR01_20150612_0001.asx"));

    TestDocument().OpenMediaFile(list);
    // The entry is what plays, and what the frame index is read from.
    ASSERT_TRUE(WaitUntil([&] {
        return view.GetPlayItem().strPath == std::filesystem::canonical(clip).string() &&
               view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready;
    })) << StatePane().toStdString();
    EXPECT_EQ(view.Playback().Frames().Index()->Count(), 75);
    // At the end of the list, the entry that was not opened is said.
    const QString ended = QStringLiteral("Ready - ") + name +
                          QStringLiteral(": 1 of 2 entries played; entry 1 (") + IsolatedText(beacon) +
                          QStringLiteral(") names a network address, not opened");
    EXPECT_TRUE(WaitUntil([&] { return StatePane() == ended; })) << StatePane().toStdString();

    // A list of which nothing may be played is unplayable, with the reason.
    const std::string hostile = package.File("CAR01_20150612_1/CAR01_20150612_0002.asx",
                                             "<asx><entry><ref href=\"file:///etc/passwd\"/></entry></asx>");
    TestDocument().OpenMediaFile(hostile);
    const QString refused = QStringLiteral("Ready - unable to play ") +
                            IsolatedText(std::string("CAR01_20150612_0002.asx")) +
                            QStringLiteral(": entry 1 (") + IsolatedText(std::string("file:///etc/passwd")) +
                            QStringLiteral(") names a file outside the package, not opened");
    EXPECT_TRUE(WaitUntil([&] { return StatePane() == refused; })) << StatePane().toStdString();
    EXPECT_FALSE(view.Playback().IsStarted());
    EXPECT_EQ(listener.Connections(), 0);
}

// An entry refused only when it is loaded (a streaming list renamed like a
// recording, a flood of boxes, a file that is no regular file) is skipped
// with its reason: the entries after it play, and the summary at the end
// says what became of each entry. Nothing reaches the network and the
// package is unchanged.
TEST(PlaylistPlay, AnEntryRefusedWhenLoadedIsSkippedWithItsReasonAndTheListGoesOn)
{
    CQVVPlayerView& view = TestView();
    LoopbackListener listener;
    ASSERT_GT(listener.Port(), 0);
    TempFolder package("qvv-playlist-skip");
    package.Folder("CAR01_20150612_1/cam1");
    const std::string clip = package.Path("CAR01_20150612_1/cam1/clip.mp4");
    std::filesystem::copy_file(CountedClip(), clip);
    const std::string segment = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/segment0.ts";
    package.File("CAR01_20150612_1/cam1/live.mp4",
                 "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + segment + "\n#EXT-X-ENDLIST\n");
    std::string flood = std::string("\0\0\0\x0C", 4) + "ftypisom";
    for (int i = 0; i <= 100000; ++i)
        flood += std::string("\0\0\0\x08", 4) + "free";
    package.File("CAR01_20150612_1/cam1/flood.mp4", flood);
    const std::string list =
        package.File("CAR01_20150612_1/CAR01_20150612_0001.asx",
                     "<asx><entry><ref href=\"cam1/live.mp4\"/></entry><entry><ref href=\"cam1/flood.mp4\"/>"
                     "</entry><entry><ref href=\"cam1/clip.mp4\"/></entry></asx>");
    const auto before = FolderState(package.Path().string());
    const QString name = IsolatedText(std::string("CAR01_20150612_0001.asx"));

    TestDocument().OpenMediaFile(list);
    // The third entry plays, with its own frame index.
    ASSERT_TRUE(WaitUntil([&] {
        return view.GetPlayItem().strPath == std::filesystem::canonical(clip).string() &&
               view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready;
    })) << StatePane().toStdString();
    EXPECT_EQ(view.Playback().Frames().Index()->Count(), 75);
    // At the end of the list, each entry that was not played is said.
    const QString ended =
        QStringLiteral("Ready - ") + name + QStringLiteral(": 1 of 3 entries played; entry 1 (") +
        IsolatedText(std::string("cam1/live.mp4")) +
        QStringLiteral(") holds a list of addresses, not a recording, skipped; entry 2 (") +
        IsolatedText(std::string("cam1/flood.mp4")) +
        QStringLiteral(") holds more than 100,000 boxes at its top level: made to stall a player, not a "
                       "recording, skipped");
    EXPECT_TRUE(WaitUntil([&] { return StatePane() == ended; })) << StatePane().toStdString();
    EXPECT_EQ(listener.Connections(), 0);
    EXPECT_EQ(FolderState(package.Path().string()), before);
}

} // namespace
