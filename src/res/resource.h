#pragma once

// Numbers of the commands, panes and pictures that the
// windows and messages refer to. Commands are QActions carrying their number;
// pictures are the project's own artwork, looked up by number with
// PicturePath() (gui/Pictures.h).

// Commands that cross windows
inline constexpr int ID_VIEW_AUDIT_LOG = 220;
inline constexpr int ID_VIEW_CAPTION_BAR = 221;
inline constexpr int ID_PLAY_ALL_CAMERAS = 222;
inline constexpr int ID_VIEW_FILE_NAMES = 223; // View: each video's file name beside its label
inline constexpr int ID_FULL_SCREEN = 32785;
inline constexpr int ID_COPY_FRAME_LINE = 32791; // Ctrl+Shift+C: the clock pane's line
inline constexpr int ID_KEYBOARD_SHORTCUTS = 32792; // F1: the list of keys
inline constexpr int ID_EXPORT_CLIP = 32801;        // Ctrl+E: a clip of In to Out with its provenance
inline constexpr int ID_VIEW_UNLISTED_FILES = 32811; // the package's files that the list does not show
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Status bar panes
inline constexpr int ID_STATUSBAR_PANE_STATE = 120;
inline constexpr int ID_STATUSBAR_PANE_TIME = 121;

// --- application shell, main frame, play list ---
inline constexpr int IDR_MAINFRAME = 128;          // the program's icon
inline constexpr int IDB_RIBBON_APP_BUTTON = 112;  // 45 x 45
inline constexpr int IDB_RIBBON_PANEL_SMALL = 113; // strip of 16 x 16; 0 about, 7 the View panel
inline constexpr int IDB_RIBBON_FILE_SMALL = 115;  // strip of 16 x 16; 0 open, 15 exit
inline constexpr int IDB_NAVIGATION_PAGES = 189;   // strip of 24 x 24; 1 Markers, 2 Videos, 3 Snapshots
inline constexpr int IDB_CAPTION_INFO = 230;       // 20 x 20
inline constexpr int IDB_PLAYLIST_ITEMS = 313;     // strip of 16 x 16: opened folder, closed folder, video
inline constexpr int IDB_PLAYLIST_BACKGROUND = 315;
inline constexpr int IDB_SPLASH = 325; // 524 x 223, pure red cut out

// --- player view ---
// Button pictures, 24 x 24: normal and hover, for check boxes also ticked.
inline constexpr int IDB_PAUSE = 329;
inline constexpr int IDB_STOP = 330;
inline constexpr int IDB_PLAY = 331;
inline constexpr int IDB_REVERSE = 333;
inline constexpr int IDB_STEP = 334;
inline constexpr int IDB_CAPTIONS_ON = 335;
inline constexpr int IDB_CAPTIONS_OFF = 336;
inline constexpr int IDB_SOUND_ON = 340;
inline constexpr int IDB_SOUND_OFF = 341;
inline constexpr int IDB_BALANCE = 342;
inline constexpr int IDB_BALANCE_HOVER = 343;
inline constexpr int IDB_SNAPSHOT_HOVER = 344;
inline constexpr int IDB_SNAPSHOT = 345;
inline constexpr int IDB_PLAY_HOVER = 346;
inline constexpr int IDB_REVERSE_HOVER = 347;
inline constexpr int IDB_PAUSE_HOVER = 348;
inline constexpr int IDB_STEP_HOVER = 349;
inline constexpr int IDB_STOP_HOVER = 350;
inline constexpr int IDB_SOUND_ON_HOVER = 351;
inline constexpr int IDB_SOUND_OFF_HOVER = 352;
inline constexpr int IDB_TOGGLE_LEFT_PANE = 359; // the same picture as the viewer's preview button
inline constexpr int IDB_IDLE_PANEL = 362;       // 390 x 86
inline constexpr int IDB_FULL_SCREEN = 404;
inline constexpr int IDB_MARK = 420;
inline constexpr int IDB_MARK_HOVER = 421;

// --- snapshots ---
inline constexpr int IDB_SNAPSHOT_DELETE = 356; // 20 x 20 button pictures
inline constexpr int IDB_SNAPSHOT_SAVE = 357;
inline constexpr int IDB_SNAPSHOT_PRINT = 358;
inline constexpr int IDB_SNAPSHOT_PREVIEW = 359;
inline constexpr int IDB_SNAPSHOT_NOTES = 361;

// --- audit log dialog ---
// Grid icons by action icon index 0..7 (index 4 is the deletion, 5 the restore).
inline constexpr int IDB_AUDIT_IMPORT = 386;
inline constexpr int IDB_AUDIT_RECOVER = 387;
inline constexpr int IDB_AUDIT_EXPORT = 388;
inline constexpr int IDB_AUDIT_ARCHIVE = 389;
inline constexpr int IDB_AUDIT_RESTORE = 390;
inline constexpr int IDB_AUDIT_DELETE = 391;
inline constexpr int IDB_AUDIT_VIEW = 392;
inline constexpr int IDB_AUDIT_MODIFY = 393;
// The Expand All button: groups closed (off) and open (on).
inline constexpr int IDB_AUDIT_EXPAND_OFF = 394;
inline constexpr int IDB_AUDIT_EXPAND_ON = 395;
