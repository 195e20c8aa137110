#include "exportdlg/CClipExportControl.h"

#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "clips/CCameraClips.h"
#include "clips/CCopyContainer.h"
#include "clips/ClipProvenance.h"
#include "common/OutputPlace.h"
#include "common/ProgramVersion.h"
#include "exportdlg/CClipExportRun.h"
#include "exportdlg/CClipMarks.h"
#include "exportdlg/CExportClipDlg.h"
#include "frames/CFrameIndex.h"
#include "playback/CPlayerCommands.h"
#include "playback/CTransport.h"
#include "player/CMainFrame.h"
#include "player/CPositionSlider.h"
#include "player/CQVVPlayerView.h"
#include "player/CTransportStrip.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

CClipExportControl::CClipExportControl(CMainFrame& frame, CQVVPlayerView& view,
                                       std::function<QStringList()> evidenceFolders,
                                       std::function<void(const QString&)> showState,
                                       std::function<QString(const QString&)> knownSha256)
    : QObject(&frame), m_frame(frame), m_view(view), m_evidenceFolders(std::move(evidenceFolders)),
      m_showState(std::move(showState)), m_knownSha256(std::move(knownSha256)), m_pMarks(new CClipMarks(this))
{
    // I and O are the view's commands, as S and the steps are.
    view.Commands().Bind(CPlayerCommands::Command::ClipIn, [this] { Mark(true); });
    view.Commands().Bind(CPlayerCommands::Command::ClipOut, [this] { Mark(false); });
    connect(m_pMarks, &CClipMarks::RangeChanged, this, &CClipExportControl::ShowBand);
}

CClipExportControl::~CClipExportControl() = default;

void CClipExportControl::SetGrid(CCameraGridView* pGrid)
{
    m_pGrid = pGrid;
}

void CClipExportControl::EndRun()
{
    m_pRun.reset();
}

void CClipExportControl::ForgetMoments()
{
    m_moments.Clear();
    ShowBand();
}

void CClipExportControl::Mark(bool bIn)
{
    const CShownFrame shown = m_view.Transport().Shown();
    // Side by side, In and Out are moments of the shared clock.
    if (shown.bShared && !shown.strPath.empty()) {
        MarkMoment(shown, bIn);
        return;
    }
    if (!shown.HasFrame()) {
        m_showState(QStringLiteral("In and Out need the video's frame numbers, which are not known (yet)"));
        return;
    }
    if (bIn)
        m_pMarks->SetIn(shown.nFrame, shown.nFrameCount);
    else
        m_pMarks->SetOut(shown.nFrame, shown.nFrameCount);
    m_showState(m_pMarks->Text());
}

void CClipExportControl::MarkMoment(const CShownFrame& shown, bool bIn)
{
    // Standing on an exact frame, the moment of the focused camera's frame
    // (as its label gives it); playing, the clock's moment.
    if (bIn)
        m_moments.SetIn(shown.nMomentMs);
    else
        m_moments.SetOut(shown.nMomentMs);
    ShowBand();
    m_showState(MomentsText());
}

void CClipExportControl::UseFrames(int nFirst, int nLast, int nFrameCount)
{
    m_pMarks->SetRange(nFirst, nLast, nFrameCount);
    m_showState(m_pMarks->Text());
}

void CClipExportControl::UseMoments(std::int64_t nFrom, std::int64_t nTo)
{
    m_moments.SetRange(nFrom, nTo);
    ShowBand();
    m_showState(MomentsText());
}

QString CClipExportControl::MomentText(std::int64_t nShared) const
{
    const CShownFrame shown = m_view.Transport().Shown();
    if (shown.bTimeOfDay)
        return CCameraGridView::ClockTimeText(nShared);
    const std::int64_t nMs = nShared - shown.nBeginMs;
    return QString::fromStdString(MediaTimeText(std::max<std::int64_t>(0, nMs))) +
           QStringLiteral(" from the cameras' common start");
}

QString CClipExportControl::MomentsText() const
{
    const std::optional<std::int64_t>& nIn = m_moments.In();
    const std::optional<std::int64_t>& nOut = m_moments.Out();
    if (m_moments.IsComplete())
        return QStringLiteral("Clip of every camera: %1 to %2 (%3 s)")
            .arg(MomentText(*nIn), MomentText(*nOut))
            .arg(static_cast<double>(*nOut - *nIn) / 1000.0, 0, 'f', 3);
    if (nIn)
        return QStringLiteral("Clip of every camera: In at %1, no Out yet (O)").arg(MomentText(*nIn));
    if (nOut)
        return QStringLiteral("Clip of every camera: Out at %1, no In yet (I)").arg(MomentText(*nOut));
    return {};
}

void CClipExportControl::ShowBand()
{
    CPositionSlider* pSlider = &m_view.Strip().Position();
    const CFrameIndex* pIndex = m_view.Playback().Frames().Index();
    const auto show = [pSlider](std::optional<CPositionSlider::Mark> band) {
        const std::optional<CPositionSlider::Mark>& now = pSlider->Band();
        if (band.has_value() == now.has_value() &&
            (!band || (band->fFrom == now->fFrom && band->fTo == now->fTo && band->strTip == now->strTip)))
            return;
        if (band)
            pSlider->SetBand(*band);
        else
            pSlider->ClearBand();
    };
    if (const CShownFrame shown = m_view.Transport().Shown(); shown.bShared) {
        // On the slider's scale side by side: the span of the cameras.
        const std::int64_t nBegin = shown.nBeginMs;
        const double fSpan = static_cast<double>(shown.nEndMs - nBegin);
        if (m_moments.IsEmpty() || fSpan <= 0) {
            show(std::nullopt);
            return;
        }
        const std::int64_t nFrom = m_moments.In().value_or(*m_moments.Out());
        const std::int64_t nTo = m_moments.Out().value_or(nFrom);
        show(CPositionSlider::Mark{static_cast<double>(nFrom - nBegin) / fSpan,
                                   static_cast<double>(nTo - nBegin) / fSpan, MomentsText()});
        return;
    }
    const int nIn = m_pMarks->In();
    const int nOut = m_pMarks->Out();
    if (pIndex == nullptr || pIndex->Count() != m_pMarks->FrameCount() || (nIn < 0 && nOut < 0) ||
        pIndex->DurationMs() <= 0) {
        show(std::nullopt);
        return;
    }
    // On the slider's scale, the video's length: from the first frame's
    // time to the end of the last one's.
    const int nFrom = nIn >= 0 ? nIn : nOut;
    const int nTo = nOut >= 0 ? nOut : nIn;
    const double fLength = static_cast<double>(pIndex->DurationMs());
    const double fEnd = nTo + 1 < pIndex->Count() ? static_cast<double>(pIndex->MediaMs(nTo + 1)) : fLength;
    show(CPositionSlider::Mark{static_cast<double>(pIndex->MediaMs(nFrom)) / fLength, fEnd / fLength,
                               m_pMarks->Text()});
}

std::string CClipExportControl::KeepFrom(ClipRequest& request, const std::string& strSource) const
{
    // Every folder kept from outputs is kept from the clip as well; the
    // first is the open package (empty when none), and the package a
    // recording is read from when it lies in it (a file opened on its own
    // has none).
    const QStringList arrFolders = m_evidenceFolders();
    for (const QString& strFolder : arrFolders)
        if (!strFolder.isEmpty())
            request.arrKeptFolders.push_back(strFolder.toStdString());
    const std::string strPackage = arrFolders.isEmpty() ? std::string() : arrFolders.front().toStdString();
    if (strSource.empty())
        return strPackage;
    return !strPackage.empty() && IsInsideFolder(strSource, strPackage) ? strPackage : std::string();
}

void CClipExportControl::Export()
{
    if (m_pRun && m_pRun->IsRunning())
        return;
    if (m_pGrid != nullptr && m_view.Transport().Shown().bShared) {
        ExportCameras();
        return;
    }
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
    request.strPackageDir = KeepFrom(request, strSource);
    request.nFirst = m_pMarks->In();
    request.nLast = m_pMarks->Out();
    const QFileInfo source(QString::fromStdString(strSource));
    request.strCamera = source.dir().dirName().toStdString();
    request.strProgram = std::string("QVV Player ") + kProgramVersion;
    if (m_knownSha256)
        request.strSourceSha256 = m_knownSha256(QString::fromStdString(strSource)).toStdString();
    // Proposed in the documents folder (or the home folder), never beside
    // the recording.
    QString strFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        strFolder = QDir::homePath();
    // The exact copy keeps the recording's container (or goes into
    // Matroska), the copy with captions is an MP4 file; the name says which.
    const QString strExtension =
        request.way == ClipRequest::Way::Captions
            ? QStringLiteral("mp4")
            : QString::fromStdString(CCopyContainer::ForName(strSource).arrExtensions.front().substr(1));
    // The way is in the name, and a name already taken is not proposed: a
    // captioned clip made after the exact copy of the same frames does not
    // offer to replace it.
    const QString strStem = QStringLiteral("%1_frames_%2-%3_%4")
                                .arg(source.completeBaseName())
                                .arg(request.nFirst + 1)
                                .arg(request.nLast + 1)
                                .arg(request.way == ClipRequest::Way::Captions ? QStringLiteral("captioned")
                                                                               : QStringLiteral("exact"));
    QString strOut = QDir(strFolder).filePath(strStem + QLatin1Char('.') + strExtension);
    for (int nCopy = 2; QFileInfo::exists(strOut) && nCopy < 1000; ++nCopy)
        strOut =
            QDir(strFolder).filePath(QStringLiteral("%1_%2.%3").arg(strStem).arg(nCopy).arg(strExtension));
    request.strOut = strOut.toStdString();

    CExportClipDlg dialog(std::move(request), m_pMarks->Text(), &m_frame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    StartRun(std::make_unique<CClipExportRun>(dialog.Request(), &m_frame));
}

void CClipExportControl::StartRun(std::unique_ptr<CClipExportRun> pRun)
{
    m_pRun = std::move(pRun);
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

void CClipExportControl::ExportCameras()
{
    const CCameraGridView& grid = *m_pGrid;
    if (!m_moments.IsComplete()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Export Clip"),
                        QStringLiteral("Set the clip's In and Out first: show its first moment and press I, "
                                       "then its last moment and press O."),
                        QMessageBox::Ok, &m_frame);
        box.exec();
        return;
    }
    const std::int64_t nFrom = *m_moments.In();
    const std::int64_t nTo = *m_moments.Out();
    // Each camera shown, at its start and with the reviewer's shift.
    std::vector<CCameraClips::Camera> arrCameras;
    QStringList arrSkippedNames;
    for (int i = 0; i < grid.CameraCount(); ++i) {
        const auto nCamera = static_cast<std::size_t>(i);
        const CCameraGridView::Camera& present =
            grid.PresentCameras().at(static_cast<std::size_t>(grid.ShownCameras().at(nCamera)));
        // One that cannot play (its file gone or unreadable) would fail the
        // whole set: it is left out, and the dialog says so.
        if (grid.Tile(i)->IsFailed()) {
            arrSkippedNames << present.strName + QStringLiteral(" (cannot be played)");
            continue;
        }
        CCameraClips::Camera camera;
        camera.strName = present.strName.toStdString();
        camera.arrFiles = present.arrFiles;
        if (camera.arrFiles.empty())
            camera.arrFiles.push_back({present.strPath, 0, 0});
        camera.nStartShared = grid.Clock().SharedTimeOf(nCamera, 0);
        camera.nOffsetFrames = grid.Clock().At(nCamera).nOffsetFrames;
        arrCameras.push_back(std::move(camera));
    }
    ClipRequest common;
    const std::string strPackage = KeepFrom(common, {});
    common.strProgram = std::string("QVV Player ") + kProgramVersion;
    const bool bClock = grid.Clock().IsClockKnown();
    const QString strSource = bClock ? QStringLiteral(" (cameras' clocks)")
                                     : QStringLiteral(" (a camera's start is not known: aligned on start)");
    ClipRequest::SideBySide together;
    together.strEvent = grid.EventName().toStdString();
    together.strFrom = (MomentText(nFrom) + strSource).toStdString();
    together.strTo = (MomentText(nTo) + strSource).toStdString();
    common.sideBySide = together;
    // Named after the range: its clock times, or its times from the start.
    const auto namePart = [&](std::int64_t nShared) {
        if (bClock)
            return CCameraGridView::ClockTimeText(nShared).mid(11).remove(QLatin1Char(':'));
        return QString::fromStdString(
                   MediaTimeText(std::max<std::int64_t>(0, nShared - grid.Clock().Begin())))
            .remove(QLatin1Char(':'));
    };
    const QString strSuffix = namePart(nFrom) + QLatin1Char('-') + namePart(nTo);
    QString strFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        strFolder = QDir::homePath();
    std::vector<std::string> arrSkipped;
    std::vector<CCameraClips::Piece> arrPieces = CCameraClips::Plan(
        arrCameras, nFrom, nTo, common, strFolder.toStdString(), strSuffix.toStdString(), arrSkipped);
    if (arrPieces.empty()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Export Clip"),
                        QStringLiteral("No camera records between In and Out."), QMessageBox::Ok, &m_frame);
        box.exec();
        return;
    }
    std::vector<ClipRequest> arrRequests;
    for (CCameraClips::Piece& piece : arrPieces) {
        ClipRequest& request = piece.request;
        // The package each recording is read from, as for one clip.
        if (!strPackage.empty() && IsInsideFolder(request.strSource, strPackage))
            request.strPackageDir = strPackage;
        if (m_knownSha256)
            request.strSourceSha256 = m_knownSha256(QString::fromStdString(request.strSource)).toStdString();
        arrRequests.push_back(request);
    }
    for (const std::string& strName : arrSkipped)
        arrSkippedNames << QString::fromStdString(strName) + QStringLiteral(" (not recording in the range)");
    CExportClipDlg dialog(std::move(arrRequests), MomentsText(), arrSkippedNames, &m_frame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (std::size_t i = 0; i < arrPieces.size(); ++i)
        arrPieces[i].request = dialog.Requests().at(i);
    StartRun(std::make_unique<CClipExportRun>(std::move(arrPieces), &m_frame));
}
