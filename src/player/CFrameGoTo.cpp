#include "player/CFrameGoTo.h"

#include "library/CPlayItem.h"
#include "player/CPlayback.h"
#include "player/CQVVPlayerView.h"

CFrameGoTo::CFrameGoTo(CQVVPlayerView& view, std::function<void(const CPlayItem&)> play, QObject* pParent)
    : QObject(pParent), m_view(view), m_play(std::move(play))
{
    // Each new picture may be the first of the video waited for.
    connect(&view, &CQVVPlayerView::FrameShown, this, &CFrameGoTo::TryPending);
}

void CFrameGoTo::GoTo(const std::string& strPath, int nFrame)
{
    m_pending = Pending{strPath, nFrame};
    // Another video, or this one stopped or at its end: it is played, and
    // the frame shown once its frames are numbered.
    const CPlayback& playback = m_view.Playback();
    const PlayerState state = playback.EngineState();
    if (playback.Item().strPath != strPath || !playback.IsStarted() ||
        (state != PlayerState::Playing && state != PlayerState::Paused)) {
        m_play(CPlayItem::FromFile(strPath));
        return;
    }
    TryPending();
}

void CFrameGoTo::TryPending()
{
    if (!m_pending)
        return;
    CPlayback& playback = m_view.Playback();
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
