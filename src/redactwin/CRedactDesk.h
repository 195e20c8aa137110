#pragma once

#include "playback/CPlayerCommands.h"
#include "redactwin/CRedactionCover.h"
#include "redactwin/CRedactionPreview.h"
#include "redactwin/CRegionEditor.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

class CKeptRedactions;
class CQVVPlayerView;
class CRedactionsPage;
class QAction;
class QProgressDialog;

// Redact mode in the window: the regions of the recording on screen drawn,
// moved, resized and deleted on its paused exact frame (zoomed or not), the
// frame shown covered as the redacted copy will have it (or the regions'
// outlines only), and the regions listed on the Redactions page. What is on
// screen it asks the view's transport (CTransport::Shown); where the picture
// stands it asks the exact frame's label (CFrameLabel), over which it lies
// as its cover. Every change is kept at once beside the package's review
// (CKeptRedactions), one file per recording; a change that cannot be kept
// stays in the window, is said in the state pane, and is written again with
// the next one.
class CRedactDesk : public QObject {
    Q_OBJECT

  public:
    // Where the regions of the package on screen are kept: the reviews
    // folder, the package's review identity and its folder (empty while the
    // identity is not read, or without a package).
    struct ReviewPlace {
        std::string strFolder;
        std::string strIdentity;
        std::string strPackageDir;
    };
    using ReviewOf = std::function<ReviewPlace()>;

    CRedactDesk(CQVVPlayerView& view, CRedactionsPage& page, ReviewOf reviewOf, QObject* pParent = nullptr);
    ~CRedactDesk() override;

    // Redact mode on (false when it is refused, with the reason in the
    // state pane) or off.
    bool Enter();
    void Leave();
    bool IsOn() const { return m_cover.IsOn(); }
    bool OutlinesOnly() const { return m_cover.OutlinesOnly(); }
    void SetOutlinesOnly(bool bOnly);

    const CRegionEditor& Editor() const { return m_editor; }
    // The regions file of the recording on screen (empty outside the mode).
    std::string KeptPath() const;
    // The region chosen (-1: none).
    int Chosen() const { return m_cover.Chosen(); }
    void Choose(int nRegion);
    void DeleteChosen();
    void AcceptChosen();
    void RejectChosen();
    void AcceptAll();
    // Goes to the region's first frame through the transport.
    void GoTo(int nRegion);
    // The chosen region followed by the tracker from its key on the paused
    // frame on screen, forward or back, up to the next key the reviewer gave
    // (or the region's end; back, the recording's start). Runs on a worker
    // thread with a progress dialog and Cancel; what it followed is kept at
    // once, and where it lost the content is said.
    void Track(bool bForward);
    // Suggested regions of the faces from In to Out (the whole recording
    // without them), added to the regions to be accepted or rejected; the
    // same way as Track.
    void FindFaces();
    // Whether a track or a search runs.
    bool IsWorking() const { return m_worker.joinable(); }
    // In and Out (frames from 0; -1 when not set).
    using SpanOf = std::function<std::pair<int, int>()>;
    void SetSpanOf(SpanOf spanOf) { m_spanOf = std::move(spanOf); }

  signals:
    void StateText(const QString& strText);

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

  private:
    struct Drag {
        int nRegion = -1; // -1: a new box being drawn
        CRegionEditor::Handle handle = CRegionEditor::Handle::None;
        RedactionBox start;
        QPointF anchor; // in the picture's pixels
        QPointF now;
    };
    // The point of the label in the picture's pixels; none off the picture's place.
    std::optional<QPointF> ToPicture(const QPoint& label) const;
    // Screen pixels per picture pixel now.
    double Scale() const;
    // The frame the edits go to: the exact frame standing still on screen; -1 without one.
    int EditFrame() const;
    bool OnPress(const QPoint& point);
    void OnMove(const QPoint& point, bool bButton);
    void OnRelease(const QPoint& point);
    // Keeps the regions at once; says so when they could not be.
    void KeepNow();
    // After the regions changed: kept, the page and the cover made anew.
    void AfterChange();
    // The box the drag puts its region in, to the cover.
    void ShowDragged();
    void Refresh();
    void Say(const QString& strText);
    QAction& Action(CPlayerCommands::Command command) const;
    // Starts work on the worker thread under a progress dialog; work gets
    // the stop flag and a progress function (share done), and returns what
    // runs on the UI thread once it is done, unless it was cancelled.
    using Work = std::function<std::function<void()>(const std::atomic<bool>& stop,
                                                     const std::function<void(double)>& progress)>;
    void StartWork(const QString& strTitle, Work work);
    // Stops the work (its outcome is dropped) and waits for the thread.
    void StopWork();
    void EndWork(std::uint64_t nRun, const std::function<void()>& done);

    CQVVPlayerView& m_view;
    // Null once the view is gone (its window may go before the desk).
    QPointer<CQVVPlayerView> m_pViewAlive;
    CRedactionsPage& m_page;
    ReviewOf m_reviewOf;
    CRegionEditor m_editor;
    CRedactionPreview m_preview;
    std::unique_ptr<CKeptRedactions> m_pKept;
    std::string m_strPath; // the recording in Redact mode
    // What lies over the frame: Redact mode's on or off, the outlines, the
    // region chosen and the frame last covered are kept there.
    CRedactionCover m_cover{m_editor, m_preview};
    std::optional<Drag> m_drag;
    SpanOf m_spanOf;
    // The worker and what it shares: the stop flag, and the run its posts
    // belong to (a cancelled run's posts are dropped).
    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_pStop;
    std::uint64_t m_nRun = 0;
    QPointer<QProgressDialog> m_pProgress;
};
