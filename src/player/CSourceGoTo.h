#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class CControlOutLook;
class CPlayListTreeCtrl;
class CQVVPlayerView;
struct CPlayItem;

// Goes to the source of an output: a frame of a recording is shown paused,
// exactly, once the recording plays (it is played when another, or none, is
// on screen) and its frames are numbered; a file without a frame is
// selected on the Videos page.
class CSourceGoTo : public QObject {
    Q_OBJECT

  public:
    struct Windows {
        CQVVPlayerView* pView = nullptr;
        CPlayListTreeCtrl* pTree = nullptr;
        CControlOutLook* pPages = nullptr; // the Shortcuts bar's pages, "Videos" first
    };
    // play: loads a video into the view (through the switchboard).
    CSourceGoTo(Windows windows, std::function<void(const CPlayItem&)> play, QObject* pParent = nullptr);

    // nFrame: 0 is the first; -1 selects the file alone.
    void GoTo(const QString& strFile, int nFrame);

  private:
    void TryPending();

    struct Pending {
        std::string strPath;
        int nFrame = 0;
    };
    Windows m_windows;
    std::function<void(const CPlayItem&)> m_play;
    std::optional<Pending> m_pending;
};
