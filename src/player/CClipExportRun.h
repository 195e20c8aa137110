#pragma once

#include "clips/CClipExport.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QWidget;

// One clip being made on a thread of its own, with a progress bar and
// Cancel in the window. The thread only posts its progress and its end to
// the UI thread; Cancel, or the run going (the window closing), stops it
// and waits for it, and nothing of the clip is left.
class CClipExportRun : public QObject {
    Q_OBJECT

  public:
    CClipExportRun(ClipRequest request, QWidget* pWindow);
    ~CClipExportRun() override;

    void Cancel() { m_bStop = true; }
    bool IsRunning() const { return !m_bDone; }
    QProgressDialog* Progress() const { return m_pProgress; }

  signals:
    // bMade: the clip and its provenance are in place; strText says where,
    // or why not.
    void Finished(bool bMade, const QString& strText);

  private:
    void ShowProgress(double fShare);
    void Done(bool bMade, const CClipExport::Outcome& outcome, const QString& strError);

    ClipRequest m_request;
    std::atomic<bool> m_bStop{false};
    bool m_bDone = false; // UI thread only
    QPointer<QProgressDialog> m_pProgress;
    std::thread m_thread; // last: joined before the rest goes
};
