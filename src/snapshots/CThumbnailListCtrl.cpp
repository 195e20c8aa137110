/*
 * Shows the page's snapshot viewers in one column on a content widget inside a scroll area. It
 * turns the file worker's reports into new viewers or a failure box, and removes viewers marked
 * deleted. m_nNextTop carries the next free top between AddSnapshot and LayoutViewers.
 * UpdateScrollSizes follows each change in the number of viewers, so the content size always
 * matches them. Deleting a viewer waits for a queued call, so the viewer is destroyed only after
 * its own button handling has returned.
 */
#include "snapshots/CThumbnailListCtrl.h"

#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/SnapFileHandler.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kViewerWidth = 200;
constexpr int kViewerHeight = 105;
constexpr int kGap = 30;
constexpr int kMinContentWidth = 260;

// The content surface: paints the hint while the list is empty.
class CThumbnailContent : public QWidget {
  public:
    // The surface is filled with the palette's Base colour instead of the window colour.
    CThumbnailContent(const CThumbnailListCtrl* pList) : m_pList(pList)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
        setPalette(palette);
    }

  protected:
    void paintEvent(QPaintEvent* /*pEvent*/) override
    {
        // Viewers paint themselves, so the hint is drawn only while the list is empty.
        if (m_pList->GetViewerCount() > 0)
            return;
        QPainter painter(this);
        painter.setFont(QApplication::font());
        painter.setPen(palette().color(QPalette::Text));
        // The band uses the viewport's width, not the content's, so the hint is centred in what is
        // visible. With a viewport 300 wide, the text is centred between x 12 and 288, from y 12
        // down to 38.
        const QRect band = QRect(0, 0, m_pList->viewport()->width(), 50).adjusted(12, 12, -12, -12);
        painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("No snapshots taken."));
    }

  private:
    const CThumbnailListCtrl* m_pList;
};

} // namespace

CThumbnailListCtrl::CThumbnailListCtrl(QWidget* pParent) : QScrollArea(pParent)
{
    setObjectName(QStringLiteral("ThumbnailList"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Not resizable: UpdateScrollSizes sets the content size itself.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(new CThumbnailContent(this));
    UpdateScrollSizes();
}

CThumbnailListCtrl::~CThumbnailListCtrl()
{
    // The worker stops first: nothing of it reaches a page half taken down.
    m_pSnapshotWorker.reset();
    // Viewers are deleted here, while the array still holds them, before the base class takes down
    // the content widget they sit on.
    for (int i = 0; i < m_arrViewers.GetSize(); ++i)
        delete m_arrViewers[i];
    m_arrViewers.RemoveAt(0, m_arrViewers.GetSize());
}

int CThumbnailListCtrl::LeftEdge() const
{
    const int nWidth = viewport()->width();
    // A viewport 500 wide gives 250 - 100 = 150. At 261 wide it gives 130 - 100 = 30, the same as
    // the narrow case, so the edge does not jump at the threshold.
    return nWidth > kMinContentWidth ? nWidth / 2 - kViewerWidth / 2 : kGap;
}

void CThumbnailListCtrl::ScrollToPosition(int x, int y)
{
    horizontalScrollBar()->setValue(std::clamp(x, 0, horizontalScrollBar()->maximum()));
    verticalScrollBar()->setValue(std::clamp(y, 0, verticalScrollBar()->maximum()));
}

CSnapShotWnd* CThumbnailListCtrl::AddSnapshot(std::unique_ptr<CSnapShot> pSnapshot)
{
    ScrollToPosition(0, 0);
    // The id is the count of viewers before this one. The parent is the content widget, so the
    // viewer scrolls with it.
    auto* pViewer = new CSnapShotWnd(std::move(pSnapshot), widget(), m_arrViewers.GetSize(), m_pPackage);
    // Queued: OnSnapshotDeleted runs only after the button handler that emitted Removed has
    // returned, so the sender is not deleted while its code is still running.
    connect(pViewer, &CSnapShotWnd::Removed, this, &CThumbnailListCtrl::OnSnapshotDeleted,
            Qt::QueuedConnection);
    connect(pViewer, &CSnapShotWnd::Saved, this, &CThumbnailListCtrl::SnapshotSaved);
    // Each viewer sits kGap below the previous one's bottom: the first at 30, the second at 30 +
    // 105 + 30 = 165.
    m_nNextTop += kGap;
    pViewer->setGeometry(LeftEdge(), m_nNextTop, kViewerWidth, kViewerHeight);
    m_nNextTop += kViewerHeight;
    pViewer->show();
    m_arrViewers.Add(pViewer);
    UpdateScrollSizes();
    widget()->update();
    // Emitted only after the viewer is placed and in the array, so listeners can already find it
    // through GetViewer.
    emit SnapshotAdded(pViewer);
    return pViewer;
}

void CThumbnailListCtrl::UpdateScrollSizes()
{
    const int n = m_arrViewers.GetSize();
    // The client size without bars decides whether bars are needed; a bar
    // that appears narrows the client, and the next resize lays out again.
    const QSize client = viewport()->size();
    const int nTotalWidth = std::max(kMinContentWidth, client.width());
    // For n = 2, the height is (30 + 105) * 2 + 105 = 375, while the second viewer ends at 270,
    // leaving 105 pixels below it.
    const int nTotalHeight = std::max(client.height(), (kGap + kViewerHeight) * n + kViewerHeight);
    widget()->resize(nTotalWidth, nTotalHeight);
    // A line is a tenth of a page, and a page a tenth of the content.
    horizontalScrollBar()->setSingleStep(std::max(1, nTotalWidth / 100));
    // max(1, ...) keeps the step at one pixel or more: a content 375 high gives a step of 3.
    verticalScrollBar()->setSingleStep(std::max(1, nTotalHeight / 100));
}

void CThumbnailListCtrl::LayoutViewers()
{
    // Restarting from 0 rebuilds every top in array order, which closes the gap a removed viewer
    // left.
    m_nNextTop = 0;
    if (m_arrViewers.GetSize() == 0) {
        UpdateScrollSizes();
        widget()->update();
        return;
    }
    ScrollToPosition(0, 0);
    const int nLeft = LeftEdge();
    for (int i = 0; i < m_arrViewers.GetSize(); ++i) {
        m_nNextTop += kGap;
        m_arrViewers[i]->setGeometry(nLeft, m_nNextTop, kViewerWidth, kViewerHeight);
        m_nNextTop += kViewerHeight;
    }
    UpdateScrollSizes();
}

void CThumbnailListCtrl::resizeEvent(QResizeEvent* pEvent)
{
    QScrollArea::resizeEvent(pEvent);
    // The left edge depends on the viewport width, so every resize lays out all the viewers again.
    LayoutViewers();
}

void CThumbnailListCtrl::OnSnapshotDeleted()
{
    // Each call removes only the first viewer marked removed. Each Removed signal queues its own
    // call, so every deletion is handled once. The return is needed because RemoveAt shifts the
    // indices.
    for (int i = 0; i < m_arrViewers.GetSize(); ++i) {
        CSnapShotWnd* pViewer = m_arrViewers[i];
        if (pViewer->IsRemoved()) {
            m_arrViewers.RemoveAt(i);
            delete pViewer;
            LayoutViewers();
            return;
        }
    }
}

void CThumbnailListCtrl::wheelEvent(QWheelEvent* pEvent)
{
    // With Ctrl or Shift held, the wheel is ignored and left to the parent.
    if (pEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        pEvent->ignore();
        return;
    }
    // The vertical delta is used first; the horizontal one is used when the wheel gives only x.
    const int nDelta = pEvent->angleDelta().y() != 0 ? pEvent->angleDelta().y() : pEvent->angleDelta().x();
    // The vertical bar is used whenever it can scroll, otherwise the horizontal one. With neither,
    // the event is ignored.
    QScrollBar* pBar = verticalScrollBar()->maximum() > 0     ? verticalScrollBar()
                       : horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()
                                                              : nullptr;
    if (pBar == nullptr || nDelta == 0) {
        pEvent->ignore();
        return;
    }
    const int nLines = QApplication::wheelScrollLines();
    int nStep = 0;
    // A lines setting outside 1..100 is treated as one page per notch.
    if (nLines <= 0 || nLines > 100) {
        // A page per notch.
        nStep = nDelta > 0 ? -pBar->pageStep() : pBar->pageStep();
    } else {
        // One notch is 120 units. With 3 lines, a single step of 3 and a delta of +120, the step
        // is -9, so the view moves 9 pixels toward the top.
        nStep = -nDelta * nLines * pBar->singleStep() / 120;
        nStep = std::min(nStep, pBar->pageStep());
    }
    pBar->setValue(std::clamp(pBar->value() + nStep, 0, pBar->maximum()));
    pEvent->accept();
}

void CThumbnailListCtrl::BeginSnapshot(const CSnapshotRequest& request)
{
    // The worker is made with the first snapshot and kept for the page's life; its reports arrive
    // at HandleSnapshotReport.
    if (!m_pSnapshotWorker)
        m_pSnapshotWorker =
            std::make_unique<SnapFileHandler>(this, &CThumbnailListCtrl::HandleSnapshotReport);
    // Counted when begun, so snapshots that fail are counted too.
    ++m_nSnapshotCount;
    auto pSnapshot = std::make_unique<CSnapShot>(request);
    // The package is set before the record is handed off, because from then on the worker holds
    // it.
    pSnapshot->SetPackage(m_pPackage);
    m_pSnapshotWorker->Begin(std::move(pSnapshot), request.bWritten);
}

void CThumbnailListCtrl::HandleSnapshotReport(const CSnapshotReport& report)
{
    // The record can be taken only once across all copies of a report, so any later delivery gets
    // nullptr and stops here.
    std::unique_ptr<CSnapShot> pSnapshot = report.TakeSnapshot();
    if (pSnapshot == nullptr)
        return;
    if (report.GetOutcome() == CSnapshotReport::Outcome::Ready) {
        AddSnapshot(std::move(pSnapshot));
        return;
    }
    // Without a private folder there was no path; the temporary folder is
    // what could not be used.
    const QString strPath = pSnapshot->GetPath().isEmpty() ? QDir::tempPath() : pSnapshot->GetPath();
    // The failed record, and with it its file, is dropped before the modal box opens.
    pSnapshot.reset();
    // One box at a time: a failure that comes while it is shown is added to
    // it, so each failure is shown once and never as a stack of boxes.
    if (m_pFailureBox != nullptr) {
        m_pFailureBox->setText(m_pFailureBox->text() + QLatin1Char('\n') + strPath);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error!"),
                    QStringLiteral("Unable to create snapshot for:\n%1").arg(strPath), QMessageBox::Ok,
                    window());
    box.setTextFormat(Qt::PlainText);
    // exec runs a nested event loop, in which further failures reach this method and append to
    // this box. The QPointer clears itself when the box is destroyed at return, so the next
    // failure opens a new box.
    m_pFailureBox = &box;
    box.exec();
}
