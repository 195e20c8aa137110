/*
 * Makes one clip on a worker thread while a window-modal progress dialog on the UI thread shows
 * how far it has got. The thread calls CClipExport::Run with the request and the shared stop flag.
 * Each progress share and the final outcome are queued back to this object, so ShowProgress and
 * Done touch the dialog only on the UI thread. Cancel in the dialog sets the stop flag, and the
 * destructor sets it as well and joins the thread before the dialog is deleted.
 */
#include "player/CClipExportRun.h"

#include <QMetaObject>
#include <QProgressDialog>

CClipExportRun::CClipExportRun(ClipRequest request, QWidget* pWindow) : m_request(std::move(request))
{
    m_pProgress = new QProgressDialog(
        QStringLiteral("Exporting the clip (%1)...").arg(QString::fromLatin1(WayName(m_request.way))),
        QStringLiteral("Cancel"), 0, 1000, pWindow);
    m_pProgress->setWindowTitle(QStringLiteral("Export Clip"));
    m_pProgress->setWindowModality(Qt::WindowModal);
    m_pProgress->setMinimumDuration(0);
    // Neither auto-close nor auto-reset, so the dialog stays as it is whatever value it reaches,
    // until Done hides it.
    m_pProgress->setAutoClose(false);
    m_pProgress->setAutoReset(false);
    m_pProgress->setValue(0);
    connect(m_pProgress, &QProgressDialog::canceled, this, &CClipExportRun::Cancel);
    m_thread = std::thread([this] {
        CClipExport::Outcome outcome;
        std::string strError;
        const bool bMade = CClipExport::Run(
            m_request, m_bStop,
            [this](double fShare) {
                QMetaObject::invokeMethod(
                    this, [this, fShare] { ShowProgress(fShare); }, Qt::QueuedConnection);
            },
            outcome, strError);
        QMetaObject::invokeMethod(
            this,
            [this, bMade, outcome, strError = QString::fromStdString(strError)] {
                Done(bMade, outcome, strError);
            },
            Qt::QueuedConnection);
    });
}

CClipExportRun::~CClipExportRun()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    delete m_pProgress.data();
}

void CClipExportRun::ShowProgress(double fShare)
{
    if (m_pProgress != nullptr && !m_bDone)
        m_pProgress->setValue(static_cast<int>(fShare * 999));
}

void CClipExportRun::Done(bool bMade, const CClipExport::Outcome& outcome, const QString& strError)
{
    m_bDone = true;
    if (m_pProgress != nullptr)
        m_pProgress->hide();
    if (bMade)
        emit Finished(true, QStringLiteral("%1\n%2\nSHA-256 %3")
                                .arg(QString::fromStdString(outcome.strClip),
                                     QString::fromStdString(outcome.strProvenance),
                                     QString::fromStdString(outcome.strClipSha256)));
    else
        emit Finished(false, m_bStop ? QStringLiteral("The export was cancelled; nothing was written.")
                                     : QStringLiteral("The clip was not made: %1").arg(strError));
}
