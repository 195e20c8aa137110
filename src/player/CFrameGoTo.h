#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class CQVVPlayerView;
struct CPlayItem;

// Goes to a frame of a recording: plays it when another (or none) is on
// screen, and shows the frame paused, exactly, once its frames are
// numbered. Where a disclosure's source frame is shown from.
class CFrameGoTo : public QObject {
    Q_OBJECT

  public:
    // play: loads a video into the view (through the switchboard).
    CFrameGoTo(CQVVPlayerView& view, std::function<void(const CPlayItem&)> play, QObject* pParent = nullptr);

    // nFrame: 0 is the first.
    void GoTo(const std::string& strPath, int nFrame);

  private:
    void TryPending();

    struct Pending {
        std::string strPath;
        int nFrame = 0;
    };
    CQVVPlayerView& m_view;
    std::function<void(const CPlayItem&)> m_play;
    std::optional<Pending> m_pending;
};
