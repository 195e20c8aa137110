/*
 * Builds the Export Clip dialog from one request, or from one request per camera in folder mode,
 * and turns the chosen way, caption items and place into final requests. ShowWay runs on every
 * change of way to enable the caption boxes, and to relist the folder's clip names or rewrite the
 * file name. accept checks a copy of the requests and replaces m_arrRequests only when all of them
 * pass; otherwise it shows the first reason and the dialog stays open.
 */
#include "exportdlg/CExportClipDlg.h"

#include "clips/CCameraClips.h"
#include "clips/CClipExport.h"
#include "clips/CCopyContainer.h"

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

#include <set>

CExportClipDlg::CExportClipDlg(ClipRequest request, const QString& strRange, QWidget* pParent)
    : QDialog(pParent)
{
    // Single-clip mode: m_bFolder stays false, and the label shows only the source's file name,
    // not its folder.
    m_arrRequests.push_back(std::move(request));
    Build(QFileInfo(QString::fromStdString(m_arrRequests.front().strSource)).fileName(), strRange);
}

CExportClipDlg::CExportClipDlg(std::vector<ClipRequest> arrRequests, const QString& strRange,
                               const QStringList& arrSkipped, QWidget* pParent)
    : QDialog(pParent), m_arrRequests(std::move(arrRequests)), m_bFolder(true)
{
    QString strWhat = QStringLiteral("The cameras side by side: one clip of each camera, each from the frame "
                                     "it shows at the first moment to the one it shows at the last");
    if (!arrSkipped.isEmpty())
        strWhat += QStringLiteral("\nNo clip of: ") + arrSkipped.join(QStringLiteral(", "));
    // Build runs after the initializer list has set m_bFolder, because it and ShowWay read the
    // flag to pick the folder layout.
    Build(strWhat, strRange);
}

void CExportClipDlg::Build(const QString& strSource, const QString& strRange)
{
    setWindowTitle(QStringLiteral("Export Clip"));
    // The first request supplies the preselected way and the proposed place, and in single-clip
    // mode the container note.
    const ClipRequest& request = m_arrRequests.front();
    auto* pLayout = new QVBoxLayout(this);
    // Plain text, so a file name that looks like markup shows as written.
    auto* pSource = new QLabel(QStringLiteral("%1\n%2").arg(strSource, strRange), this);
    pSource->setTextFormat(Qt::PlainText);
    pSource->setWordWrap(true);
    pLayout->addWidget(pSource);

    auto* pWays = new QGroupBox(QStringLiteral("Way"), this);
    auto* pWaysLayout = new QVBoxLayout(pWays);
    m_pExact = new QRadioButton(QString::fromLatin1(WayName(ClipRequest::Way::ExactCopy)), pWays);
    // Where the exact copy goes for this recording (for the cameras' clips,
    // each keeps its own recording's container).
    const CCopyContainer container = CCopyContainer::ForName(request.strSource);
    auto* pExactNote = new QLabel(
        QStringLiteral("The recording's packets, byte for byte, from the key frame before In to the end of "
                       "Out's group.") +
            (m_bFolder ? QStringLiteral(" Each keeps its recording's container.")
                       : QStringLiteral(" ") + QString::fromStdString(container.WhereText())),
        pWays);
    pExactNote->setTextFormat(Qt::PlainText);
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
    (request.way == ClipRequest::Way::ExactCopy ? m_pExact : m_pCaptions)->setChecked(true);
    // Only the exact button is connected: the two radios share a parent and are exclusive, so
    // every change of way toggles it once and ShowWay runs once.
    connect(m_pExact, &QRadioButton::toggled, this, &CExportClipDlg::ShowWay);

    auto* pFileRow = new QHBoxLayout;
    pFileRow->addWidget(
        new QLabel(m_bFolder ? QStringLiteral("Save into:") : QStringLiteral("Save as:"), this));
    const QString strOut = QString::fromStdString(request.strOut);
    // In folder mode the field holds only the folder of the first proposed clip; accept later
    // joins it with each clip's own name.
    m_pFile = new QLineEdit(m_bFolder ? QFileInfo(strOut).path() : strOut, this);
    m_pFile->setMinimumWidth(360);
    pFileRow->addWidget(m_pFile, 1);
    auto* pBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(pBrowse, &QPushButton::clicked, this, &CExportClipDlg::ChooseFile);
    pFileRow->addWidget(pBrowse);
    pLayout->addLayout(pFileRow);
    // The name list exists only in folder mode; otherwise m_pNames stays null and is touched only
    // behind m_bFolder.
    if (m_bFolder) {
        m_pNames = new QLabel(this);
        m_pNames->setTextFormat(Qt::PlainText);
        pLayout->addWidget(m_pNames);
    }
    auto* pBeside =
        new QLabel(m_bFolder ? QStringLiteral("Beside each: NAME.provenance.json and NAME.sha256.")
                             : QStringLiteral("Beside it: NAME.provenance.json and NAME.sha256."),
                   this);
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
    // Runs once now so the items, the name list or the file name match the preselected way before
    // the dialog shows.
    ShowWay();
}

QString CExportClipDlg::NamesText(ClipRequest::Way way) const
{
    QStringList arrNames;
    // Each name comes from the file name of the request's proposed output, its source and the way,
    // so the list follows the way but not the folder typed.
    for (const ClipRequest& request : m_arrRequests)
        arrNames << QString::fromStdString(
            CCameraClips::NameFor(QFileInfo(QString::fromStdString(request.strOut)).fileName().toStdString(),
                                  request.strSource, way));
    return QStringLiteral("The clips:\n") + arrNames.join(QLatin1Char('\n'));
}

void CExportClipDlg::ShowWay()
{
    const bool bCaptions = m_pCaptions->isChecked();
    for (QCheckBox* pBox : {m_pClock, m_pCamera, m_pFrame, m_pName})
        pBox->setEnabled(bCaptions);
    if (m_bFolder) {
        m_pNames->setText(NamesText(bCaptions ? ClipRequest::Way::Captions : ClipRequest::Way::ExactCopy));
        return;
    }
    // The exact copy keeps the recording's container (or goes into
    // Matroska); the other way writes MP4. A name ending in one of the
    // clips' extensions is given the way's.
    QString strName = m_pFile->text();
    const QString strWanted =
        bCaptions ? QStringLiteral(".mp4")
                  : QString::fromStdString(
                        CCopyContainer::ForName(m_arrRequests.front().strSource).arrExtensions.front());
    // A name without an extension gives just a dot, which is in no list, so such a name is left as
    // typed.
    const QString strSuffix = QStringLiteral(".") + QFileInfo(strName).suffix().toLower();
    static const QStringList arrClipSuffixes = {
        QStringLiteral(".mp4"),  QStringLiteral(".mov"), QStringLiteral(".m4v"), QStringLiteral(".ts"),
        QStringLiteral(".m2ts"), QStringLiteral(".mts"), QStringLiteral(".mkv"), QStringLiteral(".avi"),
        QStringLiteral(".wmv"),  QStringLiteral(".asf"), QStringLiteral(".mpg"), QStringLiteral(".mpeg"),
        QStringLiteral(".vob")};
    const bool bTaken = bCaptions ? strSuffix == QStringLiteral(".mp4")
                                  : CCopyContainer::ForName(m_arrRequests.front().strSource)
                                        .TakesExtension(strSuffix.toStdString());
    // Only a known clip extension that the way cannot take is swapped: under captions,
    // clip_exact.mkv becomes clip_exact.mp4, while .txt or .mp4 is kept.
    if (!bTaken && arrClipSuffixes.contains(strSuffix))
        strName = strName.left(strName.size() - strSuffix.size()) + strWanted;
    // A proposed name says its way: it follows the way chosen.
    const QString strWay = bCaptions ? QStringLiteral("_captioned") : QStringLiteral("_exact");
    const QString strOtherWay = bCaptions ? QStringLiteral("_exact") : QStringLiteral("_captioned");
    // The last "_exact." then becomes "_captioned.", so clip_exact.mp4 turns into
    // clip_captioned.mp4; a name without the other way's tag is untouched.
    if (const qsizetype nAt = strName.lastIndexOf(strOtherWay + QLatin1Char('.')); nAt >= 0)
        strName.replace(nAt, strOtherWay.size(), strWay);
    m_pFile->setText(strName);
}

void CExportClipDlg::ChooseFile()
{
    QFileDialog dialog(this, QStringLiteral("Export Clip"), m_pFile->text());
    if (m_bFolder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    }
    // The toolkit's own dialog, as for the other outputs; the place is
    // checked on Export, with the reason shown here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog or an empty selection leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_pFile->setText(dialog.selectedFiles().front());
}

void CExportClipDlg::accept()
{
    const ClipRequest::Way way =
        m_pCaptions->isChecked() ? ClipRequest::Way::Captions : ClipRequest::Way::ExactCopy;
    // The items keep their defaults unless captions are chosen, so an exact copy never carries the
    // boxes' states.
    CClipCaption::Items captions;
    if (way == ClipRequest::Way::Captions) {
        captions.bClock = m_pClock->isChecked();
        captions.bCamera = m_pCamera->isChecked();
        captions.bFrame = m_pFrame->isChecked();
        captions.bName = m_pName->isChecked();
    }
    const QString strPlace = m_pFile->text().trimmed();
    // Works on a copy, so a refused attempt leaves m_arrRequests as built and the next try starts
    // from the same proposed names.
    std::vector<ClipRequest> arrChosen = m_arrRequests;
    std::string strWhy;
    std::set<std::string> names;
    for (ClipRequest& request : arrChosen) {
        request.way = way;
        request.captions = captions;
        if (m_bFolder) {
            // The name still comes from the originally proposed file name; only the folder is
            // taken from the field.
            const std::string strName = CCameraClips::NameFor(
                QFileInfo(QString::fromStdString(request.strOut)).fileName().toStdString(), request.strSource,
                way);
            // One trailing slash is dropped before joining, so "/clips/" gives "/clips/NAME". An
            // empty field leaves strOut empty, and that is refused below.
            request.strOut =
                strPlace.isEmpty()
                    ? std::string()
                    : (strPlace.endsWith(QLatin1Char('/')) ? strPlace.chopped(1) : strPlace).toStdString() +
                          "/" + strName;
        } else {
            request.strOut = strPlace.toStdString();
        }
        // An empty folder gets its own reason before RefusalReason is asked. strWhy is rewritten
        // for each request, and the loop stops at the first reason set.
        strWhy = m_bFolder && strPlace.isEmpty() ? std::string("no folder for the clips")
                                                 : CClipExport::RefusalReason(request);
        // The duplicate check runs only after the other checks pass; the set's insert reports an
        // output path already taken.
        if (strWhy.empty() && !names.insert(request.strOut).second)
            strWhy = request.strOut + ": two clips would bear this name";
        if (!strWhy.empty())
            break;
    }
    if (!strWhy.empty()) {
        m_pError->setText(QString::fromStdString(strWhy));
        m_pError->show();
        // The reason's lines are room the dialog takes, not room taken from
        // the ways above it.
        layout()->activate();
        // Grows the dialog to the height its layout needs at the current width; it never shrinks
        // it here.
        if (const int nHeight = layout()->totalHeightForWidth(width()); nHeight > height())
            resize(width(), nHeight);
        return;
    }
    // The checked requests, with their way, captions and final paths, replace the proposed ones
    // that Requests() returns.
    m_arrRequests = std::move(arrChosen);
    QDialog::accept();
}
