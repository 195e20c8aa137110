#include "snapshots/CSnapShotPreviewDlg.h"

#include "gui/DialogFace.h"
#include "snapshots/CImageStatic.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CValidationEdit.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Dialog units of the 8-point dialog font to pixels at 96 dpi.
QRect Units(int x, int y, int cx, int cy)
{
    return {x * 6 / 4, y * 13 / 8, cx * 6 / 4, cy * 13 / 8};
}

// The room the provenance takes above the notes, in dialog units.
constexpr int kProvenanceHeight = 66;

} // namespace

CSnapShotPreviewDlg::CSnapShotPreviewDlg(CSnapShot* pSnapshot, QStringList arrEvidenceFolders,
                                         QWidget* pParent)
    : QDialog(pParent), m_pSnapshot(pSnapshot), m_arrEvidenceFolders(std::move(arrEvidenceFolders))
{
    setObjectName(QStringLiteral("SnapShotNotes"));
    setWindowTitle(QStringLiteral("SnapShot Notes"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(DialogFont());
    const QRect rcDialog = Units(0, 0, 337, 300 + kProvenanceHeight);
    setFixedSize(rcDialog.size());

    m_btnClose = new QPushButton(QStringLiteral("Close"), this);
    m_btnClose->setGeometry(Units(280, 279 + kProvenanceHeight, 50, 14));
    m_btnPrint = new QPushButton(QStringLiteral("Print"), this);
    m_btnPrint->setObjectName(QStringLiteral("Print"));
    m_btnPrint->setGeometry(Units(219, 279 + kProvenanceHeight, 50, 14));
    // No default push button: Enter is the dialog's own OK.
    for (QPushButton* pButton : {m_btnClose, m_btnPrint}) {
        pButton->setAutoDefault(false);
        pButton->setDefault(false);
    }
    m_picture = new CImageStatic(this);
    m_picture->setGeometry(Units(7, 7, 323, 158));
    // Where the snapshot came from, between the picture and the notes: read
    // only, and plain text whatever the package's names hold.
    m_textProvenance = new QPlainTextEdit(this);
    m_textProvenance->setObjectName(QStringLiteral("Provenance"));
    m_textProvenance->setReadOnly(true);
    // A hash has no word breaks: it wraps anywhere rather than scroll.
    m_textProvenance->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textProvenance->setPlainText(m_pSnapshot->ProvenanceText());
    m_textProvenance->setGeometry(Units(7, 169, 323, kProvenanceHeight - 4));
    auto* pSummaryLabel = new QLabel(QStringLiteral("Summary:"), this);
    // Labels take the whole room up to their edits (the face is a little
    // wider than the one the template was laid out with).
    pSummaryLabel->setGeometry(Units(7, 178 + kProvenanceHeight, 34, 8));
    m_editSummary = new CValidationEdit(this, false);
    m_editSummary->setObjectName(QStringLiteral("Summary"));
    m_editSummary->setGeometry(Units(41, 176 + kProvenanceHeight, 194, 14));
    auto* pDetailsLabel = new QLabel(QStringLiteral("Details:"), this);
    pDetailsLabel->setGeometry(Units(7, 201 + kProvenanceHeight, 34, 8));
    m_editDetails = new CValidationEdit(this, true);
    m_editDetails->setObjectName(QStringLiteral("Details"));
    m_editDetails->setGeometry(Units(41, 198 + kProvenanceHeight, 289, 72));
    // The one-line box shows its line without a margin that would hide it.
    m_editSummary->document()->setDocumentMargin(1);

    connect(m_btnClose, &QPushButton::clicked, this, &CSnapShotPreviewDlg::OnClose);
    connect(m_btnPrint, &QPushButton::clicked, this, &CSnapShotPreviewDlg::OnPrint);

    m_picture->SetSnapshot(m_pSnapshot);
    m_strSummary = m_pSnapshot->Summary();
    m_strDetails = m_pSnapshot->Details();
    m_editSummary->SetMaxLength(45);
    m_editDetails->SetMaxLength(500);
    m_editSummary->SetText(m_strSummary);
    m_editDetails->SetText(m_strDetails);
    m_editSummary->setFocus();
}

void CSnapShotPreviewDlg::StoreNotes()
{
    m_strSummary = m_editSummary->GetText();
    m_strDetails = m_editDetails->GetText();
    m_pSnapshot->SetNotes(m_strSummary, m_strDetails);
}

void CSnapShotPreviewDlg::OnClose()
{
    StoreNotes();
    m_bClosing = true;
    reject();
}

void CSnapShotPreviewDlg::OnPrint()
{
    StoreNotes();
    m_pSnapshot->PrintSnapshot(this, m_arrEvidenceFolders);
}

void CSnapShotPreviewDlg::OnOK()
{
    // The dialog's own members take the edits; the snapshot keeps its notes.
    m_strSummary = m_editSummary->GetText();
    m_strDetails = m_editDetails->GetText();
    m_bClosing = true;
    accept();
}

void CSnapShotPreviewDlg::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Escape:
        OnClose();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        return;
    default:
        QDialog::keyPressEvent(pEvent);
    }
}

void CSnapShotPreviewDlg::closeEvent(QCloseEvent* pEvent)
{
    // The close box is Close.
    if (!m_bClosing)
        StoreNotes();
    QDialog::closeEvent(pEvent);
}
