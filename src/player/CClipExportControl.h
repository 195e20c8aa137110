#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CClipExportRun;
class CClipMarks;
class CMainFrame;
class CQVVPlayerView;

// A clip of the video played, from the window: I and O on the view set In
// and Out on the frame on screen, the range shows as a band on the position
// slider, and "Export Clip..." (Ctrl+E) asks the way and the place and makes
// the clip with a progress bar and Cancel. Owned by the frame; the frame
// closing stops a clip being made, and nothing of it is left.
class CClipExportControl : public QObject {
    Q_OBJECT

  public:
    // evidenceFolders: the open package first (empty when none), then the
    // played video's folder; showState: a text for the status bar;
    // knownSha256: a file's SHA-256 where the package's hashing has it for
    // the file as it is now (else empty, and the clip's run reads it).
    CClipExportControl(CMainFrame& frame, CQVVPlayerView& view, std::function<QStringList()> evidenceFolders,
                       std::function<void(const QString&)> showState,
                       std::function<QString(const QString&)> knownSha256);
    ~CClipExportControl() override;

    CClipMarks& Marks() const { return *m_pMarks; }
    // The run of the clip being made or last made, or null.
    CClipExportRun* Run() const { return m_pRun.get(); }
    // Asks for the way and the place, then makes the clip.
    void Export();

  signals:
    // A clip was made or not (the message box's text).
    void ClipFinished(bool bMade, const QString& strText);

  private:
    void Mark(bool bIn);
    void ShowBand();

    CMainFrame& m_frame;
    CQVVPlayerView& m_view;
    std::function<QStringList()> m_evidenceFolders;
    std::function<void(const QString&)> m_showState;
    std::function<QString(const QString&)> m_knownSha256;
    CClipMarks* m_pMarks = nullptr;
    std::unique_ptr<CClipExportRun> m_pRun;
};
