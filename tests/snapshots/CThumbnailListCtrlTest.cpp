// The "Snapshots" page and its viewers: geometry after adding, resizing and
// deleting; the viewer's painting, buttons, hover and preview.

#include "SnapshotTestSupport.h"

#include "gui/AppMessages.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotButtonWnd.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

using qvvtest::TempFolder;

namespace {

// Tests the snapshot list's layout, deletion, viewer painting, buttons, hover and preview, with a
// fixture owning a temporary folder and one list control. SetClient sizes the list by its client
// area, and AddPicture writes a numbered PNG, adds it as a snapshot and waits briefly so bars and
// first paints settle before anything is measured. The expected geometry is one column of 200 x
// 105 viewers, the first at y 30 and each next 135 lower, placed at client width / 2 - 100 but not
// left of 30, with content 135 per viewer plus 105 high.
class ThumbnailListTest : public ::testing::Test {
  protected:
    // Sizes the list so that its client area (without bars) is w x h.
    void SetClient(int nWidth, int nHeight)
    {
        // The frame is counted on both sides, so asking for 400 x 300 resizes the widget to 400 +
        // 2f by 300 + 2f.
        const int nFrame = 2 * m_list.frameWidth();
        m_list.resize(nWidth + nFrame, nHeight + nFrame);
        // Lets the resize be delivered and the layout redone before a test reads positions.
        QCoreApplication::processEvents();
    }
    QString AddPicture(int nWidth = 1280, int nHeight = 720)
    {
        const QString strPath =
            qvvtest::WritePng(m_folder, "qvvs" + std::to_string(m_nFiles++) + ".png", nWidth, nHeight);
        m_list.AddSnapshot(std::make_unique<CSnapShot>(strPath));
        // Let the bars and the viewers' first paint happen.
        QTest::qWait(20);
        return strPath;
    }
    std::vector<QPoint> Positions() const
    {
        // Each viewer's pos() relative to its parent, in list order.
        std::vector<QPoint> arrPositions;
        for (int i = 0; i < m_list.GetViewerCount(); ++i)
            arrPositions.push_back(m_list.GetViewer(i)->pos());
        return arrPositions;
    }

    TempFolder m_folder;
    CThumbnailListCtrl m_list;
    int m_nFiles = 0;
};

} // namespace

TEST_F(ThumbnailListTest, ViewersStackDownTheCentreOfAWideList)
{
    m_list.show();
    SetClient(400, 300);
    AddPicture();
    // 400 / 2 - 100 = 100, and the first viewer's top is at 30.
    EXPECT_EQ(Positions(), std::vector<QPoint>{QPoint(100, 30)});
    AddPicture();
    // The bar narrows the client, and the column follows its centre.
    const int nLeft = m_list.viewport()->width() / 2 - 100;
    EXPECT_LT(nLeft, 100);
    // The second viewer sits 135 lower: 30 + 135 = 165.
    EXPECT_EQ(Positions(), (std::vector<QPoint>{{nLeft, 30}, {nLeft, 165}}));
    EXPECT_EQ(m_list.GetViewer(0)->size(), QSize(200, 105));
    // Content 135 x 2 + 105 = 375 high, so a vertical bar.
    EXPECT_EQ(m_list.Content()->height(), 375);
    EXPECT_TRUE(m_list.verticalScrollBar()->isVisible());
    EXPECT_EQ(m_list.verticalScrollBar()->value(), 0);

    // Wider: the column moves to the new centre (the bar takes its width
    // from the client).
    SetClient(600, 300);
    const int nClient = m_list.viewport()->width();
    EXPECT_EQ(Positions()[0].x(), nClient / 2 - 100);
    // At 600 high the 375 of content fits, so the bar goes and the centre is 600 / 2 - 100 = 200.
    SetClient(600, 600);
    EXPECT_FALSE(m_list.verticalScrollBar()->isVisible());
    EXPECT_EQ(Positions(), (std::vector<QPoint>{{200, 30}, {200, 165}}));
    // Content larger than needed takes the whole client size.
    EXPECT_EQ(m_list.Content()->size(), QSize(600, 600));
}

TEST_F(ThumbnailListTest, ANarrowListKeepsTheLeftEdgeAndScrollsToTheMinimumWidth)
{
    m_list.show();
    SetClient(240, 400);
    AddPicture();
    // 240 / 2 - 100 = 20 would pass the 30 margin, so the viewer stays at 30.
    EXPECT_EQ(Positions(), std::vector<QPoint>{QPoint(30, 30)});
    // 30 + 200 + 30 = 260, wider than the 240 client, hence the horizontal bar.
    EXPECT_EQ(m_list.Content()->width(), 260);
    EXPECT_TRUE(m_list.horizontalScrollBar()->isVisible());
    EXPECT_EQ(m_list.horizontalScrollBar()->maximum(), 260 - m_list.viewport()->width());
}

TEST_F(ThumbnailListTest, DeletingClosesTheGapAndTheLastDeletionShowsTheHint)
{
    m_list.show();
    SetClient(400, 300);
    const QString strFirst = AddPicture();
    AddPicture();
    AddPicture();
    CSnapShotWnd* pSecond = m_list.GetViewer(1);
    CSnapShotWnd* pFirst = m_list.GetViewer(0);
    pFirst->DeleteSnapshot();
    // Marked and painted as removed until the list handles the message.
    EXPECT_TRUE(pFirst->IsRemoved());
    // Removal waits for the list's handler in the event loop, so the count is still 3 here.
    EXPECT_EQ(m_list.GetViewerCount(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_list.GetViewerCount() == 2; }, 2000));
    // Deleting a snapshot also deletes its picture file.
    EXPECT_FALSE(QFile::exists(strFirst));
    EXPECT_EQ(m_list.GetViewer(0), pSecond);
    // The two that remain move up into the slots at 30 and 165.
    EXPECT_EQ(Positions(), (std::vector<QPoint>{{Positions()[0].x(), 30}, {Positions()[0].x(), 165}}));

    // A viewer that says it was removed when it was not changes nothing.
    emit m_list.GetViewer(0)->Removed();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_list.GetViewerCount(), 2);

    // Counts dark pixels (grey below 128) in rows 0 to 28, the band above the first viewer.
    auto hintPixels = [&] {
        const QImage image = m_list.viewport()->grab().toImage();
        int n = 0;
        // Above the first viewer's top edge at 30.
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(hintPixels(), 0);
    m_list.GetViewer(0)->DeleteSnapshot();
    m_list.GetViewer(1)->DeleteSnapshot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_list.GetViewerCount() == 0; }, 2000));
    EXPECT_GT(hintPixels(), 0);
    // Each deletion took its file, so the temporary folder ends empty.
    EXPECT_TRUE(QDir(QString::fromStdString(m_folder.Root())).isEmpty());
}

TEST_F(ThumbnailListTest, TheViewerDrawsTheReducedPictureWithItsButtonsBesideIt)
{
    m_list.show();
    SetClient(400, 300);
    AddPicture(1280, 720);
    CSnapShotWnd* pViewer = m_list.GetViewer(0);
    const QImage image = pViewer->grab().toImage();
    // 1280 x 720 fitted 85 high gives 85 x 1280 / 720 = 151.1, so 151 wide.
    EXPECT_EQ(pViewer->Snapshot()->LastDrawn(), QRect(0, 0, 151, 85));
    EXPECT_EQ(image.pixel(0, 0), qRgb(200, 30, 30));
    EXPECT_EQ(image.pixel(150, 84), qRgb(200, 200, 30));
    // Just right of the 151-wide picture lies the white background.
    EXPECT_EQ(image.pixel(151, 84), qRgb(255, 255, 255));
    const std::array<CSnapShotButtonWnd*, 5> arrButtons = pViewer->Buttons();
    const char* const arrTips[] = {"Save Snapshot", "Preview Snapshot", "Print Snapshot",
                                   "Enter Notes on Snapshot", "Delete Snapshot"};
    for (int i = 0; i < 5; ++i) {
        // Buttons are 20 x 20 at x 159, each 21 lower: tops 0, 21, 42, 63, 84, the last ending at
        // 104 within the 105 height.
        EXPECT_EQ(arrButtons[i]->geometry(), QRect(159, 21 * i, 20, 20)) << i;
        EXPECT_EQ(arrButtons[i]->toolTip(), QString::fromLatin1(arrTips[i]));
    }

    // Hover: a frame while the pointer is over the button, none after.
    CSnapShotButtonWnd* pButton = pViewer->Buttons()[0];
    const QImage plain = pButton->grab().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(pButton, &enter);
    EXPECT_TRUE(pButton->IsHovered());
    EXPECT_NE(pButton->grab().toImage(), plain);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pButton, &leave);
    EXPECT_FALSE(pButton->IsHovered());
    // After leaving, the button paints exactly as before the hover.
    EXPECT_EQ(pButton->grab().toImage(), plain);
}

TEST_F(ThumbnailListTest, APictureThatCannotBeReadShowsImageUnavailableWithoutButtons)
{
    m_list.show();
    SetClient(400, 300);
    // A file holding plain text cannot be decoded as a PNG.
    const std::string strBroken = m_folder.File("qvvs9.png", "broken");
    CSnapShotWnd* pViewer =
        m_list.AddSnapshot(std::make_unique<CSnapShot>(QString::fromStdString(strBroken)));
    const QImage image = pViewer->grab().toImage();
    int nDark = 0;
    // The band where the unavailable text is drawn must hold more than 20 dark pixels.
    for (int y = 15; y < 35; ++y)
        for (int x = 15; x < 150; ++x)
            nDark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(nDark, 20) << "the text";
    EXPECT_LT(qGray(image.pixel(100, 0)), 128) << "the frame";
    // An empty geometry means the buttons were not placed.
    EXPECT_TRUE(pViewer->Buttons()[0]->geometry().isEmpty());
    // Nothing to preview.
    QTest::mouseDClick(pViewer, Qt::LeftButton, {}, QPoint(50, 50));
    // ShowPreview gives nullptr when there is no picture to show.
    EXPECT_EQ(pViewer->Snapshot()->ShowPreview(), nullptr);
}

TEST_F(ThumbnailListTest, ADoubleClickOpensTheFullSizePreviewAndAClickClosesIt)
{
    m_list.show();
    SetClient(400, 300);
    AddPicture(320, 240);
    CSnapShotWnd* pViewer = m_list.GetViewer(0);
    // Finds visible top-level CPicturePopup widgets by class name, through QObject::inherits.
    auto previews = [] {
        QList<QWidget*> arrFound;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (pWidget->inherits("CPicturePopup") && pWidget->isVisible())
                arrFound.append(pWidget);
        return arrFound;
    };
    QTest::mouseDClick(pViewer, Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(previews().size(), 1);
    QWidget* pPreview = previews().constFirst();
    // The preview shows the picture at full size, 320 x 240, at the screen's origin.
    EXPECT_EQ(pPreview->size(), QSize(320, 240));
    EXPECT_EQ(pPreview->pos(), QPoint(0, 0));
    EXPECT_TRUE(pPreview->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(pPreview->windowFlags() & Qt::FramelessWindowHint);
    // QPointer turns null when the popup is deleted, so the wait proves destruction, not just
    // hiding.
    QPointer<QWidget> pGuard = pPreview;
    QTest::mouseClick(pPreview, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pGuard.isNull(); }, 2000));

    // A removed viewer opens nothing.
    pViewer->DeleteSnapshot();
    QTest::mouseDClick(pViewer, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(previews().isEmpty());
}

TEST_F(ThumbnailListTest, FiveHundredSnapshotsStayInOneColumn)
{
    m_list.show();
    SetClient(400, 300);
    const QString strPath = qvvtest::WritePng(m_folder, "one.png", 64, 48);
    for (int i = 0; i < 500; ++i) {
        const QString strCopy = QString::fromStdString(m_folder.Path("qvvs" + std::to_string(i) + ".png"));
        QFile::copy(strPath, strCopy);
        m_list.AddSnapshot(std::make_unique<CSnapShot>(strCopy));
    }
    QCoreApplication::processEvents();
    // 135 x 500 + 105 = 67605.
    EXPECT_EQ(m_list.Content()->height(), 135 * 500 + 105);
    // 30 + 135 x 499 = 67395.
    EXPECT_EQ(m_list.GetViewer(499)->y(), 30 + 135 * 499);
    m_list.verticalScrollBar()->setValue(m_list.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // Scrolled to the end, the last viewer's bottom edge lies inside the list.
    EXPECT_EQ(m_list.GetViewer(499)->mapTo(&m_list, QPoint(0, 0)).y() + 105 <= m_list.height(), true);
}
