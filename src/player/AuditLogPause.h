#pragma once

#include <functional>

class CAuditLog;
class CAuditLogDlg;
class CQVVPlayerView;

// Shows the log (CAuditLogDlg::ShowModal) over the view while what plays
// stands still, and lets it go on afterwards: the cameras side by side by
// their transport (unless they were closed meanwhile), the view's video by
// its engine alone (a refused log leaves it paused).
void ShowAuditLogPaused(CQVVPlayerView& view, const CAuditLog* pLog,
                        const std::function<void(CAuditLogDlg&)>& prepare);
