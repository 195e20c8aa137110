/*
 * Shows one snapshot it owns: the picture fitted to the client area less a 10-pixel margin, a
 * caption band over its foot, and a column of five picture buttons that save, preview, print, open
 * notes or delete. The package is used only for its evidence folders, which every save, print and
 * notes dialog receives. Deleting does not destroy the snapshot; it marks the viewer removed,
 * repaints "Image Removed" and emits Removed for the owner to act on. Buttons start with empty
 * geometry and are placed by paintEvent.
 */
#include "snapshots/CSnapShotWnd.h"

#include "gui/Pictures.h"
#include "gui/TextDrawing.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotButtonWnd.h"
#include "snapshots/CSnapShotPreviewDlg.h"
#include "snapshots/SnapshotDisclosure.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

CSnapShotWnd::CSnapShotWnd(std::unique_ptr<CSnapShot> pSnapshot, QWidget* pParent, int nId,
                           const CPackage* pPackage)
    : QWidget(pParent), m_pSnapshot(std::move(pSnapshot)), m_pPackage(pPackage)
{
    setObjectName(QStringLiteral("SnapShotWnd%1").arg(nId));
    setProperty("controlId", nId);
    // Qt does not erase the background first; paintEvent fills the exposed region white itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_btnSave = new CSnapShotButtonWnd(this, &CSnapShotWnd::SaveAs, Picture::SnapshotSave,
                                       QStringLiteral("Save"), QStringLiteral("Save Snapshot"));
    m_btnPrint = new CSnapShotButtonWnd(this, &CSnapShotWnd::Print, Picture::SnapshotPrint,
                                        QStringLiteral("Print"), QStringLiteral("Print Snapshot"));
    m_btnPreview = new CSnapShotButtonWnd(this, &CSnapShotWnd::Preview, Picture::Preview,
                                          QStringLiteral("Preview"), QStringLiteral("Preview Snapshot"));
    m_btnNotes = new CSnapShotButtonWnd(this, &CSnapShotWnd::OpenNotes, Picture::SnapshotNotes,
                                        QStringLiteral("Notes"), QStringLiteral("Enter Notes on Snapshot"));
    m_btnDelete = new CSnapShotButtonWnd(this, &CSnapShotWnd::DeleteSnapshot, Picture::SnapshotDelete,
                                         QStringLiteral("Delete"), QStringLiteral("Delete Snapshot"));
}

CSnapShotWnd::~CSnapShotWnd() = default;

QStringList CSnapShotWnd::EvidenceFolders() const
{
    return EvidenceFoldersOf(m_pPackage);
}

void CSnapShotWnd::SaveAs()
{
    const QStringList arrEvidence = EvidenceFolders();
    const QString strSaved = m_pSnapshot->SaveAs(window(), arrEvidence);
    if (strSaved.isEmpty())
        return;
    // The open package's folder comes first.
    QueueSnapshotDisclosure(m_pSnapshot->Request(), strSaved, arrEvidence.value(0));
    emit Saved(strSaved);
}

void CSnapShotWnd::Preview()
{
    m_pSnapshot->ShowPreview();
}

void CSnapShotWnd::Print()
{
    m_pSnapshot->PrintSnapshot(window(), EvidenceFolders());
}

void CSnapShotWnd::OpenNotes()
{
    // Modal: the dialog stores the notes in the snapshot itself on Close, Esc or Print before exec
    // returns.
    CSnapShotPreviewDlg dialog(m_pSnapshot.get(), EvidenceFolders(), window());
    dialog.exec();
}

void CSnapShotWnd::DeleteSnapshot()
{
    m_bRemoved = true;
    update();
    emit Removed();
}

QString CSnapShotWnd::ToolTipText() const
{
    return m_pSnapshot->ProvenanceText();
}

bool CSnapShotWnd::event(QEvent* pEvent)
{
    // Made when asked, so a source hash that became known since the
    // snapshot was taken is shown.
    if (pEvent->type() == QEvent::ToolTip) {
        const QString strText = ToolTipText();
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        // An empty text also hides a tooltip already showing.
        if (strText.isEmpty())
            QToolTip::hideText();
        else // The names come from the package: escaped, they show as the plain text they are.
            QToolTip::showText(pHelp->globalPos(),
                               QStringLiteral("<p style='white-space:pre'>") + strText.toHtmlEscaped() +
                                   QStringLiteral("</p>"),
                               this);
        // Consumed, so the base class never shows a tooltip of its own.
        return true;
    }
    return QWidget::event(pEvent);
}

void CSnapShotWnd::paintEvent(QPaintEvent* pEvent)
{
    // Qt paints widgets through its own back buffer, so drawing straight
    // onto the widget is already flicker-free.
    QPainter painter(this);
    painter.fillRect(pEvent->rect(), Qt::white);
    const QRect rcClient = rect();
    const CTextFont font{QStringLiteral("Verdana"), 15, 7, 400};
    auto frame = [&](const QColor& colour) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rcClient).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.restore();
    };
    // Checked before m_bRemoved, so a picture that cannot be loaded reads "Image Unavailable" even
    // after deletion.
    if (!m_pSnapshot->LoadPicture()) {
        frame(Qt::black);
        DrawTextAt(painter, 15, 15, QStringLiteral("Image Unavailable"), font);
        return;
    }
    if (m_bRemoved) {
        frame(QColor(194, 194, 194));
        DrawTextAt(painter, 12, 12, QStringLiteral("Image Removed"), font);
        return;
    }
    const QRect rcArea = rcClient.adjusted(10, 10, -10, -10);
    const QRect rcFit = m_pSnapshot->FitRect(rcArea);
    m_pSnapshot->DrawPicture(painter, rcFit);
    // Computed from the area's width, not its right edge: a 200-pixel-wide viewer has an area 180
    // wide, so x = 159 and the buttons span 159 to 178 at y 0, 21, 42, 63 and 84.
    const int x = rcArea.width() - 21;
    // The caption runs under the picture's foot up to the buttons: a narrow
    // picture still has room for its line.
    DrawCaption(painter, QRect(rcFit.left(), rcFit.top(), x - 2 - rcFit.left(), rcFit.height()));
    CSnapShotButtonWnd* const arrButtons[] = {m_btnSave, m_btnPreview, m_btnPrint, m_btnNotes, m_btnDelete};
    for (int i = 0; i < 5; ++i) {
        const QRect rcButton(x, 21 * i, 20, 20);
        // Moves a button only when its place differs, so repeated paints do not keep resetting
        // geometry.
        if (arrButtons[i]->geometry() != rcButton)
            arrButtons[i]->setGeometry(rcButton);
    }
}

void CSnapShotWnd::DrawCaption(QPainter& painter, const QRect& rcPicture) const
{
    // One line over the foot of the picture: which camera, frame and time it
    // shows, in plain text.
    const QString strCaption = m_pSnapshot->Request().CaptionText();
    // Pictures under 20 pixels wide get no caption.
    if (strCaption.isEmpty() || rcPicture.width() < 20)
        return;
    QFont font = painter.font();
    font.setPixelSize(kCaptionHeight - 4);
    const QFontMetrics metrics(font);
    // bottom() is inclusive, hence the +1: the band ends exactly on the picture's last row.
    const QRect rcBand(rcPicture.left(), rcPicture.bottom() - kCaptionHeight + 1, rcPicture.width(),
                       kCaptionHeight);
    painter.save();
    // Alpha 180 leaves the picture faintly visible under the white text.
    painter.fillRect(rcBand, QColor(0, 0, 0, 180));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRect rcText = rcBand.adjusted(3, 0, -2, 0);
    painter.drawText(rcText, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(strCaption, Qt::ElideRight, rcText.width()));
    painter.restore();
}

void CSnapShotWnd::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // A removed snapshot ignores double-clicks; the Preview button stays the other way in.
    if (pEvent->button() == Qt::LeftButton && !m_bRemoved)
        m_pSnapshot->ShowPreview();
}

void CSnapShotWnd::moveEvent(QMoveEvent* pEvent)
{
    QWidget::moveEvent(pEvent);
    update();
}
