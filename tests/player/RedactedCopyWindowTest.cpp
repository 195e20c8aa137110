// The redacted copy from the window: "Redacted Copy..." on a recording of
// the open package with a region kept for it, refused into the package and
// over frames without a box, cancelled, then made with its log, checksum
// and disclosure entry; and the sound ranges kept from In to Out.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "frames/CFrameIndex.h"
#include "integrity/CSha256.h"
#include "markers/CMarkerDesk.h"
#include "exportdlg/CClipExportControl.h"
#include "exportdlg/CClipExportRun.h"
#include "exportdlg/CClipMarks.h"
#include "playback/CFrameReview.h"
#include "player/CMainFrame.h"
#include "player/CPlayListTreeCtrl.h"
#include "playback/CPlayerCommands.h"
#include "player/CQVVPlayerView.h"
#include "redactdlg/CRedactedCopyDlg.h"
#include "redactdlg/CRedactionControl.h"
#include "redactdlg/CSoundRangeBand.h"
#include "review/CDisclosureRecord.h"
#include "review/CKeptRedactions.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/PackageReviewIdentity.h"
#include "support/FolderState.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvvtest;

namespace {

const std::string kRecording = "CAR12_20150612_093000/1/CAR12_20150612093000_0001.mp4";

template <typename Window> void WhenShown(const std::function<void(Window&)>& act)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(20);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, act] {
        if (auto* pWindow = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            pTimer->stop();
            pTimer->deleteLater();
            act(*pWindow);
        }
    });
    pTimer->start();
}

// A region over frames nFrom..nTo (from 0) with its box given on nFrom
// alone: drawn, it stands on every frame; tracked, the frames after its key
// have no box until a tracker gives them one.
CRedactionRegion Region(int nFrom, int nTo, bool bTracked)
{
    CRedactionRegion region;
    region.m_strLabel = "bystander 1";
    region.m_nFrom = nFrom;
    region.m_nTo = nTo;
    region.m_bTrack = bTracked;
    RedactionKey key;
    key.nFrame = nFrom;
    key.box = {8, 8, 64, 48};
    region.m_arrKeys.push_back(key);
    return region;
}

class RedactedCopyWindow : public ::testing::Test {
  protected:
    RedactedCopyWindow()
        : m_view(TestView()), m_frame(TestFrame()), m_control(*m_frame.findChild<CRedactionControl*>()),
          m_marks(m_frame.findChild<CClipExportControl*>()->Marks())
    {
        m_frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_frame));
    }
    ~RedactedCopyWindow() override
    {
        m_view.OnStop();
        WaitUntil([] { return StatePane() == QStringLiteral("Ready"); });
        m_marks.Clear();
        TestMarkers().OpenPackage({});
        m_frame.activateWindow();
    }

    // The package open as the reviewer opens it, its recording playing with
    // its frame numbers.
    void OpenAndPlay()
    {
        TestDocument().OpenChosenPath(QuickDemoPackage() + "/export.qvplayer");
        ASSERT_TRUE(WaitUntil([&] {
            return !m_frame.PlayListTree().IsFilling() && TestMarkers().PackageDir() == QuickDemoPackage();
        }));
        TestDocument().OpenMediaFile(Recording());
        ASSERT_TRUE(WaitUntil([&] {
            return m_view.GetPlayItem().strPath == Recording() &&
                   m_view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready &&
                   m_view.Playback().Frames().Index() != nullptr &&
                   m_view.Playback().EngineState() == PlayerState::Playing;
        })) << StatePane().toStdString();
        ASSERT_TRUE(m_view.Playback().GoToFrame(2));
        ASSERT_TRUE(WaitUntil([&] { return m_view.Playback().Frames().FrameShown() == 2; }));
    }

    static std::string Recording() { return QuickDemoPackage() + "/" + kRecording; }
    int FrameCount() const { return m_view.Playback().Frames().Index()->Count(); }

    void Keep(CRedactionPlan plan)
    {
        QString strWhy;
        const std::unique_ptr<CKeptRedactions> pKept = m_control.Kept(Recording(), strWhy);
        ASSERT_NE(pKept, nullptr) << strWhy.toStdString();
        ASSERT_TRUE(pKept->Keep(std::move(plan))) << pKept->Error();
    }

    CRedactionPlan Kept() const
    {
        QString strWhy;
        const std::unique_ptr<CKeptRedactions> pKept = m_control.Kept(Recording(), strWhy);
        return pKept ? pKept->Plan() : CRedactionPlan();
    }

    CQVVPlayerView& m_view;
    CMainFrame& m_frame;
    CRedactionControl& m_control;
    CClipMarks& m_marks;
};

TEST_F(RedactedCopyWindow, CopyIsRefusedInThePackageAndOverGapsThenCancelledThenMadeAndRecorded)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay());
    const int nCount = FrameCount();
    ASSERT_GT(nCount, 12);
    const std::string strIdentity = PackageReviewIdentity(QuickDemoPackage()).sha256;
    const auto disclosed = [&] {
        WaitForDisclosures();
        return CDisclosureRecord(CReviewStore::ReviewsFolder(), strIdentity, "demo").Entries();
    };
    const std::size_t nDisclosedBefore = disclosed().size();
    const auto packageBefore = FolderState(QuickDemoPackage());
    TempFolder out("qvv-redacted-window");
    QAction& command = m_view.Commands().Action(CPlayerCommands::Command::RedactedCopy);

    // A tracked region whose tracker never ran: its frames after the key
    // have no box, and the copy is not made.
    ASSERT_NO_FATAL_FAILURE(Keep(CRedactionPlan{{Region(0, nCount - 1, true)}, {}}));
    QString strInPackage;
    QString strGaps;
    WhenShown<CRedactedCopyDlg>([&](CRedactedCopyDlg& dialog) {
        EXPECT_TRUE(dialog.WholeRange()->isChecked());
        dialog.FileName()->setText(QString::fromStdString(QuickDemoPackage() + "/released.mp4"));
        dialog.accept();
        strInPackage = dialog.ErrorText();
        dialog.FileName()->setText(QString::fromStdString(out / "gaps.mp4"));
        dialog.accept();
        strGaps = dialog.ErrorText();
        dialog.reject();
    });
    command.trigger();
    EXPECT_TRUE(strInPackage.startsWith(QStringLiteral("the copy would go into")))
        << strInPackage.toStdString();
    EXPECT_EQ(strGaps,
              QStringLiteral("Region 'bystander 1' has no box on frames 2 to %1: draw it there or end "
                             "the region at 1")
                  .arg(nCount));
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));

    // Drawn, the region has its box on every frame; a suggestion nobody
    // accepted, with gaps of its own, is left out and stops nothing.
    CRedactionRegion suggestion = Region(0, nCount - 1, true);
    suggestion.m_strLabel = "suggested face";
    suggestion.m_bSuggested = true;
    ASSERT_NO_FATAL_FAILURE(Keep(CRedactionPlan{{Region(0, nCount - 1, false), suggestion}, {}}));
    m_marks.SetRange(3, 12, nCount);
    for (const bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "made");
        const std::string strCopy = out / (bCancel ? "cancelled.mp4" : "released.mp4");
        bool bFinished = false;
        bool bMade = false;
        const QMetaObject::Connection watch =
            QObject::connect(&m_control, &CRedactionControl::CopyFinished, [&](bool bOk, const QString&) {
                bFinished = true;
                bMade = bOk;
            });
        WhenShown<CRedactedCopyDlg>([&](CRedactedCopyDlg& dialog) {
            ASSERT_TRUE(dialog.InToOutRange()->isEnabled());
            dialog.InToOutRange()->setChecked(true);
            dialog.FileName()->setText(QString::fromStdString(strCopy));
            WhenShown<QMessageBox>([](QMessageBox& box) { box.accept(); });
            dialog.accept();
        });
        command.trigger();
        ASSERT_NE(m_control.Run(), nullptr);
        if (bCancel) {
            auto* pCancel = m_control.Run()->Progress()->findChild<QPushButton*>();
            ASSERT_NE(pCancel, nullptr);
            pCancel->click();
        }
        ASSERT_TRUE(WaitUntil([&] { return bFinished; }, 120000));
        QObject::disconnect(watch);
        EXPECT_EQ(bMade, !bCancel);
        if (bCancel) {
            EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
        }
    }

    // The copy, its log and its checksum, the log's hash the copy's own.
    const std::string strCopy = out / "released.mp4";
    ASSERT_TRUE(std::filesystem::is_regular_file(strCopy));
    const std::string strSha256 = CSha256::OfText(ReadFile(strCopy));
    const QJsonObject log =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(out / "released.redaction.json")))
            .object();
    EXPECT_EQ(log["sha256"].toString().toStdString(), strSha256);
    EXPECT_EQ(log["frames"].toObject()["from"].toInt(), 4);
    EXPECT_EQ(log["frames"].toObject()["count"].toInt(), 10);
    EXPECT_EQ(log["regions"].toArray().size(), 1);
    EXPECT_EQ(ReadFile(out / "released.sha256"), strSha256 + "  released.mp4\n");
    EXPECT_EQ(StatePane(), QStringLiteral("Redacted copy written to ") + QString::fromStdString(strCopy));
    // One entry in the package's disclosure record, the package unchanged.
    const std::vector<DisclosureEntry> arrEntries = disclosed();
    ASSERT_EQ(arrEntries.size(), nDisclosedBefore + 1);
    EXPECT_EQ(arrEntries.back().kind, DisclosureKind::redactedCopy);
    EXPECT_EQ(arrEntries.back().files.size(), 3u);
    EXPECT_EQ(arrEntries.back().frames, "frames 4 to 13");
    EXPECT_EQ(FolderState(QuickDemoPackage()), packageBefore);
}

// Mute and Tone keep In to Out (from In's time to the end of Out's frame)
// on the channels chosen, named by the package's microphones; the same span
// on the same channels takes the later effect, and the slider shows each.
TEST_F(RedactedCopyWindow, SoundRangesKeepInToOutWithTheirChannelsAndEffect)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay());
    ASSERT_NO_FATAL_FAILURE(Keep(CRedactionPlan{}));
    const CFrameIndex& index = *m_view.Playback().Frames().Index();
    const int nCount = index.Count();
    using E = SoundRange::Effect;
    using Ch = SoundRange::Channels;
    struct Row {
        int nIn;
        int nOut;
        E effect;
        Ch channels;
        std::size_t nKept; // ranges kept after it
    };
    const Row arrRows[] = {
        {2, 5, E::mute, Ch::both, 1},           {6, 9, E::tone, Ch::left, 2},
        {6, 9, E::mute, Ch::right, 3},          {6, 9, E::mute, Ch::left, 3}, // replaces the tone on the left
        {10, nCount - 1, E::tone, Ch::both, 4},
    };
    for (const Row& row : arrRows) {
        SCOPED_TRACE(std::to_string(row.nIn) + " to " + std::to_string(row.nOut));
        m_marks.SetRange(row.nIn, row.nOut, nCount);
        ASSERT_TRUE(m_control.AddSoundRange(row.effect, row.channels)) << StatePane().toStdString();
        const CRedactionPlan plan = Kept();
        ASSERT_EQ(plan.m_arrSound.size(), row.nKept);
        const SoundRange& range = plan.m_arrSound.back();
        EXPECT_EQ(range.nFromMs, index.MediaMs(row.nIn));
        EXPECT_EQ(range.nToMs, row.nOut + 1 < nCount ? index.MediaMs(row.nOut + 1) : index.DurationMs());
        EXPECT_EQ(range.channels, row.channels);
        EXPECT_EQ(range.effect, row.effect);
        EXPECT_EQ(m_control.Band().Ranges().size(), row.nKept);
        EXPECT_FALSE(m_control.Band().RangeRect(range).isEmpty());
    }
    EXPECT_TRUE(StatePane().startsWith(QStringLiteral("Tone over 00:00:00.")) &&
                StatePane().endsWith(QStringLiteral("on both channels")))
        << StatePane().toStdString();

    // The channels by the names in the recording's metadata, or by their
    // side where it names none.
    EXPECT_EQ(CRedactionControl::ChannelChoices(Recording()),
              QStringList({QStringLiteral("Both channels"), QStringLiteral("Left microphone (Officer Mic)"),
                           QStringLiteral("Right microphone (Cabin Mic)")}));
    TempFolder bare("qvv-no-metadata");
    EXPECT_EQ(CRedactionControl::ChannelChoices(bare.File("cam/video.mp4")),
              QStringList({QStringLiteral("Both channels"), QStringLiteral("left microphone"),
                           QStringLiteral("right microphone")}));

    // Through the command: the channel chosen by its microphone's name.
    m_marks.SetRange(0, 1, nCount);
    QString strAsked;
    WhenShown<QInputDialog>([&](QInputDialog& dialog) {
        strAsked = dialog.labelText();
        dialog.setTextValue(QStringLiteral("Right microphone (Cabin Mic)"));
        dialog.accept();
    });
    m_view.Commands().Action(CPlayerCommands::Command::ToneRange).trigger();
    EXPECT_EQ(strAsked,
              QStringLiteral("Cover frames 1 to 2 (In to Out) with a 1 kHz tone in the redacted copy on:"));
    ASSERT_EQ(Kept().m_arrSound.size(), 5u);
    EXPECT_EQ(Kept().m_arrSound.back().channels, Ch::right);
    EXPECT_EQ(Kept().m_arrSound.back().effect, E::tone);
    EXPECT_EQ(StatePane(), QStringLiteral("Tone over 00:00:00.000 to %1 in the redacted copy, on the right "
                                          "microphone (Cabin Mic)")
                               .arg(QString::fromStdString(PlanTimeText(index.MediaMs(2)))));

    // Without In and Out nothing is kept, and the pane says what to do.
    m_marks.Clear();
    EXPECT_FALSE(m_control.AddSoundRange(E::mute, Ch::both));
    EXPECT_TRUE(StatePane().startsWith(QStringLiteral("Set In and Out first"))) << StatePane().toStdString();
    EXPECT_EQ(Kept().m_arrSound.size(), 5u);
}

} // namespace
