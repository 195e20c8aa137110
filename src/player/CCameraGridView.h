#pragma once

#include "library/CCameraClock.h"
#include "library/CCameraPace.h"
#include "library/CRecordingChain.h"
#include "player/CCameraTile.h"
#include "player/CTransport.h"
#include "player/CameraGridAnswer.h"
#include "snapshots/CSnapshotRequest.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ParentFolder;
class QLabel;

// The cameras of one recording event side by side, in step on one shared
// clock: a grid of camera tiles (two side by side, three or four as 2 x 2,
// up to 4 x 4 for 16), one of them focused (its sound is heard, "[" and "]"
// shift it by whole frames, S takes its snapshot), any of them enlarged by a
// double click. One transport drives all of them through the slots below;
// it knows no other window: its texts, state, position and snapshots go out
// as signals.
//
// The cameras start together: each is opened paused at its media time for
// the shared time, and all are let go at once when every one of them shows
// its picture; those whose recordings begin later are then opened paused at
// their first frame behind their idle panels. A timer then follows the
// shared clock: a camera whose recording begins is let go from where it
// waited, one that ends is shown as not recording, one whose file is gone
// shows its error; each playing camera keeps step by its pace (CCameraPace),
// and one far off is moved.
class CCameraGridView : public QWidget, public CTransport {
    Q_OBJECT

  public:
    struct Camera {
        Camera(QString strNameIn, std::string strPathIn,
               std::optional<std::int64_t> nStartMsIn = std::nullopt,
               std::vector<CRecordingChain::File> arrFilesIn = {})
            : strName(std::move(strNameIn)), strPath(std::move(strPathIn)), nStartMs(nStartMsIn),
              arrFiles(std::move(arrFilesIn))
        {
        }
        QString strName;
        std::string strPath;
        // The clock time of the first frame, when known.
        std::optional<std::int64_t> nStartMs;
        // The files of the recording from strPath on, played as one; empty:
        // strPath alone.
        std::vector<CRecordingChain::File> arrFiles;
        // Where the clock time of the first frame came from, or why there is
        // none ("camera clock, from the file name"); empty: not said.
        QString strClockSource;
    };

    // The engine settings every camera's own engine is made with, as the
    // single view's. pClosing may be null (never closing); it must outlive
    // the grid.
    explicit CCameraGridView(QWidget* pParent = nullptr, std::vector<std::string> arrEngineArguments = {},
                             bool bDebug = false, const std::atomic<bool>* pClosing = nullptr);
    ~CCameraGridView() override;

    // A camera folder of an event: its name and its videos, as listed.
    struct CameraFolder {
        QString strName;
        std::vector<std::string> arrVideos;
    };
    // The event's camera folders that hold videos: names only, nothing read.
    static std::vector<CameraFolder> FoldersOf(const ParentFolder& event);
    // The cameras of an event: each camera folder's first video and the
    // numbered files that follow it, named by its folder, with its
    // recording's clock start when known. It reads the containers, so a
    // window asks for it on another thread; any thread may.
    static std::vector<Camera> CamerasOf(const std::vector<CameraFolder>& arrFolders);
    static std::vector<Camera> CamerasOf(const ParentFolder& event) { return CamerasOf(FoldersOf(event)); }

    // Shows the event's cameras and plays them from the first moment any of
    // them records. strEvent names the event for the kept offsets and the
    // kept choice of cameras: of an event with more cameras than the grid
    // shows at once, those the reviewer chose (else the first ones), with a
    // bar above them to choose others.
    void ShowCameras(const QString& strEvent, std::vector<Camera> arrCameras);
    // Stops and removes every camera.
    void CloseCameras();
    // The event shown, as ShowCameras named it.
    const QString& EventName() const { return m_strEvent; }
    // The event's cameras, shown or not.
    int PresentCount() const { return static_cast<int>(m_arrPresent.size()); }
    QStringList PresentNames() const;
    const std::vector<Camera>& PresentCameras() const { return m_arrPresent; }
    // The cameras shown, as indices into the event's cameras, ascending.
    const std::vector<int>& ShownCameras() const { return m_arrShown; }
    // Shows these of the event's cameras instead (from one up to as many as
    // the grid shows; anything else is ignored), from the shared time,
    // playing or paused as the grid was, and keeps the choice for the event.
    void ChooseCameras(const std::vector<int>& arrChosen);
    bool IsShowing() const { return !m_arrTiles.empty(); }
    int CameraCount() const { return static_cast<int>(m_arrTiles.size()); }
    CCameraTile* Tile(int nCamera) const { return m_arrTiles.at(static_cast<std::size_t>(nCamera)); }
    int FocusedCamera() const { return m_nFocused; }
    // The enlarged camera, or -1 while the grid shows them all.
    int EnlargedCamera() const;
    const CCameraClock& Clock() const { return m_clock; }
    std::int64_t SharedTime() const;
    bool IsPlaying() const { return m_bPlaying; }

    // The transport, acting on every camera.
    void Play() override;
    void Pause() override;
    void Stop() override;
    // One frame on or back: the shared clock moves to the neighbouring
    // frame of the focused camera, and every camera shows, paused, its exact
    // frame of that clock time.
    void StepForward() override;
    void StepBack() override;
    // Back by a third of the time played, as the single view's "Rev".
    void Reverse() override;
    void SetRate(float fRate) override;
    // 0 .. 1 of the span from the first to the last recorded moment.
    void SeekToFraction(double fFraction) override;
    // To a shared time, playing or paused as the grid is.
    void SeekTo(std::int64_t nShared);
    // Sound: the focused camera's.
    void SetVolume(int nVolume) override;
    void SetAudioSource(AudioSource source) override;
    void SetSoundOn(bool bOn) override;
    void FocusCamera(int nCamera);
    void ToggleEnlarged(int nCamera);
    // Shifts the focused camera by whole frames, kept in the settings.
    void ShiftFocused(int nFrames);
    // S: the focused camera's picture; Shift+S: one picture of the grid.
    void SnapshotFocused();
    void SnapshotGrid();
    // The transport's snapshot: the focused camera's.
    void Snapshot() override { SnapshotFocused(); }
    // The transport's answer and its going to a frame or a moment, through
    // the focused camera (CameraGridAnswer.h); the time line is the shared
    // clock.
    CShownFrame Shown() const override { return GridShownFrame(*this); }
    std::string CopyText() const override { return GridCopyText(*this); }
    bool GoToFrame(int nFrame) override { return GridGoToFrame(*this, nFrame); }
    bool GoToTime(std::int64_t nShared) override { return GridGoToTime(*this, nShared); }

    // What the state pane says while the cameras stand still: "Paused" and
    // the focused camera's frame ("Paused - front: frame 27 of 75").
    QString PausedStateText() const;
    // One line for each camera, as the clipboard takes them: the clock time
    // (as its label gives it), the camera, its media time, its frame and
    // its file ("2015-06-12 09:30:01.040 | front | media time 00:00:01.040 |
    // frame 27 of 75 | front.mp4").
    QStringList CopyLines() const;
    void CopyToClipboard() const;

    // The label of a camera: its name, its clock time (or media time and
    // "clock unknown: aligned on start") and its shift.
    static QString CaptionText(const QString& strName, std::optional<std::int64_t> nClockMs,
                               std::int64_t nMediaMs, int nOffsetFrames);
    // A time of day as "yyyy-MM-dd hh:mm:ss.zzz" (the camera's clock, kept
    // as it was recorded).
    static QString ClockTimeText(std::int64_t nClockMs);

  signals:
    void StateTextChanged(const QString& strText);
    void TimeTextChanged(const QString& strText);
    // Playing (true) or still (false), as the transport's buttons show it.
    void PlayingChanged(bool bPlaying);
    void PositionChanged(double fFraction);
    // A camera's picture, or all of them as one, was written to the
    // request's path, with what the grid knows of it.
    void SnapshotTaken(const CSnapshotRequest& request);
    // Other cameras are shown, or none.
    void CamerasShown();

  protected:
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    void CreateShortcuts();
    // A camera's frame shown: "27 of 75", "being read", "not available" or
    // "not recording".
    QString FrameNumberText(std::size_t nCamera) const;
    // Makes the tiles of these of the event's cameras, paused nowhere yet.
    void ShowChosen(const std::vector<int>& arrShown);
    // Stops and removes the tiles; the event's cameras stay.
    void RemoveTiles();
    void OnChooseCameras();
    void LayOutTiles();
    // Moves every camera to the shared time, playing or paused; playing
    // cameras are first brought there paused and let go together. pFocused:
    // paused, the focused camera's frame by its number (the shared time is
    // then its time).
    void MoveTo(std::int64_t nShared, bool bPlay, const CCameraTile::Frame* pFocused = nullptr);
    void LetGoWhenReady();
    // Makes the cameras whose recordings begin later wait at their first
    // frame, once the cameras let go play.
    void PrepareLaterCameras();
    void SetClockFromCamera();
    void OnTick();
    // Starts a camera whose recording begins at the shared time (nMedia
    // into it): from where it waited when it was made ready, else moved.
    void Begin(std::size_t nCamera, std::int64_t nMedia);
    // Lets a waiting camera go at the moment its recording begins, when
    // that comes before the next tick.
    void BeginOnTime(std::size_t nCamera, std::int64_t nNow);
    // Each playing camera's pace on the clock, and a move for one far off.
    void KeepPace(std::int64_t nNow);
    // QVV_REPORT_SYNC: each camera's engine time against the clock, when
    // it changed.
    void ReportEngineTimes(std::int64_t nNow);
    void OnTileChanged(CCameraTile* pTile);
    void RefreshCaptions();
    QString CaptionOf(std::size_t nCamera, std::int64_t nShared) const;
    // The one place a step of the grid is made (nDirection 1 or -1).
    void Step(int nDirection);
    // The camera's next (1) or previous (-1) frame from the one it shows;
    // none without its frame index or beyond its frames.
    std::optional<CCameraTile::Frame> NeighbourFrame(std::size_t nCamera, int nDirection) const;
    void SetRunning(bool bRunning);
    void Anchor(std::int64_t nShared);
    std::size_t IndexOf(const CCameraTile* pTile) const;
    // Whether every camera that can play told its length.
    bool IsEndKnown() const;
    QString SnapshotSourceName(std::size_t nCamera) const;
    QString SnapshotClockText(std::size_t nCamera, std::int64_t nMediaMs) const;

    std::vector<std::string> m_arrEngineArguments;
    bool m_bDebug = false;
    const std::atomic<bool>& m_bClosing;
    QString m_strEvent;
    // Standing still after a move, the state pane follows the focused
    // camera's frame; it says "Ready" after a stop or the end instead.
    bool m_bStateFollowsFrame = false;
    QString m_strPausedState;
    // Every camera of the event, and which of them are shown.
    std::vector<Camera> m_arrPresent;
    std::vector<int> m_arrShown;
    // The cameras shown (one per tile).
    std::vector<Camera> m_arrCameras;
    // "16 of 100 cameras shown" and its "Choose Cameras..." (Qt children).
    QWidget* m_pChoiceBar = nullptr;
    QLabel* m_lblChoice = nullptr;
    // Qt children; the grid's layout places them.
    std::vector<CCameraTile*> m_arrTiles;
    CCameraClock m_clock;
    int m_nFocused = 0;
    CCameraTile* m_pEnlarged = nullptr;
    // The shared clock: the time it stood at when anchored, and, while it
    // runs, the wall time since then at the rate.
    std::int64_t m_nAnchor = 0;
    QElapsedTimer m_wall;
    bool m_bRunning = false;
    bool m_bPlaying = false;
    // Waiting for every camera to show its picture before all are let go.
    bool m_bStarting = false;
    // The one camera recording at the start: it plays at once, and the
    // clock starts with its engine (-1: none such, the cameras wait and are
    // let go together).
    int m_nStartAlone = -1;
    // The camera whose engine's first telling of its time sets the clock,
    // once it comes (-1: none).
    int m_nClockFromCamera = -1;
    QElapsedTimer m_startWait;
    float m_fRate = 1.0f;
    int m_nTicks = 0;
    // Counts the moves: a start timed before a move is not made after it.
    std::uint64_t m_nMoves = 0;
    // Cameras that begin later are still to be made ready.
    bool m_bPrepareLater = false;
    // One per camera (UI thread).
    std::vector<CCameraPace> m_arrPaces;
    // The engine times last reported (QVV_REPORT_SYNC).
    std::vector<std::int64_t> m_arrReportedTimes;
    QTimer m_tick;
};
