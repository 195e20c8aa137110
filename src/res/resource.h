#pragma once

// Numbers of the commands, controls, panes, strings and pictures that the
// windows and messages refer to. Commands are QActions carrying their number;
// pictures are the project's own artwork, looked up by number with
// PicturePath() (gui/Pictures.h).

// Commands that cross windows
inline constexpr int ID_VIEW_AUDIT_LOG = 220;
inline constexpr int ID_VIEW_CAPTION_BAR = 221;
inline constexpr int ID_FULL_SCREEN = 32785;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Status bar panes
inline constexpr int ID_STATUSBAR_PANE_STATE = 120;
inline constexpr int ID_STATUSBAR_PANE_TIME = 121;

// --- application shell, main frame, play list ---

// --- player view and its controls ---

// --- snapshots ---
inline constexpr int IDC_THUMBNAIL_LIST = 251;     // the "Snapshots" page
inline constexpr int IDC_SNAPSHOT_SAVE = 103;      // viewer buttons (child ids)
inline constexpr int IDC_SNAPSHOT_PRINT = 104;
inline constexpr int IDC_SNAPSHOT_PREVIEW = 105;
inline constexpr int IDC_SNAPSHOT_NOTES = 106;
inline constexpr int IDC_SNAPSHOT_DELETE = 107;
inline constexpr int IDD_SNAPSHOT_NOTES = 353;     // the "SnapShot Notes" dialog
inline constexpr int IDB_SNAPSHOT_DELETE = 356;    // 20 x 20 button pictures
inline constexpr int IDB_SNAPSHOT_SAVE = 357;
inline constexpr int IDB_SNAPSHOT_PRINT = 358;
inline constexpr int IDB_SNAPSHOT_PREVIEW = 359;
inline constexpr int IDB_SNAPSHOT_NOTES = 361;
inline constexpr int IDC_NOTES_PRINT = 1016;       // notes dialog controls
inline constexpr int IDC_NOTES_PICTURE = 1023;
inline constexpr int IDC_NOTES_SUMMARY = 1025;
inline constexpr int IDC_NOTES_DETAILS = 1026;

// --- audit log dialog ---
