#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCameraIdlePanel;
class CVideoLabel;
class CVLCClient;
class QLabel;

// One camera of the grid: its own video area with its own engine client
// (which owns its engine instance and player), the idle panel it shows when
// it is not recording at the shared time or cannot play, and its label. It
// plays what the grid tells it to, at a media time; its engine's events come
// back as posted events, as the single view's do.
class CCameraTile : public QFrame {
    Q_OBJECT

  public:
    // strName: the camera's name as the label shows it; strPath: its video.
    CCameraTile(QString strName, std::string strPath, bool bDebug, const std::atomic<bool>& bClosing,
                std::vector<std::string> arrEngineArguments, QWidget* pParent = nullptr);
    ~CCameraTile() override;

    const QString& Name() const { return m_strName; }
    const std::string& Path() const { return m_strPath; }

    // Shows the media time, playing or paused; opens the video first when
    // it is not open (or ended). A failed camera stays as it is.
    void Go(std::int64_t nMediaMs, bool bPlay);
    // Plays or pauses where it is.
    void SetPlaying(bool bPlay);
    // The next frame, paused.
    void Step();
    void SetRate(float fRate);
    // Only the focused camera is heard.
    void SetSoundOn(bool bOn);
    void SetVolume(int nVolume);
    int Volume() const;
    void SetAudioChannel(int nChannel);
    // The idle picture with "not recording at this time"; the video stays
    // open, paused, for when the shared time comes back into its recording.
    void ShowNotRecording();
    // The idle picture with the reason; the camera plays no more.
    void Fail(const QString& strReason);
    // Stops and releases its media.
    void Close();

    bool IsFailed() const { return m_bFailed; }
    bool IsRecording() const { return !m_bFailed && !m_bNotRecording && m_bOpen; }
    // Whether the engine showed media of this video (a length or a time).
    bool HasShownMedia() const { return m_bShown; }
    bool IsEnginePlaying() const;
    std::int64_t EngineTime() const;
    std::int64_t Length() const;
    // One frame in ms (from the engine's frame rate; 40 until it tells).
    double FrameMs() const;
    QString IdleText() const;

    // Writes the picture on screen to strPath as PNG: the engine's, or where
    // the engine has none to give, the pixels the screen shows; false when
    // neither could be had.
    bool SnapshotTo(const std::string& strPath);
    // The engine's picture on screen for the grid's snapshot, by way of a
    // scratch file that is removed; null when there is none.
    QImage Picture(const std::string& strScratchPath);

    void SetCaption(const QString& strText);
    QString Caption() const;
    void SetFocused(bool bFocused);

  signals:
    void Clicked(CCameraTile* pTile);
    void DoubleClicked(CCameraTile* pTile);
    // The engine told the length and frame rate, or the camera failed.
    void Changed(CCameraTile* pTile);

  protected:
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    struct EngineLink {
        CCameraTile* pTile = nullptr;
        std::atomic<std::uint64_t> nLoad{0};
        std::atomic<unsigned> nPending{0};
    };
    static constexpr unsigned kEndedBit = 1u << 6;
    static void NotifyCallback(int nCode, void* pUser);
    static void EndCallback(void* pUser);
    static void PostPending(EngineLink& link, unsigned nBit);

    void Open(std::int64_t nMediaMs, bool bPlay);
    void OnEngineEvents(unsigned nCodes);
    void ShowPicture(bool bShow);
    void LayOut();

    QString m_strName;
    std::string m_strPath;
    std::unique_ptr<CVLCClient> m_pClient;
    EngineLink m_link;
    std::uint64_t m_nLoad = 0;
    bool m_bOpen = false;
    bool m_bShown = false;
    bool m_bFailed = false;
    bool m_bNotRecording = false;
    bool m_bSoundOn = false;
    float m_fRate = 1.0f;
    // What the first "playing" of a load is to do: move to the time the
    // grid asked for, and pause when it asked for a still picture.
    std::optional<std::int64_t> m_nSeekOnPlay;
    bool m_bPauseOnPlay = false;
    CVideoLabel* m_wndVideo = nullptr;
    CCameraIdlePanel* m_wndIdle = nullptr;
    QLabel* m_lblCaption = nullptr;
};
