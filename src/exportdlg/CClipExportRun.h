#pragma once

#include "clips/CCameraClips.h"
#include "clips/CClipExport.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QWidget;

// One clip, or the clips of the cameras side by side, being made on a
// thread of its own, with one progress bar and Cancel in the window. The
// thread only posts its progress and its end to the UI thread; Cancel, or
// the run going (the window closing), stops it and waits for it, and
// nothing of the clips is left.
class CClipExportRun : public QObject {
    Q_OBJECT

  public:
    CClipExportRun(ClipRequest request, QWidget* pWindow);
    CClipExportRun(std::vector<CCameraClips::Piece> arrPieces, QWidget* pWindow);
    // The work, on the thread: true when made, with the text saying where
    // (or why not).
    using Work = std::function<bool(const std::atomic<bool>& stop,
                                    const std::function<void(double)>& progress, std::string& strText)>;
    // Another copy made the same way (a redacted copy): its progress
    // dialog's title and label, and the words before why it was not made.
    CClipExportRun(const QString& strTitle, const QString& strLabel, const QString& strNotMade, Work work,
                   QWidget* pWindow);
    ~CClipExportRun() override;

    void Cancel() { m_bStop = true; }
    bool IsRunning() const { return !m_bDone; }
    QProgressDialog* Progress() const { return m_pProgress; }

  signals:
    // bMade: the clip and its provenance are in place; strText says where,
    // or why not.
    void Finished(bool bMade, const QString& strText);

  private:
    void Start(const QString& strLabel, QWidget* pWindow, Work work);
    void ShowProgress(double fShare);
    void Done(bool bMade, const QString& strText);

    std::atomic<bool> m_bStop{false};
    bool m_bDone = false; // UI thread only
    QString m_strNotMade = QStringLiteral("The clip was not made: ");
    QPointer<QProgressDialog> m_pProgress;
    std::thread m_thread; // last: joined before the rest goes
};
