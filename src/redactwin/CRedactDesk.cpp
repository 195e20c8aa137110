/*
 * Runs Redact mode on the player's frame label: it binds the redaction commands, puts their
 * actions on the redactions page, and lets the mouse edit the regions kept for the recording.
 * Enter() opens the recording's store, loads its plan into the editor, and installs the cover and
 * an event filter on the label; Leave() undoes those steps. Press, move and release make a drag,
 * which is tried on a copy of the editor while the pointer moves and applied for real on release.
 * AfterChange() then keeps the plan, rebuilds the page's rows and redraws the cover. Tracking and
 * face finding run one at a time on a worker thread through StartWork(), and its run counter drops
 * late results of a stopped job.
 */
#include "redactwin/CRedactDesk.h"

#include "redactwin/CRedactionsPage.h"

#include "common/SettingsKeys.h"
#include "integrity/CSha256.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureView.h"
#include "playback/CPlayback.h"
#include "playback/CPlayerCommands.h"
#include "playback/CShownFrame.h"
#include "playback/CTransport.h"
#include "player/CQVVPlayerView.h"
#include "review/CKeptRedactions.h"
#include "review/CReviewStore.h"
#include "track/CRegionTracker.h"
#include "track/CSuggestionFinder.h"
#include "track/CTrackPictures.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using Command = CPlayerCommands::Command;
using Handle = CRegionEditor::Handle;

// How near an edge, in screen pixels, a press takes the edge.
constexpr double kGrip = 6.0;

QString Q(const std::string& strText)
{
    return QString::fromStdString(strText);
}

const char* const kBlurWarning =
    "Blur is the weakest cover: a blurred face or plate may still be recognised. Solid or mosaic covers it.";

// Any other handle, as when nothing is hit, gets the cross used for drawing a new region.
Qt::CursorShape CursorOf(Handle handle)
{
    switch (handle) {
    case Handle::Inside:
        return Qt::SizeAllCursor;
    case Handle::Left:
    case Handle::Right:
        return Qt::SizeHorCursor;
    case Handle::Top:
    case Handle::Bottom:
        return Qt::SizeVerCursor;
    case Handle::TopLeft:
    case Handle::BottomRight:
        return Qt::SizeFDiagCursor;
    case Handle::TopRight:
    case Handle::BottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::CrossCursor;
    }
}

} // namespace

CRedactDesk::CRedactDesk(CQVVPlayerView& view, CRedactionsPage& page, ReviewOf reviewOf, QObject* pParent)
    : QObject(pParent), m_view(view), m_pViewAlive(&view), m_page(page), m_reviewOf(std::move(reviewOf))
{
    CPlayerCommands& commands = m_view.Commands();
    commands.Bind(Command::Redact, [this] {
        // The checkable action is already toggled when this runs, so a failed Enter() unchecks it
        // again and the button does not show the mode as on.
        if (Action(Command::Redact).isChecked()) {
            if (!Enter())
                Action(Command::Redact).setChecked(false);
        } else {
            Leave();
        }
    });
    commands.Bind(Command::RedactOutlines,
                  [this] { SetOutlinesOnly(Action(Command::RedactOutlines).isChecked()); });
    // Commands on one region are enabled only in the mode and with a region chosen.
    const auto chosen = [this] { return m_cover.IsOn() && m_cover.Chosen() >= 0; };
    commands.Bind(
        Command::DeleteRegion, [this] { DeleteChosen(); }, chosen);
    commands.Bind(
        Command::AcceptSuggestion, [this] { AcceptChosen(); }, chosen);
    commands.Bind(
        Command::RejectSuggestion, [this] { RejectChosen(); }, chosen);
    commands.Bind(
        Command::AcceptAllSuggestions, [this] { AcceptAll(); }, [this] { return m_cover.IsOn(); });
    // One track or search at a time.
    commands.Bind(
        Command::TrackForward, [this] { Track(true); }, [this] { return m_cover.IsOn() && !IsWorking(); });
    commands.Bind(
        Command::TrackBack, [this] { Track(false); }, [this] { return m_cover.IsOn() && !IsWorking(); });
    commands.Bind(
        Command::FindFaces, [this] { FindFaces(); }, [this] { return m_cover.IsOn() && !IsWorking(); });
    // The buttons say the command's short name; the tooltip its whole text.
    const struct {
        Command command;
        const char* szName;
        int nLine;
    } arrButtons[] = {{Command::Redact, "Redact", 0},
                      {Command::RedactOutlines, "Outlines Only", 0},
                      {Command::DeleteRegion, "Delete", 0},
                      {Command::TrackForward, "Track Forward", 1},
                      {Command::TrackBack, "Track Back", 1},
                      {Command::FindFaces, "Find Faces", 1},
                      {Command::AcceptSuggestion, "Accept", 2},
                      {Command::RejectSuggestion, "Reject", 2},
                      {Command::AcceptAllSuggestions, "Accept All", 2}};
    // Each button's line on the page: 0 for the mode and deleting, 1 for tracking and finding, 2
    // for suggestions.
    for (const auto& button : arrButtons) {
        QAction& action = commands.Action(button.command);
        action.setIconText(QString::fromLatin1(button.szName));
        action.setToolTip(action.text() + QStringLiteral(" (") + CPlayerCommands::Keys(button.command) +
                          QStringLiteral(")"));
        m_page.AddCommand(action, button.nLine);
    }

    connect(&m_page, &CRedactionsPage::GoToWanted, this, &CRedactDesk::GoTo);
    // The page's current row is the chosen region; only a repaint is needed, and nothing is kept.
    connect(&m_page, &CRedactionsPage::CurrentChanged, this, [this](int nRow) {
        m_cover.SetChosen(nRow);
        m_view.FrameLabel().update();
    });
    connect(&m_page, &CRedactionsPage::LabelEdited, this, [this](int nRow, const QString& strLabel) {
        // A region keeps a name: an empty one is not taken.
        if (strLabel.isEmpty() || !m_editor.SetLabel(nRow, strLabel.toStdString()))
            return;
        KeepNow();
        Refresh();
    });
    connect(&m_page, &CRedactionsPage::EffectChosen, this, [this](int nRow, RedactionEffect effect) {
        // When the editor does not take the effect, nothing is kept or redrawn.
        if (!m_editor.SetEffect(nRow, effect))
            return;
        KeepNow();
        Refresh();
        // Blur is warned of in the state pane each time it is chosen; KeepNow also puts the
        // warning in the page's note while the chosen region is blurred.
        if (effect == RedactionEffect::blur)
            Say(QString::fromLatin1(kBlurWarning));
        m_view.FrameLabel().CoverAgain();
    });
}

CRedactDesk::~CRedactDesk()
{
    // The job is stopped and its thread joined before the objects it uses go.
    StopWork();
    // The label must not keep a cover that goes (gone with the view, it
    // keeps none); the page may be gone already.
    if (m_pViewAlive && m_cover.IsOn()) {
        m_view.FrameLabel().removeEventFilter(this);
        m_view.FrameLabel().SetCover(nullptr);
        m_view.Playback().SetOwnDrawingWanted(false);
    }
}

QAction& CRedactDesk::Action(CPlayerCommands::Command command) const
{
    return m_view.Commands().Action(command);
}

std::string CRedactDesk::KeptPath() const
{
    return m_pKept ? m_pKept->FilePath() : std::string();
}

void CRedactDesk::Say(const QString& strText)
{
    emit StateText(strText);
}

bool CRedactDesk::Enter()
{
    // Entering twice succeeds without opening the store again.
    if (m_cover.IsOn())
        return true;
    const CShownFrame shown = m_view.Transport().Shown();
    if (shown.strPath.empty() || !shown.bLoaded) {
        Say(QStringLiteral("Redact mode needs a video playing or paused on screen."));
        return false;
    }
    if (shown.bShared) {
        Say(QStringLiteral("Redact mode works on one video: leave the cameras side by side first."));
        return false;
    }
    // A count of 0 means there are no frame numbers; the message tells an index still being built
    // from one that is not available.
    if (shown.nFrameCount <= 0) {
        Say(shown.noFrame == CShownFrame::NoFrame::NotNumbered &&
                    m_view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Building
                ? QStringLiteral("Redact mode waits for the frame numbers: redaction needs exact frames.")
                : QStringLiteral("Redact mode is not available: redaction needs exact frames."));
        return false;
    }
    // Both the identity and the folder are needed, and which one is missing picks the message.
    const ReviewPlace place = m_reviewOf ? m_reviewOf() : ReviewPlace();
    if (place.strIdentity.empty() || place.strFolder.empty()) {
        Say(place.strFolder.empty() && !place.strIdentity.empty()
                ? QStringLiteral(
                      "Redact mode cannot keep regions: neither XDG_DATA_HOME nor HOME names a folder.")
                : QStringLiteral("Redact mode waits for the package's review identity to be read."));
        return false;
    }
    // One file per recording of the package, named by where it lies in it.
    m_pKept = std::make_unique<CKeptRedactions>(
        place.strFolder,
        CKeptRedactions::RecordingIdentity(place.strIdentity, place.strPackageDir, shown.strPath));
    if (const std::string strProblem = m_pKept->TakeProblem(); !strProblem.empty())
        Say(Q(strProblem));
    m_strPath = shown.strPath;
    CFrameLabel& label = m_view.FrameLabel();
    // The decoded picture's size, or the transform's source size when no picture is held yet;
    // OnPress tests new drawings against this size.
    int nWidth = label.Picture() ? label.Picture()->nWidth : 0;
    int nHeight = label.Picture() ? label.Picture()->nHeight : 0;
    if (nWidth <= 0 || nHeight <= 0) {
        nWidth = m_view.Playback().View().Transform().SourceWidth();
        nHeight = m_view.Playback().View().Transform().SourceHeight();
    }
    m_editor.SetPicture(nWidth, nHeight, shown.nFrameCount);
    m_editor.SetPlan(m_pKept->Plan());
    m_cover.SetChosen(-1);
    m_cover.SetOn(true);
    // The playing pictures are drawn here too, so that they are covered.
    m_view.Playback().SetOwnDrawingWanted(true);
    // Server scaling is off while the cover is on, and Leave() turns it back on.
    label.UseServerScaling(false);
    label.installEventFilter(this);
    label.setMouseTracking(true);
    label.setCursor(Qt::CrossCursor);
    // The cover asks through this callback which frame is playing when it draws.
    m_cover.SetPlayingFrame([this] { return m_view.Playback().CurrentFrame(); });
    label.SetCover(&m_cover);
    Action(Command::Redact).setChecked(true);
    // Paused, exactly, on the frame on screen.
    if (!shown.bExact || shown.bPlaying)
        m_view.Transport().GoToFrame(std::clamp(shown.nFrame, 0, shown.nFrameCount - 1));
    Refresh();
    Say(QStringLiteral("Redact mode: drag on the paused picture to draw a region, drag a region to move it, "
                       "its edges to resize it; Delete deletes it."));
    return true;
}

void CRedactDesk::Leave()
{
    if (!m_cover.IsOn())
        return;
    // The job is stopped before the editor is emptied, so its result cannot land in a closed mode.
    StopWork();
    m_cover.SetOn(false);
    m_drag.reset();
    // Clears the drag preview.
    m_cover.SetDragged(std::nullopt, m_page.Shape());
    CFrameLabel& label = m_view.FrameLabel();
    label.removeEventFilter(this);
    label.setMouseTracking(false);
    label.unsetCursor();
    label.SetCover(nullptr);
    label.UseServerScaling(true);
    m_view.Playback().SetOwnDrawingWanted(false);
    // The store is let go: KeepNow() does nothing until the next Enter().
    m_pKept.reset();
    m_strPath.clear();
    m_editor.SetPlan({});
    m_cover.SetChosen(-1);
    m_cover.ForgetFrame();
    Action(Command::Redact).setChecked(false);
    Refresh();
    m_page.SetNote({});
}

void CRedactDesk::SetOutlinesOnly(bool bOnly)
{
    m_cover.SetOutlinesOnly(bOnly);
    Action(Command::RedactOutlines).setChecked(bOnly);
    if (m_cover.IsOn())
        m_view.FrameLabel().CoverAgain();
}

void CRedactDesk::Choose(int nRegion)
{
    // An index out of range chooses none (-1), and the page's selection follows.
    m_cover.SetChosen(nRegion >= 0 && nRegion < m_editor.Count() ? nRegion : -1);
    m_page.SelectRow(m_cover.Chosen());
    m_view.FrameLabel().update();
}

void CRedactDesk::AfterChange()
{
    KeepNow();
    Refresh();
    m_view.FrameLabel().CoverAgain();
}

void CRedactDesk::DeleteChosen()
{
    // When the editor refuses the chosen index, nothing is kept or redrawn.
    if (!m_editor.Delete(m_cover.Chosen()))
        return;
    m_cover.SetChosen(-1);
    AfterChange();
}

void CRedactDesk::AcceptChosen()
{
    if (!m_editor.Accept(m_cover.Chosen())) {
        Say(QStringLiteral("Only a suggested region is accepted or rejected."));
        return;
    }
    AfterChange();
}

void CRedactDesk::RejectChosen()
{
    if (!m_editor.Reject(m_cover.Chosen())) {
        Say(QStringLiteral("Only a suggested region is accepted or rejected."));
        return;
    }
    AfterChange();
}

void CRedactDesk::AcceptAll()
{
    // The number accepted; 0 means none were pending, and the plan is not written.
    const int nAccepted = m_editor.AcceptAll();
    if (nAccepted == 0) {
        Say(QStringLiteral("No suggested region waits to be accepted."));
        return;
    }
    AfterChange();
    Say(QStringLiteral("%1 suggested regions accepted.").arg(nAccepted));
}

void CRedactDesk::GoTo(int nRegion)
{
    if (nRegion < 0 || nRegion >= m_editor.Count())
        return;
    Choose(nRegion);
    // The region stays chosen even when its first frame cannot be shown.
    if (!m_view.Transport().GoToFrame(m_editor.Region(nRegion).m_nFrom))
        Say(QStringLiteral("The region's first frame cannot be shown: the frame numbers are not available."));
}

void CRedactDesk::KeepNow()
{
    if (!m_pKept)
        return;
    // The whole plan is written on every change. On success the note shows the blur warning if the
    // chosen region is blurred and is cleared otherwise, which also clears an earlier failure
    // note.
    if (m_pKept->Keep(m_editor.Plan())) {
        const bool bBlur = m_cover.Chosen() >= 0 && m_cover.Chosen() < m_editor.Count() &&
                           m_editor.Region(m_cover.Chosen()).m_effect == RedactionEffect::blur;
        m_page.SetNote(bBlur ? QString::fromLatin1(kBlurWarning) : QString());
        return;
    }
    // The regions stay in the window, and the next change writes them all.
    const QString strText =
        QStringLiteral("The redaction regions could not be kept: ") + Q(m_pKept->Error()) +
        QStringLiteral(". They stay in the window and are written again with the next change.");
    m_page.SetNote(strText);
    Say(strText);
}

void CRedactDesk::Refresh()
{
    std::vector<CRedactionsPage::Row> arrRows;
    for (int i = 0; i < m_editor.Count(); ++i) {
        const CRedactionRegion& region = m_editor.Region(i);
        // Frames count from 1: a region over frames 0..49 reads "1 to 50".
        arrRows.push_back({QStringLiteral("%1 to %2").arg(region.m_nFrom + 1).arg(region.m_nTo + 1),
                           region.m_effect, Q(region.m_strLabel),
                           QString::fromLatin1(CRegionEditor::StateName(region))});
    }
    m_page.SetRows(std::move(arrRows));
    m_page.SelectRow(m_cover.Chosen());
    m_view.FrameLabel().update();
}

// Screen pixels per picture pixel, or 1 when the label has no geometry.
double CRedactDesk::Scale() const
{
    QRect source;
    QRectF target;
    if (!m_view.FrameLabel().PictureGeometry(source, target) || source.width() <= 0)
        return 1.0;
    // E.g. a 1920-pixel-wide picture shown 960 wide gives 0.5, so the 6-pixel grip becomes 12
    // picture pixels.
    return target.width() / source.width();
}

std::optional<QPointF> CRedactDesk::ToPicture(const QPoint& point) const
{
    QRect source;
    QRectF target;
    if (!m_view.FrameLabel().PictureGeometry(source, target) || target.width() <= 0 || target.height() <= 0)
        return std::nullopt;
    // A linear map from the shown rectangle to the source rectangle. Points beside the picture
    // come out below 0 or past the size instead of being refused.
    return QPointF(source.x() + (point.x() - target.x()) * source.width() / target.width(),
                   source.y() + (point.y() - target.y()) * source.height() / target.height());
}

int CRedactDesk::EditFrame() const
{
    const CShownFrame shown = m_view.Transport().Shown();
    // Editing needs the mode's recording, paused on an exact frame that is the frame the cover
    // holds; otherwise -1.
    if (shown.strPath != m_strPath || !shown.bExact || shown.bPlaying || !shown.HasFrame() ||
        shown.nFrame != m_cover.Frame())
        return -1;
    return shown.nFrame;
}

bool CRedactDesk::OnPress(const QPoint& point)
{
    const int nFrame = EditFrame();
    if (nFrame < 0) {
        Say(QStringLiteral("Regions are drawn on a paused exact frame: pause, or wait for the frame."));
        // Each branch returns true, so in the mode a left press never reaches the label itself.
        return true;
    }
    const std::optional<QPointF> at = ToPicture(point);
    if (!at)
        return true;
    // The six-pixel grip is turned into picture pixels through the scale.
    const CRegionEditor::Hit hit = m_editor.HitTest(nFrame, at->x(), at->y(), kGrip / Scale());
    Drag drag;
    drag.anchor = drag.now = *at;
    if (hit.nRegion >= 0) {
        drag.nRegion = hit.nRegion;
        drag.handle = hit.handle;
        // The box as it was before the drag: Move and Resize apply the whole offset to it, not to
        // the live box.
        drag.start = *m_editor.Region(hit.nRegion).BoxAt(nFrame);
        Choose(hit.nRegion);
    } else if (at->x() < 0 || at->y() < 0 || at->x() > m_editor.Width() || at->y() > m_editor.Height()) {
        return true; // beside the picture
    }
    m_drag = drag;
    ShowDragged();
    return true;
}

namespace {

// What the drag does to the regions: applied to the editor given.
int ApplyDrag(CRegionEditor& editor, int nFrame, const QPointF& anchor, const QPointF& now, int nRegion,
              Handle handle, const RedactionBox& start, RedactionShape shape, const std::string& strWho,
              const std::string& strWhen)
{
    // Offsets are rounded picture pixels from where the press began.
    const int dx = static_cast<int>(std::lround(now.x() - anchor.x()));
    const int dy = static_cast<int>(std::lround(now.y() - anchor.y()));
    // With no region a new box is drawn from the floored anchor to the ceiled pointer, so every
    // touched pixel is inside: 10.4,20.6 to 30.2,40.1 gives 10,20 to 31,41.
    if (nRegion < 0)
        return editor.Draw(nFrame, static_cast<int>(std::floor(anchor.x())),
                           static_cast<int>(std::floor(anchor.y())), static_cast<int>(std::ceil(now.x())),
                           static_cast<int>(std::ceil(now.y())), shape, strWho, strWhen);
    // A click on a region without moving changes nothing.
    if (dx == 0 && dy == 0)
        return -1;
    const bool bDone = handle == Handle::Inside ? editor.Move(nRegion, nFrame, start, dx, dy)
                                                : editor.Resize(nRegion, nFrame, start, handle, dx, dy);
    return bDone ? nRegion : -1;
}

std::string ReviewerName()
{
    const QString strKept =
        QSettings().value(QLatin1String(SettingsKeys::kReviewerName)).toString().trimmed();
    // A reviewer name set in the settings wins; otherwise CurrentReviewerName() is used.
    return strKept.isEmpty() ? CurrentReviewerName() : strKept.toStdString();
}

} // namespace

void CRedactDesk::ShowDragged()
{
    std::optional<RedactionBox> dragged;
    RedactionShape shape = m_page.Shape();
    const int nFrame = m_cover.Frame();
    if (m_drag && nFrame >= 0) {
        // The drag is tried on a copy of the editor, without a name or time, so the preview shows
        // the step that release will take while the plan stays as it is.
        CRegionEditor trial = m_editor;
        const int nDone = ApplyDrag(trial, nFrame, m_drag->anchor, m_drag->now, m_drag->nRegion,
                                    m_drag->handle, m_drag->start, m_page.Shape(), {}, {});
        if (nDone >= 0) {
            dragged = trial.Region(nDone).BoxAt(nFrame);
            shape = trial.Region(nDone).m_shape;
        }
    }
    m_cover.SetDragged(dragged, shape);
}

void CRedactDesk::OnMove(const QPoint& point, bool bButton)
{
    const std::optional<QPointF> at = ToPicture(point);
    if (!at)
        return;
    // With the button held during a drag, the preview follows the pointer; otherwise only the
    // cursor changes.
    if (m_drag && bButton) {
        m_drag->now = *at;
        ShowDragged();
        m_view.FrameLabel().update();
        return;
    }
    // The pointer says what a press there would do.
    const int nFrame = EditFrame();
    const CRegionEditor::Hit hit =
        nFrame >= 0 ? m_editor.HitTest(nFrame, at->x(), at->y(), kGrip / Scale()) : CRegionEditor::Hit();
    m_view.FrameLabel().setCursor(CursorOf(hit.handle));
}

void CRedactDesk::OnRelease(const QPoint& point)
{
    if (!m_drag)
        return;
    // The drag is taken and cleared first, so every early return below also ends it.
    Drag drag = *m_drag;
    m_drag.reset();
    m_cover.SetDragged(std::nullopt, m_page.Shape());
    // A release where the label has no geometry keeps the last moved point.
    if (const std::optional<QPointF> at = ToPicture(point))
        drag.now = *at;
    const int nFrame = EditFrame();
    // If the frame changed or began playing during the drag, the drag is dropped.
    if (nFrame < 0) {
        m_view.FrameLabel().update();
        return;
    }
    const int nDone = ApplyDrag(m_editor, nFrame, drag.anchor, drag.now, drag.nRegion, drag.handle,
                                drag.start, m_page.Shape(), ReviewerName(), UtcNowText());
    if (nDone < 0) {
        m_view.FrameLabel().update();
        return;
    }
    m_cover.SetChosen(nDone);
    AfterChange();
}

bool CRedactDesk::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Events of any other object, and all events while the mode is off, pass through.
    if (!m_cover.IsOn() || pWatched != &m_view.FrameLabel())
        return false;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (pMouse->button() != Qt::LeftButton)
            return false;
        return OnPress(pMouse->position().toPoint());
    }
    case QEvent::MouseMove: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        OnMove(pMouse->position().toPoint(), (pMouse->buttons() & Qt::LeftButton) != 0);
        // A drag draws here; it does not pan the picture.
        return (pMouse->buttons() & Qt::LeftButton) != 0;
    }
    case QEvent::MouseButtonRelease: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (pMouse->button() != Qt::LeftButton)
            return false;
        OnRelease(pMouse->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Double clicks are eaten so the label does not act on them.
        return true;
    default:
        return false;
    }
}

void CRedactDesk::StartWork(const QString& strTitle, Work work)
{
    // A running job is stopped and joined first, so at most one runs.
    StopWork();
    // Each job gets a new run number; queued progress and results carry it and are ignored once
    // m_nRun has moved on.
    const std::uint64_t nRun = ++m_nRun;
    m_pStop = std::make_shared<std::atomic<bool>>(false);
    m_pProgress = new QProgressDialog(strTitle, QStringLiteral("Cancel"), 0, 1000, &m_view);
    m_pProgress->setObjectName(QStringLiteral("RedactWorkProgress"));
    // A region's label is the reviewer's text: plain, never markup.
    auto* pLabel = new QLabel(strTitle);
    pLabel->setTextFormat(Qt::PlainText);
    m_pProgress->setLabel(pLabel);
    m_pProgress->setWindowTitle(QStringLiteral("Redact"));
    m_pProgress->setWindowModality(Qt::WindowModal);
    // The dialog stays open at 1000, so that EndWork closes it rather than the dialog closing
    // itself.
    m_pProgress->setAutoClose(false);
    m_pProgress->setAutoReset(false);
    m_pProgress->setMinimumDuration(0);
    m_pProgress->setValue(0);
    connect(m_pProgress, &QProgressDialog::canceled, this, [this, nRun] {
        // A cancel from an older run's dialog does nothing.
        if (nRun != m_nRun)
            return;
        StopWork();
        Say(QStringLiteral("Cancelled: the regions are as they were."));
    });
    // pStop is a shared copy, so the worker's flag lives on after m_pStop is replaced by a later
    // run.
    m_worker = std::thread([this, nRun, pStop = m_pStop, work = std::move(work)] {
        // Only the share's thousandths that change are posted.
        int nPosted = -1;
        const auto progress = [&](double fShare) {
            // E.g. a share of 0.4567 posts 456; the next 456 is not posted again.
            const int nValue = std::clamp(static_cast<int>(fShare * 1000), 0, 1000);
            if (nValue == nPosted)
                return;
            nPosted = nValue;
            QMetaObject::invokeMethod(
                this,
                [this, nRun, nValue] {
                    if (nRun == m_nRun && m_pProgress)
                        m_pProgress->setValue(nValue);
                },
                Qt::QueuedConnection);
        };
        // The job returns the step to run on the object's thread, which is handed over by a queued
        // call.
        std::function<void()> done = work(*pStop, progress);
        QMetaObject::invokeMethod(
            this, [this, nRun, done = std::move(done)] { EndWork(nRun, done); }, Qt::QueuedConnection);
    });
}

void CRedactDesk::StopWork()
{
    // Bumping the run number first makes anything already queued from the old job stale.
    ++m_nRun;
    if (m_pStop)
        m_pStop->store(true);
    // Blocks until the job sees the stop flag and returns.
    if (m_worker.joinable())
        m_worker.join();
    if (m_pProgress) {
        m_pProgress->hide();
        // deleteLater rather than delete, since this may run inside the dialog's own canceled
        // signal.
        m_pProgress->deleteLater();
        m_pProgress = nullptr;
    }
}

void CRedactDesk::EndWork(std::uint64_t nRun, const std::function<void()>& done)
{
    if (nRun != m_nRun)
        return;
    // The job has returned or is about to; joining frees m_worker for the next StartWork.
    if (m_worker.joinable())
        m_worker.join();
    if (m_pProgress) {
        m_pProgress->hide();
        m_pProgress->deleteLater();
        m_pProgress = nullptr;
    }
    // The result is applied only while the mode is on.
    if (done && m_cover.IsOn())
        done();
}

void CRedactDesk::Track(bool bForward)
{
    if (!m_cover.IsOn() || IsWorking())
        return;
    // A chosen region must exist and must have a key, not marked lost, on this very frame.
    if (m_cover.Chosen() < 0 || m_cover.Chosen() >= m_editor.Count()) {
        Say(QStringLiteral("Choose the region to track first."));
        return;
    }
    const int nFrame = EditFrame();
    if (nFrame < 0) {
        Say(QStringLiteral("Tracking starts on a paused exact frame: pause, or wait for the frame."));
        return;
    }
    const CRedactionRegion& region = m_editor.Region(m_cover.Chosen());
    const auto key = std::find_if(region.m_arrKeys.begin(), region.m_arrKeys.end(),
                                  [&](const RedactionKey& k) { return k.nFrame == nFrame && !k.bLost; });
    if (key == region.m_arrKeys.end()) {
        Say(QStringLiteral("Tracking starts from the region's box drawn on this frame: draw or move it here "
                           "first."));
        return;
    }
    const std::shared_ptr<const CFrameIndex> pIndex = m_view.Playback().Frames().SharedIndex();
    const int nCount = m_view.Transport().Shown().nFrameCount;
    if (!pIndex || nCount <= 0) {
        Say(QStringLiteral("Tracking needs the recording's exact frames, which are not known (yet)."));
        return;
    }
    // nTo stops one short of the limit and inside the recording: forward from 10 with limit 40
    // tracks to 39; back from 10 with limit -1 tracks to 0.
    const int nLimit = m_editor.TrackLimit(m_cover.Chosen(), nFrame, bForward);
    const int nTo = bForward ? std::min(nLimit - 1, nCount - 1) : std::max(nLimit + 1, 0);
    // With nothing between, e.g. forward from 10 with limit 11, nTo is 10 and nothing is tracked.
    if (bForward ? nTo <= nFrame : nTo >= nFrame) {
        Say(bForward ? QStringLiteral("Nothing to track forward: the next key or the region's end is next.")
                     : QStringLiteral("Nothing to track back: the key before or the recording's start is "
                                      "next."));
        return;
    }
    // The key's box in the picture when it has one, otherwise its box as kept.
    const RedactionBox box = key->inPicture ? *key->inPicture : key->box;
    const int nRegion = m_cover.Chosen();
    // The label is copied so the region can be recognised when the result comes back; a region
    // deleted or renamed in the meantime drops the result.
    const std::string strLabel = region.m_strLabel;
    const QString strWay = bForward ? QStringLiteral("forward") : QStringLiteral("back");
    StartWork(QStringLiteral("Tracking '%1' %2 from frame %3...").arg(Q(strLabel), strWay).arg(nFrame + 1),
              [this, strPath = m_strPath, pIndex, nFrame, nTo, box, nRegion, strLabel,
               strWay](const std::atomic<bool>& stop, const std::function<void(double)>& progress) {
                  // Works only from captured copies of the path, index, box and frames.
                  CTrackPictures pictures(strPath, pIndex, 1.0, &stop);
                  CRegionTracker tracker(pictures);
                  // Progress is the share of frames covered: tracking from 10 to 39, frame 25
                  // posts 15/29.
                  const double fSpan = std::abs(nTo - nFrame);
                  CRegionTracker::Outcome outcome = tracker.Follow(
                      nFrame, box, nTo, stop, [&](int nAt) { progress(std::abs(nAt - nFrame) / fSpan); });
                  return std::function<void()>([this, outcome = std::move(outcome), nFrame, nTo, nRegion,
                                                strLabel, strWay] {
                      if (nRegion >= m_editor.Count() || m_editor.Region(nRegion).m_strLabel != strLabel)
                          return;
                      if (!outcome.strError.empty()) {
                          const QString strText = QStringLiteral("Tracking '%1' stopped, nothing kept: %2")
                                                      .arg(Q(strLabel), Q(outcome.strError));
                          m_page.SetNote(strText);
                          Say(strText);
                          return;
                      }
                      // The keys found are stored, with nLostAt marking where the track was lost,
                      // or a negative value when it was not.
                      m_editor.SetTracked(nRegion, nFrame, nTo, outcome.arrKeys, outcome.nLostAt);
                      m_cover.SetChosen(nRegion);
                      KeepNow();
                      Refresh();
                      m_view.FrameLabel().CoverAgain();
                      const QString strText =
                          outcome.nLostAt >= 0
                              ? QStringLiteral(
                                    "The tracker lost '%1' at frame %2, tracking %3 from frame %4: "
                                    "draw its box there and track again from it.")
                                    .arg(Q(strLabel))
                                    .arg(outcome.nLostAt + 1)
                                    .arg(strWay)
                                    .arg(nFrame + 1)
                              : QStringLiteral("'%1' tracked %2 from frame %3 to frame %4.")
                                    .arg(Q(strLabel), strWay)
                                    .arg(nFrame + 1)
                                    .arg(nTo + 1);
                      // A success note does not replace another note on the page, such as the blur
                      // warning from KeepNow; a lost track always does.
                      if (m_page.Note().isEmpty() || outcome.nLostAt >= 0)
                          m_page.SetNote(strText);
                      Say(strText);
                  });
              });
}

void CRedactDesk::FindFaces()
{
    if (!m_cover.IsOn() || IsWorking())
        return;
    const std::shared_ptr<const CFrameIndex> pIndex = m_view.Playback().Frames().SharedIndex();
    const int nCount = m_view.Transport().Shown().nFrameCount;
    if (!pIndex || nCount <= 0) {
        Say(QStringLiteral("Find Faces needs the recording's exact frames, which are not known (yet)."));
        return;
    }
    CSuggestionFinder::Request request;
    request.strSource = m_strPath;
    request.pIndex = pIndex;
    request.nFirst = 0;
    request.nLast = nCount - 1;
    // When m_spanOf is set and its marks lie in order inside the recording, the search is narrowed
    // to In to Out; otherwise the whole recording is searched.
    if (m_spanOf) {
        const auto [nIn, nOut] = m_spanOf();
        if (nIn >= 0 && nOut >= nIn && nOut < nCount) {
            request.nFirst = nIn;
            request.nLast = nOut;
        }
    }
    StartWork(
        QStringLiteral("Finding faces in frames %1 to %2...").arg(request.nFirst + 1).arg(request.nLast + 1),
        [this, request](const std::atomic<bool>& stop, const std::function<void(double)>& progress) {
            // Shared, so the result step, a copyable std::function, can still move the found
            // regions out of it.
            auto pFound = std::make_shared<CSuggestionFinder::Outcome>();
            std::string strError;
            const bool bFound = CSuggestionFinder::Find(request, stop, progress, *pFound, strError);
            return std::function<void()>([this, request, pFound, bFound, strError] {
                if (!bFound) {
                    const QString strText =
                        QStringLiteral("Find Faces stopped, nothing added: ") + Q(strError);
                    m_page.SetNote(strText);
                    Say(strText);
                    return;
                }
                // Found regions are stamped with the reviewer and one time, then appended after
                // the existing regions of the plan.
                const std::string strWho = ReviewerName();
                const std::string strWhen = UtcNowText();
                const std::size_t nFound = pFound->arrRegions.size();
                CRedactionPlan plan = m_editor.Plan();
                for (CRedactionRegion& region : pFound->arrRegions) {
                    region.m_strWho = strWho;
                    region.m_strWhen = strWhen;
                    plan.m_arrRegions.push_back(std::move(region));
                }
                m_editor.SetPlan(std::move(plan));
                KeepNow();
                Refresh();
                m_view.FrameLabel().CoverAgain();
                const QString strText =
                    nFound == 0
                        ? QStringLiteral("Find Faces found no face in frames %1 to %2.")
                              .arg(request.nFirst + 1)
                              .arg(request.nLast + 1)
                        : QStringLiteral("Find Faces suggested %1 regions in frames %2 to %3: dashed until "
                                         "accepted; accept or reject each, or all at once.")
                              .arg(nFound)
                              .arg(request.nFirst + 1)
                              .arg(request.nLast + 1);
                m_page.SetNote(strText);
                Say(strText);
            });
        });
}
