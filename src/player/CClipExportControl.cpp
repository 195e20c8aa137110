#include "player/CClipExportControl.h"

#include "common/OutputPlace.h"
#include "common/ProgramVersion.h"
#include "frames/CFrameIndex.h"
#include "player/CClipExportRun.h"
#include "player/CClipMarks.h"
#include "player/CExportClipDlg.h"
#include "player/CMainFrame.h"
#include "player/CPositionSlider.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>

// Parented to the main frame, so it lives as long as that window. The folder callback is called on
// each export, the state callback on each mark and result, and the hash callback only when one was
// given.
CClipExportControl::CClipExportControl(CMainFrame& frame, CQVVPlayerView& view,
                                       std::function<QStringList()> evidenceFolders,
                                       std::function<void(const QString&)> showState,
                                       std::function<QString(const QString&)> knownSha256)
    : QObject(&frame), m_frame(frame), m_view(view), m_evidenceFolders(std::move(evidenceFolders)),
      m_showState(std::move(showState)), m_knownSha256(std::move(knownSha256)), m_pMarks(new CClipMarks(this))
{
    // I and O where the view's other keys are (S, the steps): while it or
    // one of its controls has the focus.
    for (const bool bIn : {true, false}) {
        auto* pShortcut = new QShortcut(QKeySequence(bIn ? Qt::Key_I : Qt::Key_O), &view);
        pShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pShortcut, &QShortcut::activated, this, [this, bIn] { Mark(bIn); });
    }
    connect(&view.Playback(), &CPlayback::ItemLoaded, m_pMarks, &CClipMarks::Clear);
    connect(m_pMarks, &CClipMarks::RangeChanged, this, &CClipExportControl::ShowBand);
    connect(&frame, &CMainFrame::ExportClipWanted, this, &CClipExportControl::Export);
    // Closing drops the run, whatever state it is in.
    connect(&frame, &CMainFrame::Closing, this, [this] { m_pRun.reset(); });
}

CClipExportControl::~CClipExportControl() = default;

void CClipExportControl::Mark(bool bIn)
{
    const CFrameIndex* pIndex = m_view.Playback().Frames().Index();
    const int nFrame = m_view.Playback().CurrentFrame();
    // The marks need both the current frame and the index's frame count; without them nothing is
    // set and the user is told why.
    if (pIndex == nullptr || nFrame < 0) {
        m_showState(QStringLiteral("In and Out need the video's frame numbers, which are not known (yet)"));
        return;
    }
    if (bIn)
        m_pMarks->SetIn(nFrame, pIndex->Count());
    else
        m_pMarks->SetOut(nFrame, pIndex->Count());
    m_showState(m_pMarks->Text());
}

void CClipExportControl::ShowBand()
{
    auto* pSlider = qobject_cast<CPositionSlider*>(m_view.GetDlgItem(IDC_POSITION));
    const CFrameIndex* pIndex = m_view.Playback().Frames().Index();
    if (pSlider == nullptr)
        return;
    const int nIn = m_pMarks->In();
    const int nOut = m_pMarks->Out();
    // The band is cleared when the marks were set against a different frame count, when nothing is
    // marked, or when the length is unknown.
    if (pIndex == nullptr || pIndex->Count() != m_pMarks->FrameCount() || (nIn < 0 && nOut < 0) ||
        pIndex->DurationMs() <= 0) {
        pSlider->ClearBand();
        return;
    }
    // On the slider's scale, the video's length: from the first frame's
    // time to the end of the last one's.
    const int nFrom = nIn >= 0 ? nIn : nOut;
    const int nTo = nOut >= 0 ? nOut : nIn;
    const double fLength = static_cast<double>(pIndex->DurationMs());
    const double fEnd = nTo + 1 < pIndex->Count() ? static_cast<double>(pIndex->MediaMs(nTo + 1)) : fLength;
    pSlider->SetBand(
        {static_cast<double>(pIndex->MediaMs(nFrom)) / fLength, fEnd / fLength, m_pMarks->Text()});
}

void CClipExportControl::Export()
{
    // Only one export runs at a time; while one runs, the command does nothing.
    if (m_pRun && m_pRun->IsRunning())
        return;
    const std::string strSource = m_view.GetPlayItem().strPath;
    if (strSource.empty() || !m_pMarks->IsComplete()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Export Clip"),
                        QStringLiteral("Set the clip's In and Out first: show its first frame and press I, "
                                       "then its last frame and press O."),
                        QMessageBox::Ok, &m_frame);
        box.exec();
        return;
    }
    ClipRequest request;
    request.strSource = strSource;
    // The package the video is read from, when it lies in the one open (a
    // file opened on its own has none); every folder kept from outputs is
    // kept from the clip as well.
    for (const QString& strFolder : m_evidenceFolders())
        if (!strFolder.isEmpty())
            request.arrKeptFolders.push_back(strFolder.toStdString());
    // Only the first folder can be the package, and only when the source lies inside it.
    if (!request.arrKeptFolders.empty() && IsInsideFolder(strSource, request.arrKeptFolders.front()))
        request.strPackageDir = request.arrKeptFolders.front();
    request.nFirst = m_pMarks->In();
    request.nLast = m_pMarks->Out();
    const QFileInfo source(QString::fromStdString(strSource));
    // The camera is named after the folder that holds the video.
    request.strCamera = source.dir().dirName().toStdString();
    request.strProgram = std::string("QVV Player ") + kProgramVersion;
    if (m_knownSha256)
        request.strSourceSha256 = m_knownSha256(QString::fromStdString(strSource)).toStdString();
    // Proposed in the documents folder (or the home folder), never beside
    // the recording.
    QString strFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        strFolder = QDir::homePath();
    // A .ts source keeps .ts and any other becomes mp4; the name counts frames from 1. For
    // example, cam1.ts with In 0 and Out 99 proposes cam1_frames_1-100.ts.
    const QString strExtension = source.suffix().compare(QStringLiteral("ts"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("ts")
                                     : QStringLiteral("mp4");
    request.strOut = QDir(strFolder)
                         .filePath(QStringLiteral("%1_frames_%2-%3.%4")
                                       .arg(source.completeBaseName())
                                       .arg(request.nFirst + 1)
                                       .arg(request.nLast + 1)
                                       .arg(strExtension))
                         .toStdString();

    CExportClipDlg dialog(std::move(request), m_pMarks->Text(), &m_frame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Replaces any earlier, finished run and uses the request as the dialog hands it back.
    m_pRun = std::make_unique<CClipExportRun>(dialog.Request(), &m_frame);
    // Each result goes to the status line, to ClipFinished and to a box shown as plain text, so
    // file paths are not read as markup.
    connect(m_pRun.get(), &CClipExportRun::Finished, this, [this](bool bMade, const QString& strText) {
        m_showState(bMade ? QStringLiteral("Clip exported") : QStringLiteral("Clip not exported"));
        emit ClipFinished(bMade, strText);
        QMessageBox box(
            bMade ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("Export Clip"),
            bMade ? QStringLiteral("The clip and its provenance were written:\n%1").arg(strText) : strText,
            QMessageBox::Ok, &m_frame);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}
