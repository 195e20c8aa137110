#include "player/CSourceGoTo.h"

#include "library/CPlayItem.h"
#include "playback/CPlayback.h"
#include "player/CControlOutLook.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"

#include <QFile>

CSourceGoTo::CSourceGoTo(Windows windows, std::function<void(const CPlayItem&)> play, QObject* pParent)
    : QObject(pParent), m_windows(windows), m_play(std::move(play))
{
    // Each new picture may be the first of the video waited for.
    connect(m_windows.pView, &CQVVPlayerView::FrameShown, this, &CSourceGoTo::TryPending);
}

void CSourceGoTo::GoTo(const QString& strFile, int nFrame)
{
    const std::string strPath = QFile::encodeName(strFile).toStdString();
    if (nFrame < 0) {
        // A file of the tree is selected where it can be seen.
        if (m_windows.pTree->FindVideo(strPath) != nullptr) {
            m_windows.pPages->SetActiveTab(0);
            m_windows.pTree->ShowPlaying(strPath);
        }
        return;
    }
    m_pending = Pending{strPath, nFrame};
    // Another video, or this one stopped or at its end: it is played, and
    // the frame shown once its frames are numbered.
    const CPlayback& playback = m_windows.pView->Playback();
    const PlayerState state = playback.EngineState();
    if (playback.Item().strPath != strPath || !playback.IsStarted() ||
        (state != PlayerState::Playing && state != PlayerState::Paused)) {
        m_play(CPlayItem::FromFile(strPath));
        return;
    }
    TryPending();
}

void CSourceGoTo::TryPending()
{
    if (!m_pending)
        return;
    CPlayback& playback = m_windows.pView->Playback();
    if (playback.Item().strPath != m_pending->strPath)
        return;
    // A video whose frames cannot be numbered has no frame to go to.
    if (playback.Frames().GetIndexState() == CFrameReview::IndexState::Failed) {
        m_pending.reset();
        return;
    }
    if (playback.Frames().GetIndexState() == CFrameReview::IndexState::Ready && playback.HasShownMedia() &&
        playback.GoToFrame(m_pending->nFrame))
        m_pending.reset();
}
