/*
 * Pauses what plays before the modal log dialog and resumes it after, by the transport for the
 * grid or by the engine for the single video.
 */
#include "player/AuditLogPause.h"

#include "auditdlg/CAuditLogDlg.h"
#include "playback/CPlayback.h"
#include "player/CQVVPlayerView.h"
#include "playback/CTransport.h"

void ShowAuditLogPaused(CQVVPlayerView& view, const CAuditLog* pLog,
                        const std::function<void(CAuditLogDlg&)>& prepare)
{
    CPlayback& playback = view.Playback();
    CTransport& transport = view.Transport();
    if (&transport != &playback) {
        const bool bWasPlaying = transport.Shown().bPlaying;
        if (bWasPlaying)
            transport.Pause();
        CAuditLogDlg::ShowModal(pLog, &view, prepare);
        // The view may hold another transport by now; only the same one plays again.
        if (bWasPlaying && &view.Transport() == &transport)
            transport.Play();
        return;
    }
    const bool bWasPlaying = playback.EngineState() == PlayerState::Playing;
    if (bWasPlaying)
        playback.SetPaused(true);
    if (CAuditLogDlg::ShowModal(pLog, &view, prepare) && bWasPlaying)
        playback.SetPaused(false);
}
