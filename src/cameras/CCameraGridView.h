#pragma once

#include "cameras/CCameraGridSnapshots.h"
#include "cameras/CCameraGridTexts.h"
#include "cameras/CCameraTile.h"
#include "cameras/CGridCamera.h"
#include "cameras/CameraGridAnswer.h"
#include "library/CCameraConductor.h"
#include "playback/CTransport.h"
#include "snapshots/CSnapshotRequest.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CCameraChoiceBar;

// The cameras of one recording event side by side, in step on one shared
// clock: a grid of camera tiles (two side by side, three or four as 2 x 2,
// up to 4 x 4 for 16), one of them focused (its sound is heard, "[" and "]"
// shift it by whole frames, S takes its snapshot), any of them enlarged by a
// double click. One transport drives all of them through the slots below;
// it knows no other window: its texts, state, position and snapshots go out
// as signals.
//
// The widget draws the tiles and forwards what it is told: the shared clock
// is kept by its conductor (CCameraConductor), which it ticks; the words
// come from CCameraGridTexts and the snapshots from CCameraGridSnapshots.
class CCameraGridView : public QWidget, public CTransport {
    Q_OBJECT

  public:
    using Camera = CGridCamera;

    // The engine settings every camera's own engine is made with, as the
    // single view's. pClosing may be null (never closing); it must outlive
    // the grid.
    explicit CCameraGridView(QWidget* pParent = nullptr, std::vector<std::string> arrEngineArguments = {},
                             bool bDebug = false, const std::atomic<bool>* pClosing = nullptr);
    ~CCameraGridView() override;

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
    int FocusedCamera() const { return m_conductor.Focused(); }
    // The enlarged camera, or -1 while the grid shows them all.
    int EnlargedCamera() const;
    const CCameraClock& Clock() const { return m_conductor.Clock(); }
    std::int64_t SharedTime() const { return m_conductor.SharedTime(); }
    bool IsPlaying() const { return m_conductor.IsPlaying(); }

    // The transport, acting on every camera.
    void Play() override { m_conductor.Play(); }
    void Pause() override { m_conductor.Pause(); }
    void Stop() override;
    // One frame on or back: the shared clock moves to the neighbouring
    // frame of the focused camera, and every camera shows, paused, its exact
    // frame of that clock time.
    void StepForward() override { Step(1); }
    void StepBack() override { Step(-1); }
    // Back by a third of the time played, as the single view's "Rev".
    void Reverse() override { m_conductor.Reverse(); }
    void SetRate(float fRate) override { m_conductor.SetRate(fRate); }
    // 0 .. 1 of the span from the first to the last recorded moment.
    void SeekToFraction(double fFraction) override { m_conductor.SeekToFraction(fFraction); }
    // To a shared time, playing or paused as the grid is.
    void SeekTo(std::int64_t nShared) { m_conductor.SeekTo(nShared); }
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
    QString PausedStateText() const { return m_texts.PausedStateText(); }
    // One line for each camera, as the clipboard takes them (CCameraGridTexts).
    QStringList CopyLines() const { return m_texts.CopyLines(); }
    void CopyToClipboard() const;

    static QString CaptionText(const QString& strName, std::optional<std::int64_t> nClockMs,
                               std::int64_t nMediaMs, int nOffsetFrames)
    {
        return CCameraGridTexts::CaptionText(strName, nClockMs, nMediaMs, nOffsetFrames);
    }
    static QString ClockTimeText(std::int64_t nClockMs) { return CCameraGridTexts::ClockTimeText(nClockMs); }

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
    // Makes the tiles of these of the event's cameras, paused nowhere yet.
    void ShowChosen(const std::vector<int>& arrShown);
    // Stops and removes the tiles; the event's cameras stay.
    void RemoveTiles();
    void OnChooseCameras();
    void LayOutTiles();
    // Takes in one engine made, else asks the next tile without one for it.
    void AskNextEngine();
    void Step(int nDirection);
    // The conductor moved every camera, playing or paused.
    void OnMoved(bool bPlay);
    void RefreshCaptions();
    std::size_t IndexOf(const CCameraTile* pTile) const;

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
    // Qt child, above the tiles when the event holds more than are shown.
    CCameraChoiceBar* m_pChoiceBar = nullptr;
    // Qt children; the grid's layout places them.
    std::vector<CCameraTile*> m_arrTiles;
    CCameraTile* m_pEnlarged = nullptr;
    CCameraConductor m_conductor;
    CCameraGridTexts m_texts{m_conductor, m_arrTiles};
    CCameraGridSnapshots m_snapshots{m_conductor, m_arrTiles, m_arrCameras, m_texts};
    QTimer m_tick;
    QTimer m_opening;
};
