#pragma once

class CThumbnailListCtrl;
class QEvent;
class QWidget;

// The main window's handling of the snapshot worker's two messages:
// WM_SNAPSHOT_READY gives the record to the thumbnail list, which shows it;
// WM_SNAPSHOT_FAILED shows "Unable to create snapshot for:\n<path>" (title
// "Error!", warning icon) over pMessageParent, and the record goes with its
// file, should the engine still write one. A failure that comes while that
// box is shown adds its path to the box instead of opening another. Returns
// whether the event was one of the two.
bool HandleSnapshotMessage(QEvent* pEvent, CThumbnailListCtrl& list, QWidget* pMessageParent);
