#pragma once

#include "picture/CPictureCover.h"
#include "playback/CPlayerCommands.h"
#include "redactwin/CRedactionPreview.h"
#include "redactwin/CRegionEditor.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CKeptRedactions;
class CQVVPlayerView;
class CRedactionsPage;
class QAction;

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
class CRedactDesk : public QObject, public CPictureCover {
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
    bool IsOn() const { return m_bOn; }
    bool OutlinesOnly() const { return m_bOutlinesOnly; }
    void SetOutlinesOnly(bool bOnly);

    const CRegionEditor& Editor() const { return m_editor; }
    // The regions file of the recording on screen (empty outside the mode).
    std::string KeptPath() const;
    // The region chosen (-1: none).
    int Chosen() const { return m_nChosen; }
    void Choose(int nRegion);
    void DeleteChosen();
    void AcceptChosen();
    void RejectChosen();
    void AcceptAll();
    // Goes to the region's first frame through the transport.
    void GoTo(int nRegion);

    // CPictureCover: the frame covered as the copy will be, and the
    // outlines, handles and the box being drawn over it.
    std::shared_ptr<const CFramePicture> Cover(const CFramePicture& picture) override;
    std::shared_ptr<const CPlanarPicture> CoverPlaying(const CPlanarPicture& picture) override;
    void PaintOver(QPainter& painter, const QRect& source, const QRectF& target) override;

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
    void Refresh();
    void Say(const QString& strText);
    QAction& Action(CPlayerCommands::Command command) const;

    CQVVPlayerView& m_view;
    // Null once the view is gone (its window may go before the desk).
    QPointer<CQVVPlayerView> m_pViewAlive;
    CRedactionsPage& m_page;
    ReviewOf m_reviewOf;
    CRegionEditor m_editor;
    CRedactionPreview m_preview;
    std::unique_ptr<CKeptRedactions> m_pKept;
    std::string m_strPath; // the recording in Redact mode
    bool m_bOn = false;
    bool m_bOutlinesOnly = false;
    int m_nChosen = -1;
    // The frame of the picture last covered (from 0; -1: none).
    int m_nFrame = -1;
    std::optional<Drag> m_drag;
};
