// The marks of the play list tree against the package's checksum list:
// verified, DIFFERS in red with both hashes, not listed, and a FIFO named
// like a video reported, never read; the list's missing files on the events.

#include "ShellFixture.h"
#include "UiStallMeter.h"

#include "integrity/CSha256.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"
#include "player/CIntegrityTreeMarks.h"
#include "player/CPackageIntegrity.h"
#include "support/ProgramRun.h"

#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidgetItemIterator>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace qvvtest;

namespace {

QString Shown(const QString& toolTip)
{
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

class IntegrityMarksTest : public ShellFixture {
  protected:
    QTreeWidgetItem* VideoItem(const std::string& fileName) const
    {
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
            if ((*it)->data(0, CPlayListTreeCtrl::ItemKindRole).toInt() == CPlayListTreeCtrl::kVideo &&
                reinterpret_cast<CVideoFile*>(
                    (*it)->data(0, CPlayListTreeCtrl::ItemObjectRole).value<quintptr>())
                    ->GetFullPath()
                    .ends_with("/" + fileName))
                return *it;
        return nullptr;
    }
    // Waits for the item's mark (the hashing and the list's reading run
    // in the background); the mark it shows then.
    QString WaitForMark(QTreeWidgetItem* pItem, const QString& expected) const
    {
        if (pItem == nullptr) {
            ADD_FAILURE() << "no such video in the tree";
            return {};
        }
        (void)QTest::qWaitFor([&] { return pItem->text(CIntegrityTreeMarks::kMarkColumn) == expected; },
                              10000);
        return pItem->text(CIntegrityTreeMarks::kMarkColumn);
    }
    void Select(QTreeWidgetItem* pItem) { Tree().setCurrentItem(pItem); }
};

TEST_F(IntegrityMarksTest, EachVideoShowsHowItStandsAgainstTheList)
{
    // The fixture's package: CAR01 and CAR02, two cameras of three empty
    // videos each. Contents and a list made now, then one video changed.
    const std::string event = m_folder.Path("pkg/CAR01_20150612_093000");
    const std::string verified = "CAR01_20150612093001_1.ts";
    const std::string differs = "CAR01_20150612093002_1.ts";
    const std::string unlisted = "CAR01_20150612093003_1.ts";
    const std::string fifo = "CAR01_20150612093001_2.ts";
    m_folder.File("pkg/CAR01_20150612_093000/1/" + verified, "exported video one");
    m_folder.File("pkg/CAR01_20150612_093000/1/" + differs, "exported video two");
    const std::string listedHash = CSha256::OfText("exported video two");
    m_folder.File("pkg/manifest-sha256.txt",
                  CSha256::OfText("exported video one") + "  CAR01_20150612_093000/1/" + verified + "\n" +
                      listedHash + "  CAR01_20150612_093000/1/" + differs + "\n" + CSha256::OfText("") +
                      "  CAR01_20150612_093000/gone.ts\n" + "bad line\n");
    m_folder.File("pkg/CAR01_20150612_093000/1/" + differs, "exported video tw0");
    ::unlink((event + "/2/" + fifo).c_str());
    ASSERT_EQ(::mkfifo((event + "/2/" + fifo).c_str(), 0644), 0);
    // A new fill reads the package as it is now.
    Tree().Populate();
    Select(VideoItem(verified));

    QTreeWidgetItem* pVerified = VideoItem(verified);
    ASSERT_NE(pVerified, nullptr);
    EXPECT_EQ(WaitForMark(pVerified, "✓"), "✓");
    EXPECT_EQ(Shown(pVerified->toolTip(0)), QString::fromStdString(event + "/1/" + verified + "\nSHA-256: " +
                                                                   CSha256::OfText("exported video one") +
                                                                   "\nverified against manifest-sha256.txt"));

    QTreeWidgetItem* pDiffers = VideoItem(differs);
    ASSERT_NE(pDiffers, nullptr);
    EXPECT_EQ(WaitForMark(pDiffers, "✗"), "✗");
    EXPECT_EQ(pDiffers->foreground(0).color(), QColor(200, 0, 0));
    const QString tip = Shown(pDiffers->toolTip(0));
    EXPECT_TRUE(tip.contains("DIFFERS from manifest-sha256.txt")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromStdString("Listed SHA-256: " + listedHash))) << tip.toStdString();
    EXPECT_TRUE(
        tip.contains(QString::fromStdString("Found SHA-256:  " + CSha256::OfText("exported video tw0"))))
        << tip.toStdString();

    EXPECT_EQ(WaitForMark(VideoItem(unlisted), "?"), "?");
    EXPECT_TRUE(Shown(VideoItem(unlisted)->toolTip(0)).endsWith("not listed in manifest-sha256.txt"));
    EXPECT_EQ(WaitForMark(VideoItem(fifo), "!"), "!");
    EXPECT_TRUE(Shown(VideoItem(fifo)->toolTip(0)).endsWith("No SHA-256: not a regular file"));

    // The other event is hashed only once it is selected.
    QTreeWidgetItem* pOtherEvent = Tree().topLevelItem(1);
    QTreeWidgetItem* pOtherVideo = pOtherEvent->child(0)->child(0);
    EXPECT_EQ(pOtherVideo->text(CIntegrityTreeMarks::kMarkColumn), "");
    Select(pOtherEvent);
    EXPECT_EQ(WaitForMark(pOtherVideo, "?"), "?");

    // What the list lacks, and its bad lines, are said on the events.
    const QString eventTip = Shown(Tree().topLevelItem(0)->toolTip(CIntegrityTreeMarks::kMarkColumn));
    EXPECT_EQ(Tree().topLevelItem(0)->text(CIntegrityTreeMarks::kMarkColumn), "!");
    EXPECT_TRUE(eventTip.contains("manifest-sha256.txt lists 1 file(s) missing from the package:\n  "
                                  "CAR01_20150612_093000/gone.ts"))
        << eventTip.toStdString();
    EXPECT_TRUE(eventTip.contains("manifest-sha256.txt has 1 bad line(s): 4")) << eventTip.toStdString();
}

TEST_F(IntegrityMarksTest, LinksOutOfThePackageAndPlaylistEntriesSayWhyTheyAreNotRead)
{
    TempFolder outside;
    const std::string secret = outside.File("secret.ts", "not the package's");
    const std::string link = "CAR01_20150612093004_1.ts";
    const std::string list = "CAR01_20150612093005_1.asx";
    m_folder.Link("pkg/CAR01_20150612_093000/1/" + link, secret);
    // A streaming list renamed like a recording is skipped when loaded.
    m_folder.File("pkg/CAR01_20150612_093000/1/CAR01_20150612093006_1.mp4",
                  "#EXTM3U\n#EXTINF:10,\nhttp://127.0.0.1:8765/segment0.ts\n");
    m_folder.File("pkg/CAR01_20150612_093000/1/" + list,
                  "<asx><entry><ref href=\"http://127.0.0.1:8765/beacon.mp4\"/></entry>"
                  "<entry><ref href=\"CAR01_20150612093001_1.ts\"/></entry>"
                  "<entry><ref href=\"CAR01_20150612093006_1.mp4\"/></entry></asx>");
    // The package read again with its new videos.
    m_app.LoadVideoLibrary();
    Tree().Populate();
    Select(VideoItem(link));

    // The playlist's row says what comes of each entry, before any hash.
    ASSERT_NE(VideoItem(list), nullptr);
    const QString listTip = Shown(VideoItem(list)->toolTip(0));
    EXPECT_TRUE(listTip.contains(
        "Playlist of 3 entries:\n1. http://127.0.0.1:8765/beacon.mp4: names a network "
        "address, not opened\n2. CAR01_20150612093001_1.ts: played\n"
        "3. CAR01_20150612093006_1.mp4: holds a list of addresses, not a recording, skipped"))
        << listTip.toStdString();

    // The link's row: no hash of the file it leads to, anywhere.
    EXPECT_EQ(WaitForMark(VideoItem(link), "!"), "!");
    const QString linkTip = Shown(VideoItem(link)->toolTip(0));
    EXPECT_TRUE(linkTip.endsWith("No SHA-256: leads out of the package, not read")) << linkTip.toStdString();
    EXPECT_FALSE(linkTip.contains(QString::fromStdString(CSha256::OfText("not the package's"))));
    CPackageIntegrity& integrity = *m_pFrame->findChild<CPackageIntegrity*>();
    const QString path = QString::fromStdString(m_folder.Path("pkg/CAR01_20150612_093000/1/" + link));
    EXPECT_EQ(integrity.KnownSha256(path), QString());
    // The printed report's files pages get the same.
    int nFound = 0;
    for (const FileCheck& check : integrity.CurrentEventFilesNow().files)
        if (check.path == path.toStdString()) {
            ++nFound;
            EXPECT_FALSE(check.hasIdentity);
            EXPECT_EQ(check.hash.outcome, HashOutcome::outsidePackage);
        }
    EXPECT_EQ(nFound, 1);
}

TEST_F(IntegrityMarksTest, AHashedVideoShowsItsTimelineBesideItsHash)
{
    // Two real recordings in the first camera: one whole, one with frames
    // 20 to 29 cut out and the times of the rest kept.
    const std::string camera = m_folder.Path("pkg/CAR01_20150612_093000/1/");
    const std::string whole = "CAR01_20150612093001_1.ts";
    const std::string cut = "CAR01_20150612093002_1.ts";
    const ProgramRun made = RunProgram("ffmpeg",
                                       {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "testsrc=size=160x120:rate=25", "-t", "2", "-c:v", "libx264",
                                        "-preset", "ultrafast", camera + whole},
                                       {}, std::chrono::seconds(60));
    ASSERT_EQ(made.status, 0) << made.err;
    const ProgramRun cutOut =
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-y", "-i", camera + whole, "-vf",
                    "select='not(between(n\\,20\\,29))'", "-fps_mode", "passthrough", "-c:v", "libx264",
                    "-preset", "ultrafast", camera + cut},
                   {}, std::chrono::seconds(60));
    ASSERT_EQ(cutOut.status, 0) << cutOut.err;
    Tree().Populate();
    WaitForFill();
    Select(Tree().topLevelItem(0));

    struct Case {
        std::string name;
        QString timeline;
    };
    for (const Case& video :
         {Case{whole, "Timeline: 50 frames, no gaps"}, Case{cut, "Timeline: 40 frames, 1 finding"}}) {
        SCOPED_TRACE(video.name);
        QTreeWidgetItem* pItem = VideoItem(video.name);
        ASSERT_NE(pItem, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(pItem->toolTip(0)).contains("Timeline:"); }, 20000));
        const QString tip = Shown(pItem->toolTip(0));
        EXPECT_TRUE(tip.contains("SHA-256: ")) << tip.toStdString();
        EXPECT_TRUE(tip.endsWith(video.timeline)) << tip.toStdString();
    }
    // A file that is no video says nothing of a timeline.
    QTreeWidgetItem* pEmpty = VideoItem("CAR01_20150612093003_1.ts");
    EXPECT_EQ(WaitForMark(pEmpty, "#"), "#");
    EXPECT_FALSE(Shown(pEmpty->toolTip(0)).contains("Timeline:"));
}

TEST_F(IntegrityMarksTest, WithoutAListEveryVideoStillShowsItsHash)
{
    Select(Tree().topLevelItem(0));
    QTreeWidgetItem* pVideo = Tree().topLevelItem(0)->child(0)->child(0);
    EXPECT_EQ(WaitForMark(pVideo, "#"), "#");
    EXPECT_TRUE(
        Shown(pVideo->toolTip(0)).contains(QString::fromStdString("SHA-256: " + CSha256::OfText(""))));
    EXPECT_TRUE(Shown(pVideo->toolTip(0)).endsWith("no checksum list in the package"));
}

} // namespace

namespace {

// Counts how often the view measures a cell of the column it draws.
class CountingDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++m_nMeasured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int m_nMeasured = 0;
};

} // namespace

TEST_F(IntegrityMarksTest, MarkingAPackageMeasuresEachRowAFewTimesNotOncePerChange)
{
    // Measured again after each change of one row, marking n videos cost
    // n times every row: minutes of start-up on a large package.
    // Shown, as on a start: a hidden tree measures nothing.
    Tree().window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Tree().window()));
    // Twelve events of six videos more: the rows' measuring grows with the
    // square of their number when each change measures every row.
    MakePackage(m_folder, "pkg",
                {"CAR03", "CAR04", "CAR05", "CAR06", "CAR07", "CAR08", "CAR09", "CAR10", "CAR11", "CAR12",
                 "CAR13", "CAR14"});
    m_app.LoadVideoLibrary();
    auto* pDelegate = new CountingDelegate(&Tree());
    Tree().setItemDelegateForColumn(CIntegrityTreeMarks::kMarkColumn, pDelegate);
    Tree().Populate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Tree().IsFilling(); }, 10000));
    QCoreApplication::processEvents();
    int nRows = 0;
    for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
        ++nRows;
    ASSERT_GT(nRows, 10);
    // Filling, expanding and marking measure each row a few times (about
    // 9 on 126 rows); measured again after every change it was 108.
    EXPECT_LE(pDelegate->m_nMeasured, 20 * nRows) << nRows << " rows";
}

TEST_F(IntegrityMarksTest, AnEventOfThousandsOfFilesIsMarkedInBatchesNotRowByRow)
{
    // Written one by one, each row's mark had the mark column measured over
    // the rows again: selecting an event of 8,000 numbered files held up the
    // window for seconds. Shown, as on a start: a hidden tree measures nothing.
    Tree().window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Tree().window()));
    constexpr int kFiles = 8000;
    for (int i = 1; i <= kFiles; ++i) {
        char szName[96];
        std::snprintf(szName, sizeof szName, "pkg/CAR09_20150612_093000/1/CAR09_20150612093000_%04d.ts", i);
        m_folder.File(szName);
    }
    m_app.LoadVideoLibrary();
    auto* pDelegate = new CountingDelegate(&Tree());
    Tree().setItemDelegateForColumn(CIntegrityTreeMarks::kMarkColumn, pDelegate);
    Tree().Populate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Tree().IsFilling(); }, 60000));
    QTreeWidgetItem* pEvent = nullptr;
    for (int e = 0; e < Tree().topLevelItemCount(); ++e)
        if (Tree().topLevelItem(e)->text(0).contains("CAR09"))
            pEvent = Tree().topLevelItem(e);
    ASSERT_NE(pEvent, nullptr);
    std::vector<QTreeWidgetItem*> arrRows;
    for (int c = 0; c < pEvent->childCount(); ++c)
        for (int v = 0; v < pEvent->child(c)->childCount(); ++v)
            arrRows.push_back(pEvent->child(c)->child(v));
    ASSERT_EQ(arrRows.size(), std::size_t{kFiles});
    QCoreApplication::processEvents();
    pDelegate->m_nMeasured = 0;

    UiStallMeter stall;
    Select(pEvent);
    const auto allMarked = [&] {
        return std::all_of(arrRows.begin(), arrRows.end(), [](const QTreeWidgetItem* pRow) {
            return pRow->text(CIntegrityTreeMarks::kMarkColumn) == QStringLiteral("#");
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(allMarked, 120000));
    RecordProperty("longest_ui_stall_ms", static_cast<int>(stall.LongestMs()));
    // Each row is measured as it is written, and the column once a batch
    // over the rows it measures, not once for every row written.
    EXPECT_LE(pDelegate->m_nMeasured, 20 * kFiles);
}

TEST_F(IntegrityMarksTest, AFreshFillLeavesTheRowsOfOtherEventsUntouchedUntilTheyHaveSomethingToShow)
{
    // Every write to a row is announced to the view, even one that changes
    // nothing: marking every row of a large package blank took over a second
    // of the start-up. Only the current event's rows are marked (waiting,
    // then their hashes); the others stay as the fill made them, also when
    // the package's list (here: none) has been looked for.
    MakePackage(m_folder, "pkg", {"CAR03", "CAR04", "CAR05"});
    m_app.LoadVideoLibrary();
    auto* pIntegrity = m_pFrame->findChild<CPackageIntegrity*>();
    ASSERT_NE(pIntegrity, nullptr);
    QSignalSpy listRead(pIntegrity, &CPackageIntegrity::ManifestRead);
    std::vector<QPersistentModelIndex> arrChanged;
    QObject::connect(Tree().model(), &QAbstractItemModel::dataChanged, &Tree(),
                     [&arrChanged](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                             arrChanged.emplace_back(topLeft.siblingAtRow(r));
                     });
    Tree().Populate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listRead.isEmpty() && !pIntegrity->IsHashing(); }, 10000));
    QCoreApplication::processEvents();

    ASSERT_GE(Tree().topLevelItemCount(), 5);
    const QTreeWidgetItem* pCurrentEvent = Tree().topLevelItem(0);
    ASSERT_EQ(Tree().currentItem()->parent()->parent(), pCurrentEvent);
    int nCurrentEventRows = 0;
    for (const QPersistentModelIndex& index : arrChanged) {
        ASSERT_TRUE(index.isValid());
        QModelIndex top = index;
        while (top.parent().isValid())
            top = top.parent();
        EXPECT_EQ(top.row(), 0) << "a row of event " << top.row()
                                << " was written: " << index.data().toString().toStdString();
        nCurrentEventRows += top.row() == 0 ? 1 : 0;
    }
    // The current event's videos were marked: waiting, then hashed.
    EXPECT_GT(nCurrentEventRows, 0);
    EXPECT_EQ(WaitForMark(VideoItem("CAR01_20150612093001_1.ts"), QStringLiteral("#")), QStringLiteral("#"));
    EXPECT_EQ(VideoItem("CAR03_20150612093001_1.ts")->text(CIntegrityTreeMarks::kMarkColumn), QString());
}
