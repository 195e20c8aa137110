#include "redactwin/CRedactDesk.h"

#include "redactwin/CRedactionsPage.h"

#include "common/SettingsKeys.h"
#include "integrity/CSha256.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureView.h"
#include "playback/CPlayback.h"
#include "playback/CPlayerCommands.h"
#include "player/CQVVPlayerView.h"
#include "playback/CShownFrame.h"
#include "playback/CTransport.h"
#include "review/CKeptRedactions.h"
#include "review/CReviewStore.h"

#include <QAction>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using Command = CPlayerCommands::Command;
using Handle = CRegionEditor::Handle;

// How near an edge, in screen pixels, a press takes the edge.
constexpr double kGrip = 6.0;
constexpr double kHandleSide = 7.0;

QString Q(const std::string& strText)
{
    return QString::fromStdString(strText);
}

const char* const kBlurWarning =
    "Blur is the weakest cover: a blurred face or plate may still be recognised. Solid or mosaic covers it.";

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
        if (Action(Command::Redact).isChecked()) {
            if (!Enter())
                Action(Command::Redact).setChecked(false);
        } else {
            Leave();
        }
    });
    commands.Bind(Command::RedactOutlines,
                  [this] { SetOutlinesOnly(Action(Command::RedactOutlines).isChecked()); });
    const auto chosen = [this] { return m_bOn && m_nChosen >= 0; };
    commands.Bind(
        Command::DeleteRegion, [this] { DeleteChosen(); }, chosen);
    commands.Bind(
        Command::AcceptSuggestion, [this] { AcceptChosen(); }, chosen);
    commands.Bind(
        Command::RejectSuggestion, [this] { RejectChosen(); }, chosen);
    commands.Bind(
        Command::AcceptAllSuggestions, [this] { AcceptAll(); }, [this] { return m_bOn; });
    // The buttons say the command's short name; the tooltip its whole text.
    const struct {
        Command command;
        const char* szName;
        bool bSecondLine;
    } arrButtons[] = {
        {Command::Redact, "Redact", false},          {Command::RedactOutlines, "Outlines Only", false},
        {Command::DeleteRegion, "Delete", false},    {Command::AcceptSuggestion, "Accept", true},
        {Command::RejectSuggestion, "Reject", true}, {Command::AcceptAllSuggestions, "Accept All", true}};
    for (const auto& button : arrButtons) {
        QAction& action = commands.Action(button.command);
        action.setIconText(QString::fromLatin1(button.szName));
        action.setToolTip(action.text() + QStringLiteral(" (") + CPlayerCommands::Keys(button.command) +
                          QStringLiteral(")"));
        m_page.AddCommand(action, button.bSecondLine);
    }

    connect(&m_page, &CRedactionsPage::GoToWanted, this, &CRedactDesk::GoTo);
    connect(&m_page, &CRedactionsPage::CurrentChanged, this, [this](int nRow) {
        m_nChosen = nRow;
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
        if (!m_editor.SetEffect(nRow, effect))
            return;
        KeepNow();
        Refresh();
        if (effect == RedactionEffect::blur)
            Say(QString::fromLatin1(kBlurWarning));
        m_view.FrameLabel().CoverAgain();
    });
}

CRedactDesk::~CRedactDesk()
{
    // The label must not keep a cover that goes (gone with the view, it
    // keeps none); the page may be gone already.
    if (m_pViewAlive && m_bOn) {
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
    if (m_bOn)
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
    if (shown.nFrameCount <= 0) {
        Say(shown.noFrame == CShownFrame::NoFrame::NotNumbered &&
                    m_view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Building
                ? QStringLiteral("Redact mode waits for the frame numbers: redaction needs exact frames.")
                : QStringLiteral("Redact mode is not available: redaction needs exact frames."));
        return false;
    }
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
        place.strFolder, CKeptRedactions::RecordingIdentity(place.strIdentity, place.strPackageDir, shown.strPath));
    if (const std::string strProblem = m_pKept->TakeProblem(); !strProblem.empty())
        Say(Q(strProblem));
    m_strPath = shown.strPath;
    CFrameLabel& label = m_view.FrameLabel();
    int nWidth = label.Picture() ? label.Picture()->nWidth : 0;
    int nHeight = label.Picture() ? label.Picture()->nHeight : 0;
    if (nWidth <= 0 || nHeight <= 0) {
        nWidth = m_view.Playback().View().Transform().SourceWidth();
        nHeight = m_view.Playback().View().Transform().SourceHeight();
    }
    m_editor.SetPicture(nWidth, nHeight, shown.nFrameCount);
    m_editor.SetPlan(m_pKept->Plan());
    m_nChosen = -1;
    m_bOn = true;
    // The playing pictures are drawn here too, so that they are covered.
    m_view.Playback().SetOwnDrawingWanted(true);
    label.UseServerScaling(false);
    label.installEventFilter(this);
    label.setMouseTracking(true);
    label.setCursor(Qt::CrossCursor);
    label.SetCover(this);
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
    if (!m_bOn)
        return;
    m_bOn = false;
    m_drag.reset();
    CFrameLabel& label = m_view.FrameLabel();
    label.removeEventFilter(this);
    label.setMouseTracking(false);
    label.unsetCursor();
    label.SetCover(nullptr);
    label.UseServerScaling(true);
    m_view.Playback().SetOwnDrawingWanted(false);
    m_pKept.reset();
    m_strPath.clear();
    m_editor.SetPlan({});
    m_nChosen = -1;
    m_nFrame = -1;
    Action(Command::Redact).setChecked(false);
    Refresh();
    m_page.SetNote({});
}

void CRedactDesk::SetOutlinesOnly(bool bOnly)
{
    m_bOutlinesOnly = bOnly;
    Action(Command::RedactOutlines).setChecked(bOnly);
    if (m_bOn)
        m_view.FrameLabel().CoverAgain();
}

void CRedactDesk::Choose(int nRegion)
{
    m_nChosen = nRegion >= 0 && nRegion < m_editor.Count() ? nRegion : -1;
    m_page.SelectRow(m_nChosen);
    m_view.FrameLabel().update();
}

void CRedactDesk::DeleteChosen()
{
    if (!m_editor.Delete(m_nChosen))
        return;
    m_nChosen = -1;
    KeepNow();
    Refresh();
    m_view.FrameLabel().CoverAgain();
}

void CRedactDesk::AcceptChosen()
{
    if (!m_editor.Accept(m_nChosen)) {
        Say(QStringLiteral("Only a suggested region is accepted or rejected."));
        return;
    }
    KeepNow();
    Refresh();
    m_view.FrameLabel().CoverAgain();
}

void CRedactDesk::RejectChosen()
{
    if (!m_editor.Reject(m_nChosen)) {
        Say(QStringLiteral("Only a suggested region is accepted or rejected."));
        return;
    }
    KeepNow();
    Refresh();
    m_view.FrameLabel().CoverAgain();
}

void CRedactDesk::AcceptAll()
{
    const int nAccepted = m_editor.AcceptAll();
    if (nAccepted == 0) {
        Say(QStringLiteral("No suggested region waits to be accepted."));
        return;
    }
    KeepNow();
    Refresh();
    m_view.FrameLabel().CoverAgain();
    Say(QStringLiteral("%1 suggested regions accepted.").arg(nAccepted));
}

void CRedactDesk::GoTo(int nRegion)
{
    if (nRegion < 0 || nRegion >= m_editor.Count())
        return;
    Choose(nRegion);
    if (!m_view.Transport().GoToFrame(m_editor.Region(nRegion).m_nFrom))
        Say(QStringLiteral("The region's first frame cannot be shown: the frame numbers are not available."));
}

void CRedactDesk::KeepNow()
{
    if (!m_pKept)
        return;
    if (m_pKept->Keep(m_editor.Plan())) {
        const bool bBlur = m_nChosen >= 0 && m_nChosen < m_editor.Count() &&
                           m_editor.Region(m_nChosen).m_effect == RedactionEffect::blur;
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
        arrRows.push_back({QStringLiteral("%1 to %2").arg(region.m_nFrom + 1).arg(region.m_nTo + 1),
                           region.m_effect, Q(region.m_strLabel),
                           QString::fromLatin1(CRegionEditor::StateName(region))});
    }
    m_page.SetRows(std::move(arrRows));
    m_page.SelectRow(m_nChosen);
    m_view.FrameLabel().update();
}

std::shared_ptr<const CFramePicture> CRedactDesk::Cover(const CFramePicture& picture)
{
    m_nFrame = picture.nFrame;
    if (picture.nWidth != m_editor.Width() || picture.nHeight != m_editor.Height())
        m_editor.SetPicture(picture.nWidth, picture.nHeight, m_view.Transport().Shown().nFrameCount);
    if (m_bOutlinesOnly || picture.nFrame < 0)
        return nullptr;
    std::vector<const CRedactionRegion*> arrCovered;
    for (const CRedactionRegion& region : m_editor.Plan().m_arrRegions)
        if (CRegionEditor::IsCovered(region))
            arrCovered.push_back(&region);
    return m_preview.Cover(picture, picture.nFrame, arrCovered);
}

std::shared_ptr<const CPlanarPicture> CRedactDesk::CoverPlaying(const CPlanarPicture& picture)
{
    // A playing picture has no number of its own: the frame at the engine's
    // time.
    m_nFrame = m_view.Playback().CurrentFrame();
    if (m_bOutlinesOnly || m_nFrame < 0)
        return nullptr;
    std::vector<const CRedactionRegion*> arrCovered;
    for (const CRedactionRegion& region : m_editor.Plan().m_arrRegions)
        if (CRegionEditor::IsCovered(region))
            arrCovered.push_back(&region);
    return CRedactionPreview::CoverPlaying(picture, m_nFrame, arrCovered);
}

double CRedactDesk::Scale() const
{
    QRect source;
    QRectF target;
    if (!m_view.FrameLabel().PictureGeometry(source, target) || source.width() <= 0)
        return 1.0;
    return target.width() / source.width();
}

std::optional<QPointF> CRedactDesk::ToPicture(const QPoint& point) const
{
    QRect source;
    QRectF target;
    if (!m_view.FrameLabel().PictureGeometry(source, target) || target.width() <= 0 || target.height() <= 0)
        return std::nullopt;
    return QPointF(source.x() + (point.x() - target.x()) * source.width() / target.width(),
                   source.y() + (point.y() - target.y()) * source.height() / target.height());
}

int CRedactDesk::EditFrame() const
{
    const CShownFrame shown = m_view.Transport().Shown();
    if (shown.strPath != m_strPath || !shown.bExact || shown.bPlaying || !shown.HasFrame() ||
        shown.nFrame != m_nFrame)
        return -1;
    return shown.nFrame;
}

bool CRedactDesk::OnPress(const QPoint& point)
{
    const int nFrame = EditFrame();
    if (nFrame < 0) {
        Say(QStringLiteral("Regions are drawn on a paused exact frame: pause, or wait for the frame."));
        return true;
    }
    const std::optional<QPointF> at = ToPicture(point);
    if (!at)
        return true;
    const CRegionEditor::Hit hit = m_editor.HitTest(nFrame, at->x(), at->y(), kGrip / Scale());
    Drag drag;
    drag.anchor = drag.now = *at;
    if (hit.nRegion >= 0) {
        drag.nRegion = hit.nRegion;
        drag.handle = hit.handle;
        drag.start = *m_editor.Region(hit.nRegion).BoxAt(nFrame);
        Choose(hit.nRegion);
    } else if (at->x() < 0 || at->y() < 0 || at->x() > m_editor.Width() || at->y() > m_editor.Height()) {
        return true; // beside the picture
    }
    m_drag = drag;
    return true;
}

namespace {

// What the drag does to the regions: applied to the editor given.
int ApplyDrag(CRegionEditor& editor, int nFrame, const QPointF& anchor, const QPointF& now, int nRegion,
              Handle handle, const RedactionBox& start, RedactionShape shape, const std::string& strWho,
              const std::string& strWhen)
{
    const int dx = static_cast<int>(std::lround(now.x() - anchor.x()));
    const int dy = static_cast<int>(std::lround(now.y() - anchor.y()));
    if (nRegion < 0)
        return editor.Draw(nFrame, static_cast<int>(std::floor(anchor.x())),
                           static_cast<int>(std::floor(anchor.y())), static_cast<int>(std::ceil(now.x())),
                           static_cast<int>(std::ceil(now.y())), shape, strWho, strWhen);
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
    return strKept.isEmpty() ? CurrentReviewerName() : strKept.toStdString();
}

} // namespace

void CRedactDesk::OnMove(const QPoint& point, bool bButton)
{
    const std::optional<QPointF> at = ToPicture(point);
    if (!at)
        return;
    if (m_drag && bButton) {
        m_drag->now = *at;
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
    Drag drag = *m_drag;
    m_drag.reset();
    if (const std::optional<QPointF> at = ToPicture(point))
        drag.now = *at;
    const int nFrame = EditFrame();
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
    m_nChosen = nDone;
    KeepNow();
    Refresh();
    m_view.FrameLabel().CoverAgain();
}

bool CRedactDesk::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (!m_bOn || pWatched != &m_view.FrameLabel())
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
        return true;
    default:
        return false;
    }
}

void CRedactDesk::PaintOver(QPainter& painter, const QRect& source, const QRectF& target)
{
    if (!m_bOn || source.width() <= 0 || source.height() <= 0 || m_nFrame < 0)
        return;
    const double fScaleX = target.width() / source.width();
    const double fScaleY = target.height() / source.height();
    const auto onScreen = [&](const RedactionBox& box) {
        return QRectF(target.x() + (box.x - source.x()) * fScaleX,
                      target.y() + (box.y - source.y()) * fScaleY, box.w * fScaleX, box.h * fScaleY);
    };
    const auto outline = [&](const QRectF& rect, RedactionShape shape) {
        if (shape == RedactionShape::ellipse)
            painter.drawEllipse(rect);
        else
            painter.drawRect(rect);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The region being changed is drawn where the drag puts it.
    std::optional<RedactionBox> dragged;
    RedactionShape draggedShape = m_page.Shape();
    if (m_drag && m_nFrame >= 0) {
        CRegionEditor trial = m_editor;
        const int nDone = ApplyDrag(trial, m_nFrame, m_drag->anchor, m_drag->now, m_drag->nRegion,
                                    m_drag->handle, m_drag->start, m_page.Shape(), {}, {});
        if (nDone >= 0) {
            dragged = trial.Region(nDone).BoxAt(m_nFrame);
            draggedShape = trial.Region(nDone).m_shape;
        }
    }
    const QFontMetrics metrics = painter.fontMetrics();
    for (int i = 0; i < m_editor.Count(); ++i) {
        const CRedactionRegion& region = m_editor.Region(i);
        const std::optional<RedactionBox> box = region.BoxAt(m_nFrame);
        if (!box)
            continue;
        const QRectF rect = onScreen(*box);
        QPen pen(QColor(255, 255, 255), 1);
        if (region.m_bSuggested && region.m_bRejected) {
            pen = QPen(QColor(150, 150, 150), 1, Qt::DotLine);
        } else if (region.m_bSuggested && !region.m_bAccepted) {
            // Not covered until accepted: dashed.
            pen = QPen(QColor(255, 160, 0), 2, Qt::DashLine);
        } else if (m_bOutlinesOnly) {
            pen = QPen(QColor(255, 40, 40), 2);
        }
        if (i == m_nChosen)
            pen.setColor(QColor(255, 230, 0));
        pen.setCosmetic(true);
        painter.setPen(pen);
        outline(rect, region.m_shape);
        if (region.m_shape == RedactionShape::ellipse) {
            painter.setPen(QPen(pen.color(), 1, Qt::DotLine));
            painter.drawRect(rect);
        }
        // The label above the box, as plain text.
        const QString strLabel = Q(region.m_strLabel);
        const QRectF textRect(rect.left(), rect.top() - metrics.height() - 2,
                              std::min<double>(metrics.horizontalAdvance(strLabel) + 6, 400),
                              metrics.height() + 2);
        painter.fillRect(textRect, QColor(0, 0, 0, 160));
        painter.setPen(pen.color());
        painter.drawText(textRect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(strLabel, Qt::ElideRight, int(textRect.width()) - 6));
        if (i == m_nChosen) {
            // The handles: the corners and the edges' middles.
            const double h = kHandleSide;
            for (const QPointF& at :
                 {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight(),
                  QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()),
                  QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y())})
                painter.fillRect(QRectF(at.x() - h / 2, at.y() - h / 2, h, h), QColor(255, 230, 0));
        }
    }
    if (dragged) {
        QPen pen(QColor(0, 200, 255), 2, Qt::DashLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        outline(onScreen(*dragged), draggedShape);
    }
    painter.restore();
}
