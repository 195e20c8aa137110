/*
 * Runs a clip export on a worker thread behind a window-modal progress dialog. Each constructor
 * wraps its job in a work function and hands it to Start, which opens the dialog and starts the
 * thread. The work gets the stop flag, a progress callback and a text to fill. Progress and the
 * end are queued back to this object's thread, where ShowProgress and Done run. Done hides the
 * dialog and emits Finished, and the destructor sets the stop flag and joins the thread before it
 * deletes the dialog.
 */
#include "exportdlg/CClipExportRun.h"

#include "clips/ClipDisclosure.h"

#include <QMetaObject>
#include <QProgressDialog>
#include <QStringList>

namespace {

// The text for a made clip has three lines: the clip's path, its provenance file's path and the
// clip's SHA-256.
QString MadeText(const CClipExport::Outcome& outcome)
{
    return QStringLiteral("%1\n%2\nSHA-256 %3")
        .arg(QString::fromStdString(outcome.strClip), QString::fromStdString(outcome.strProvenance),
             QString::fromStdString(outcome.strClipSha256));
}

} // namespace

CClipExportRun::CClipExportRun(ClipRequest request, QWidget* pWindow)
{
    const QString strLabel =
        QStringLiteral("Exporting the clip (%1)...").arg(QString::fromLatin1(WayName(request.way)));
    Start(strLabel, pWindow,
          [request = std::move(request)](const std::atomic<bool>& stop,
                                         const std::function<void(double)>& progress, std::string& strText) {
              CClipExport::Outcome outcome;
              if (!CClipExport::Run(request, stop, progress, outcome, strText))
                  return false;
              // The disclosure is queued only after the run succeeded; on failure the text the run
              // left is passed on unchanged.
              QueueClipDisclosure(request, outcome, "qvvplayer");
              strText = MadeText(outcome).toStdString();
              return true;
          });
}

CClipExportRun::CClipExportRun(std::vector<CCameraClips::Piece> arrPieces, QWidget* pWindow)
{
    // The way named is the first piece's; with no pieces the label names the exact copy.
    const QString strLabel =
        QStringLiteral("Exporting %1 of the cameras side by side (%2)...")
            .arg(arrPieces.size() == 1 ? QStringLiteral("the clip")
                                       : QStringLiteral("%1 clips").arg(arrPieces.size()))
            .arg(QString::fromLatin1(
                WayName(arrPieces.empty() ? ClipRequest::Way::ExactCopy : arrPieces.front().request.way)));
    Start(strLabel, pWindow,
          [arrPieces = std::move(arrPieces)](const std::atomic<bool>& stop,
                                             const std::function<void(double)>& progress,
                                             std::string& strText) mutable {
              std::vector<CClipExport::Outcome> arrOutcomes;
              if (!CCameraClips::Run(arrPieces, stop, progress, arrOutcomes, strText))
                  return false;
              QueueCameraClipsDisclosure(arrPieces, arrOutcomes, "qvvplayer");
              QStringList arrMade;
              for (const CClipExport::Outcome& outcome : arrOutcomes)
                  arrMade << MadeText(outcome);
              strText = arrMade.join(QStringLiteral("\n\n")).toStdString();
              return true;
          });
}

CClipExportRun::CClipExportRun(const QString& strTitle, const QString& strLabel, const QString& strNotMade,
                               Work work, QWidget* pWindow)
    : m_strNotMade(strNotMade)
{
    Start(strLabel, pWindow, std::move(work));
    // This is set after Start because Start gives every dialog the title Export Clip.
    m_pProgress->setWindowTitle(strTitle);
}

void CClipExportRun::Start(const QString& strLabel, QWidget* pWindow, Work work)
{
    // The range ends at 1000 while ShowProgress maps a share of 1 to 999, so the bar never fills.
    // Auto close and auto reset are off, so only Done hides the dialog.
    m_pProgress = new QProgressDialog(strLabel, QStringLiteral("Cancel"), 0, 1000, pWindow);
    m_pProgress->setWindowTitle(QStringLiteral("Export Clip"));
    m_pProgress->setWindowModality(Qt::WindowModal);
    m_pProgress->setMinimumDuration(0);
    m_pProgress->setAutoClose(false);
    m_pProgress->setAutoReset(false);
    m_pProgress->setValue(0);
    connect(m_pProgress, &QProgressDialog::canceled, this, &CClipExportRun::Cancel);
    // The worker captures this, so the destructor must join it before any member goes away.
    m_thread = std::thread([this, work = std::move(work)] {
        std::string strText;
        const bool bMade = work(
            m_bStop,
            [this](double fShare) {
                // This is queued with this as the context object, so the call runs on this
                // object's thread, and Qt drops it if the object is destroyed first.
                QMetaObject::invokeMethod(
                    this, [this, fShare] { ShowProgress(fShare); }, Qt::QueuedConnection);
            },
            strText);
        QMetaObject::invokeMethod(
            this, [this, bMade, strText = QString::fromStdString(strText)] { Done(bMade, strText); },
            Qt::QueuedConnection);
    });
}

CClipExportRun::~CClipExportRun()
{
    // Raising the flag first lets the work end early, so the join does not wait for a whole
    // export.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    delete m_pProgress.data();
}

void CClipExportRun::ShowProgress(double fShare)
{
    // Progress is ignored after Done, so a late event cannot touch the hidden dialog. For example,
    // a share of 0.5 gives 0.5 × 999 = 499.5, which is cut to 499.
    if (m_pProgress != nullptr && !m_bDone)
        m_pProgress->setValue(static_cast<int>(fShare * 999));
}

void CClipExportRun::Done(bool bMade, const QString& strText)
{
    m_bDone = true;
    if (m_pProgress != nullptr)
        m_pProgress->hide();
    if (bMade)
        emit Finished(true, strText);
    else
        emit Finished(false, m_bStop ? QStringLiteral("The export was cancelled; nothing was written.")
                                     : m_strNotMade + strText);
}
