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

// --- audit log dialog ---
