/*
 * Builds the Redacted Copy dialog: a label with the source file's name and the summary, a choice
 * between the whole recording and In to Out, the output path with a Browse button, and a hidden
 * error label. The request given to the constructor is kept as proposed. accept() fills a copy of
 * it with the chosen frames and file, then runs the export's refusal check and, if that passes,
 * the gap check. When either gives text, it goes into the error label, which ErrorText() reports,
 * and the dialog stays open for another try; otherwise the copy replaces the kept request and the
 * dialog closes.
 */
#include "redactdlg/CRedactedCopyDlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

CRedactedCopyDlg::CRedactedCopyDlg(CRedactionExport::Request request, int nIn, int nOut, int nFrameCount,
                                   GapCheck gaps, const QString& strSummary, QWidget* pParent)
    : QDialog(pParent), m_request(std::move(request)), m_nIn(nIn), m_nOut(nOut), m_nFrameCount(nFrameCount),
      m_gaps(std::move(gaps))
{
    setWindowTitle(QStringLiteral("Redacted Copy"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pSource =
        new QLabel(QStringLiteral("%1\n%2").arg(
                       QFileInfo(QString::fromStdString(m_request.strSource)).fileName(), strSummary),
                   this);
    pSource->setTextFormat(Qt::PlainText);
    pSource->setWordWrap(true);
    pLayout->addWidget(pSource);

    auto* pRange = new QGroupBox(QStringLiteral("Frames"), this);
    auto* pRangeLayout = new QVBoxLayout(pRange);
    m_pWhole =
        new QRadioButton(QStringLiteral("The whole recording: frames 1 to %1").arg(nFrameCount), pRange);
    // In to Out is offered only when both marks lie inside the recording and are in order; with
    // nIn -1 or nOut past the last frame the button is disabled and tells how to set them. E.g.
    // nIn 9 and nOut 19 read as frames 10 to 20 (11 frames), since the labels count from 1.
    const bool bInOut = nIn >= 0 && nOut >= nIn && nOut < nFrameCount;
    m_pInToOut = new QRadioButton(bInOut ? QStringLiteral("In to Out: frames %1 to %2 (%3 frames)")
                                               .arg(nIn + 1)
                                               .arg(nOut + 1)
                                               .arg(nOut - nIn + 1)
                                         : QStringLiteral("In to Out (set them with I and O)"),
                                  pRange);
    m_pInToOut->setEnabled(bInOut);
    // The whole recording is the default, so accept() takes frames 0 to nFrameCount-1 unless the
    // user switches.
    m_pWhole->setChecked(true);
    pRangeLayout->addWidget(m_pWhole);
    pRangeLayout->addWidget(m_pInToOut);
    pLayout->addWidget(pRange);

    auto* pNote =
        new QLabel(QStringLiteral("Every frame is decoded, covered where the regions say, and encoded "
                                  "again as H.264; the sound as AAC with its ranges muted or toned. "
                                  "Suggestions not accepted are not covered."),
                   this);
    pNote->setWordWrap(true);
    pLayout->addWidget(pNote);

    auto* pFileRow = new QHBoxLayout;
    pFileRow->addWidget(new QLabel(QStringLiteral("Save as:"), this));
    m_pFile = new QLineEdit(QString::fromStdString(m_request.strOut), this);
    m_pFile->setMinimumWidth(360);
    pFileRow->addWidget(m_pFile, 1);
    auto* pBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(pBrowse, &QPushButton::clicked, this, &CRedactedCopyDlg::ChooseFile);
    pFileRow->addWidget(pBrowse);
    pLayout->addLayout(pFileRow);
    pLayout->addWidget(new QLabel(QStringLiteral("Beside it: NAME.redaction.json and NAME.sha256."), this));
    // Plain text, since refusal and gap lines are shown as they come; it stays hidden until an
    // Export is refused, and ErrorText() tests exactly that.
    m_pError = new QLabel(this);
    m_pError->setTextFormat(Qt::PlainText);
    m_pError->setWordWrap(true);
    m_pError->setStyleSheet(QStringLiteral("color: #b00000"));
    m_pError->hide();
    pLayout->addWidget(m_pError);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));
    // Ok goes to the overridden accept(), which may keep the dialog open; Cancel rejects and
    // leaves m_request as proposed.
    connect(pButtons, &QDialogButtonBox::accepted, this, &CRedactedCopyDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CRedactedCopyDlg::reject);
    pLayout->addWidget(pButtons);
}

QString CRedactedCopyDlg::ErrorText() const
{
    return m_pError->isHidden() ? QString() : m_pError->text();
}

void CRedactedCopyDlg::ChooseFile()
{
    const QString strChosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Redacted Copy"), m_pFile->text(), QStringLiteral("MP4 video (*.mp4)"));
    // An empty name means the file dialog was cancelled, and the typed path stays.
    if (!strChosen.isEmpty())
        m_pFile->setText(strChosen);
}

void CRedactedCopyDlg::accept()
{
    // The work is done on a copy, so a refused Export leaves m_request as proposed and the next
    // try starts from it again.
    CRedactionExport::Request request = m_request;
    request.strOut = m_pFile->text().trimmed().toStdString();
    const bool bInOut = m_pInToOut->isChecked();
    request.nFirst = bInOut ? m_nIn : 0;
    // Frames are 0-based and inclusive: a 300-frame recording gives nFirst 0 and nLast 299.
    request.nLast = bInOut ? m_nOut : m_nFrameCount - 1;
    // The place first: nothing is read for a copy that cannot go there.
    QString strWhy = QString::fromStdString(CRedactionExport::RefusalReason(request));
    if (strWhy.isEmpty() && m_gaps) {
        // A frame without a box would leak what the region covers: the copy
        // is not made, and the reviewer is told where to draw.
        QStringList arrGaps;
        // Each covered region's gap lines within nFirst..nLast are joined one per line; an empty
        // list leaves strWhy empty, and the export goes on.
        for (const std::string& strGap : m_gaps(request.nFirst, request.nLast))
            arrGaps << QString::fromStdString(strGap);
        strWhy = arrGaps.join(QLatin1Char('\n'));
    }
    if (!strWhy.isEmpty()) {
        m_pError->setText(strWhy);
        m_pError->show();
        return;
    }
    // Only a request that passed both checks replaces m_request, which Request() hands out once
    // exec() returns Accepted.
    m_request = std::move(request);
    QDialog::accept();
}
