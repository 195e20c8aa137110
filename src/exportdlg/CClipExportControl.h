#pragma once

#include "clips/ClipRequest.h"
#include "exportdlg/CClipMoments.h"
#include "playback/CShownFrame.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCameraGridView;
class CClipExportRun;
class CClipMarks;
class CMainFrame;
class CQVVPlayerView;

// A clip of the video played, from the window: I and O on the view set In
// and Out on the frame on screen, the range shows as a band on the position
// slider, and "Export Clip..." (Ctrl+E) asks the way and the place and makes
// the clip with a progress bar and Cancel. Owned by the frame; the
// switchboard connects the frame's Ctrl+E and close, the view's new videos
// and the grid's cameras to its slots. What is on screen it learns from the
// view's transport (CTransport::Shown).
//
// While the view shows the cameras side by side, In and Out are moments of
// their shared clock (the moment of the focused camera's frame on screen),
// and Ctrl+E makes one clip of each camera shown, each cut at the frames it
// shows at those moments, all in one folder with one progress bar.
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
    // The cameras side by side, whose clips Export makes while the view's
    // transport is theirs.
    void SetGrid(CCameraGridView* pGrid);
    // Other cameras are shown: their range is dropped.
    void ForgetMoments();
    // The range as a band on the position slider, on the scale the slider
    // has now (the video's length, or side by side the cameras' span).
    void ShowBand();
    // In and Out side by side.
    const CClipMoments& Moments() const { return m_moments; }
    // A range taken whole as In and Out: of the video loaded (frames from 0),
    // or side by side (shared times).
    void UseFrames(int nFirst, int nLast, int nFrameCount);
    void UseMoments(std::int64_t nFrom, std::int64_t nTo);
    // "Clip of every camera: 2015-06-12 09:30:01.000 to 09:30:05.000 (4.000
    // s)", an In or Out alone, or empty.
    QString MomentsText() const;
    // The run of the clip being made or last made, or null.
    CClipExportRun* Run() const { return m_pRun.get(); }
    // Asks for the way and the place, then makes the clip.
    void Export();
    // The frame closes: a clip being made is stopped, and nothing of it is
    // left.
    void EndRun();

  signals:
    // A clip was made or not (the message box's text).
    void ClipFinished(bool bMade, const QString& strText);

  private:
    void Mark(bool bIn);
    void MarkMoment(const CShownFrame& shown, bool bIn);
    QString MomentText(std::int64_t nShared) const;
    void ExportCameras();
    // Keeps the clip from every evidence folder; the open package, or with
    // a source the package it is read from (empty: none).
    std::string KeepFrom(ClipRequest& request, const std::string& strSource) const;
    void StartRun(std::unique_ptr<CClipExportRun> pRun);

    CMainFrame& m_frame;
    CQVVPlayerView& m_view;
    std::function<QStringList()> m_evidenceFolders;
    std::function<void(const QString&)> m_showState;
    std::function<QString(const QString&)> m_knownSha256;
    CClipMarks* m_pMarks = nullptr;
    QPointer<CCameraGridView> m_pGrid;
    CClipMoments m_moments;
    std::unique_ptr<CClipExportRun> m_pRun;
};
