/*
 * Builds the export dialog from a proposed ClipRequest: the source's file name and range at the
 * top, two radio buttons for the way with the caption checkboxes beneath them, and a file row with
 * a browse button. ShowWay runs once at the end of construction and on each toggle of the exact
 * way. It enables the checkboxes only for Captions and swaps the file's .ts and .mp4 suffix.
 * accept builds a new request from the widgets and asks CClipExport::RefusalReason about it. Only
 * on an empty reason does it store the request and close; otherwise the reason is shown and the
 * dialog stays open.
 */
#include "player/CExportClipDlg.h"

#include "clips/CClipExport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CExportClipDlg::CExportClipDlg(ClipRequest request, const QString& strRange, QWidget* pParent)
    : QDialog(pParent), m_request(std::move(request))
{
    setWindowTitle(QStringLiteral("Export Clip"));
    auto* pLayout = new QVBoxLayout(this);
    // The source name and the range come from outside the dialog and are shown as plain text (set
    // below), so markup characters in a file name are not read as rich text.
    auto* pSource =
        new QLabel(QStringLiteral("%1\n%2").arg(
                       QFileInfo(QString::fromStdString(m_request.strSource)).fileName(), strRange),
                   this);
    pSource->setTextFormat(Qt::PlainText);
    pLayout->addWidget(pSource);

    auto* pWays = new QGroupBox(QStringLiteral("Way"), this);
    auto* pWaysLayout = new QVBoxLayout(pWays);
    m_pExact = new QRadioButton(QString::fromLatin1(WayName(ClipRequest::Way::ExactCopy)), pWays);
    auto* pExactNote =
        new QLabel(QStringLiteral("The recording's packets, byte for byte, from the key frame "
                                  "before In to the end of Out's group; players show In to Out."),
                   pWays);
    pExactNote->setWordWrap(true);
    pExactNote->setIndent(20);
    m_pCaptions = new QRadioButton(QString::fromLatin1(WayName(ClipRequest::Way::Captions)), pWays);
    auto* pCaptionsNote =
        new QLabel(QStringLiteral("In to Out exactly, encoded again as H.264 at the "
                                  "recording's size and rate, with a caption at the bottom left:"),
                   pWays);
    pCaptionsNote->setWordWrap(true);
    pCaptionsNote->setIndent(20);
    auto* pItems = new QWidget(pWays);
    auto* pItemsLayout = new QGridLayout(pItems);
    pItemsLayout->setContentsMargins(20, 0, 0, 0);
    m_pClock = new QCheckBox(QStringLiteral("Clock time with its source"), pItems);
    m_pCamera = new QCheckBox(QStringLiteral("Camera"), pItems);
    m_pFrame = new QCheckBox(QStringLiteral("\"frame N of M\""), pItems);
    m_pName = new QCheckBox(QStringLiteral("File name"), pItems);
    for (QCheckBox* pBox : {m_pClock, m_pCamera, m_pFrame, m_pName})
        pBox->setChecked(true);
    pItemsLayout->addWidget(m_pClock, 0, 0);
    pItemsLayout->addWidget(m_pCamera, 0, 1);
    pItemsLayout->addWidget(m_pFrame, 1, 0);
    pItemsLayout->addWidget(m_pName, 1, 1);
    pWaysLayout->addWidget(m_pExact);
    pWaysLayout->addWidget(pExactNote);
    pWaysLayout->addWidget(m_pCaptions);
    pWaysLayout->addWidget(pCaptionsNote);
    pWaysLayout->addWidget(pItems);
    pLayout->addWidget(pWays);
    (m_request.way == ClipRequest::Way::ExactCopy ? m_pExact : m_pCaptions)->setChecked(true);
    // Only the exact button's toggled is connected: the two radio buttons share one parent and are
    // exclusive, so switching in either direction toggles the exact one.
    connect(m_pExact, &QRadioButton::toggled, this, &CExportClipDlg::ShowWay);

    auto* pFileRow = new QHBoxLayout;
    pFileRow->addWidget(new QLabel(QStringLiteral("Save as:"), this));
    m_pFile = new QLineEdit(QString::fromStdString(m_request.strOut), this);
    m_pFile->setMinimumWidth(360);
    pFileRow->addWidget(m_pFile, 1);
    auto* pBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(pBrowse, &QPushButton::clicked, this, &CExportClipDlg::ChooseFile);
    pFileRow->addWidget(pBrowse);
    pLayout->addLayout(pFileRow);
    auto* pBeside = new QLabel(QStringLiteral("Beside it: NAME.provenance.json and NAME.sha256."), this);
    pLayout->addWidget(pBeside);
    m_pError = new QLabel(this);
    m_pError->setTextFormat(Qt::PlainText);
    m_pError->setWordWrap(true);
    m_pError->setStyleSheet(QStringLiteral("color: #b00000"));
    m_pError->hide();
    pLayout->addWidget(m_pError);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &CExportClipDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CExportClipDlg::reject);
    pLayout->addWidget(pButtons);
    ShowWay();
}

void CExportClipDlg::ShowWay()
{
    const bool bCaptions = m_pCaptions->isChecked();
    for (QCheckBox* pBox : {m_pClock, m_pCamera, m_pFrame, m_pName})
        pBox->setEnabled(bCaptions);
    // An exact copy of a transport stream is one; the other ways write MP4.
    QString strName = m_pFile->text();
    const QString strSuffix = QFileInfo(QString::fromStdString(m_request.strSource)).suffix().toLower();
    // Example: with source clip.TS and an exact copy, the suffix is ts, wanted is .ts and other is
    // .mp4, so out.mp4 becomes out.ts. Choosing Captions makes wanted .mp4 and turns out.ts back
    // into out.mp4. A name ending in neither suffix is left as typed.
    const QString strWanted =
        !bCaptions && strSuffix == QStringLiteral("ts") ? QStringLiteral(".ts") : QStringLiteral(".mp4");
    const QString strOther =
        strWanted == QStringLiteral(".ts") ? QStringLiteral(".mp4") : QStringLiteral(".ts");
    // The match ignores case, so OUT.MP4 is changed too; the new suffix is always written in lower
    // case.
    if (strName.endsWith(strOther, Qt::CaseInsensitive))
        m_pFile->setText(strName.left(strName.size() - strOther.size()) + strWanted);
}

void CExportClipDlg::ChooseFile()
{
    QFileDialog dialog(this, QStringLiteral("Export Clip"), m_pFile->text());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The toolkit's own dialog, as for the other outputs; the place is
    // checked on Export, with the reason shown here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancel, or a dialog that returns no selection, leaves the typed name as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_pFile->setText(dialog.selectedFiles().front());
}

void CExportClipDlg::accept()
{
    ClipRequest request = m_request;
    // Spaces around the name are trimmed, so the check and the stored request see the trimmed
    // text, not the field as typed.
    request.strOut = m_pFile->text().trimmed().toStdString();
    request.way = m_pCaptions->isChecked() ? ClipRequest::Way::Captions : ClipRequest::Way::ExactCopy;
    // The captions are cleared first, so an exact copy carries no caption flags from the proposed
    // request or from an earlier choice.
    request.captions = {};
    if (request.way == ClipRequest::Way::Captions) {
        request.captions.bClock = m_pClock->isChecked();
        request.captions.bCamera = m_pCamera->isChecked();
        request.captions.bFrame = m_pFrame->isChecked();
        request.captions.bName = m_pName->isChecked();
    }
    // An empty reason means the request may go. When it is refused, m_request is left untouched,
    // so Request() still returns the proposed request.
    const std::string strWhy = CClipExport::RefusalReason(request);
    if (!strWhy.empty()) {
        m_pError->setText(QString::fromStdString(strWhy));
        m_pError->show();
        return;
    }
    m_request = std::move(request);
    QDialog::accept();
}
