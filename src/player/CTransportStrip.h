#pragma once

#include "engine/EngineTypes.h"

#include <QString>

#include <functional>
#include <optional>

class CElidedLabel;
class CTransport;
class CPictureButton;
class CPositionSlider;
class QMenu;
class QPushButton;
class QSlider;
class QWidget;

// The transport's controls on the white strip below the video: the
// buttons, the trackbars, the microphone labels and the rate button with its
// menu, made as children of the view, their keys, the transport they drive, the rules
// that enable them in each state and their places on the strip.
class CTransportStrip {
  public:
    // The controls that a state enables, in the order of EnabledIn's sets.
    enum class Control { Play, Pause, Stop, Step, Reverse, Snapshot, Captions, Mute, Rate, Count };
    // The states whose enable rules apply.
    enum class State { Idle, Playing, Paused, Stopping, Ended };
    // What a state does to a control: enables it, disables it, or leaves it.
    enum class Enable { On, Off, Keep };
    static Enable EnabledIn(State state, Control control);

    // Height of the strip, and of the bar that stays at the bottom of the
    // screen in full screen.
    static constexpr int kHeight = 120;
    static constexpr int kFullScreenBar = 9;

    explicit CTransportStrip(QWidget& view);

    // The controls, each by its name.
    CPictureButton& PlayButton() const { return *m_btnPlay; }
    CPictureButton& PauseButton() const { return *m_btnPause; }
    CPictureButton& StopButton() const { return *m_btnStop; }
    CPictureButton& StepButton() const { return *m_btnStep; }
    CPictureButton& ReverseButton() const { return *m_btnReverse; }
    CPictureButton& SnapshotButton() const { return *m_btnSnapshot; }
    CPictureButton& MarkButton() const { return *m_btnMark; }
    CPictureButton& CaptionsBox() const { return *m_chkCaptions; }
    // Ticked means sound on.
    CPictureButton& MuteBox() const { return *m_chkMute; }
    CPictureButton& FullScreenButton() const { return *m_btnFullScreen; }
    CPictureButton& LeftPaneButton() const { return *m_btnLeftPane; }
    // The balance button and trackbar are never shown.
    CPictureButton& BalanceButton() const { return *m_btnBalance; }
    QSlider& BalanceSlider() const { return *m_sliderBalance; }
    CPositionSlider& Position() const { return *m_sliderPosition; }
    QSlider& VolumeSlider() const { return *m_sliderVolume; }
    QSlider& AudioSourceSlider() const { return *m_sliderAudio; }
    CElidedLabel& LeftMicLabel() const { return *m_lblLeft; }
    CElidedLabel& RightMicLabel() const { return *m_lblRight; }
    QPushButton& RateButton() const { return *m_btnRate; }
    // Opens the panel that adjusts the picture (Ctrl+J).
    QPushButton& AdjustButton() const { return *m_btnAdjust; }

    // The transport's buttons (play, stop, pause, step, reverse, snapshot)
    // and trackbars (position, volume, audio source) drive whichever
    // transport active() gives when they are used.
    void DriveTransport(std::function<CTransport&()> active);

    void ApplyState(State state);
    // The cameras side by side: playing or still; snapshots are taken either
    // way, captions are the single video's.
    void ShowGrid(bool bPlaying);

    // The audio source trackbar's place for a source (left, both, right).
    void ShowAudioSource(AudioSource source);
    static AudioSource AudioSourceAt(int nPosition);

    // The rate button's text for a rate.
    void ShowRate(float fRate);
    // The rate one step up (1) or down (-1) from fRate.
    static float StepRate(float fRate, int nDirection);
    // Drops the rate menu down with fRate ticked: the rate chosen, or 1 when
    // it closes without a choice.
    float ChooseRate(float fRate);

    // The microphone names, as plain text.
    void SetMicrophones(const QString& strLeft, const QString& strRight);

    // Places the controls for a view of W x H; in full screen without the
    // controls brought back, every one of them is hidden.
    void LayOut(int W, int H, bool bFullScreen, bool bControlsShown);

  private:
    QWidget& m_view;
    CPictureButton* m_btnPlay = nullptr;
    CPictureButton* m_btnStop = nullptr;
    CPictureButton* m_btnPause = nullptr;
    CPictureButton* m_btnStep = nullptr;
    CPictureButton* m_btnReverse = nullptr;
    CPictureButton* m_chkCaptions = nullptr;
    CPictureButton* m_chkMute = nullptr;
    CPictureButton* m_btnSnapshot = nullptr;
    // Marks the frame on screen; enabled where the snapshot button is.
    CPictureButton* m_btnMark = nullptr;
    CPictureButton* m_btnFullScreen = nullptr;
    CPictureButton* m_btnLeftPane = nullptr;
    CPictureButton* m_btnBalance = nullptr;
    QPushButton* m_btnRate = nullptr;
    QPushButton* m_btnAdjust = nullptr;
    QMenu* m_menuRate = nullptr;
    CPositionSlider* m_sliderPosition = nullptr;
    QSlider* m_sliderVolume = nullptr;
    QSlider* m_sliderBalance = nullptr;
    QSlider* m_sliderAudio = nullptr;
    CElidedLabel* m_lblLeft = nullptr;
    CElidedLabel* m_lblRight = nullptr;
};
