#pragma once

#include <QString>

// The project's own pictures, each by its name. Strips hold square pictures
// side by side; button pictures come in pairs, normal and under the pointer.
enum class Picture {
    // The application shell, the main window, the list of videos.
    ProgramIcon,
    FileButton,    // 45 x 45
    PanelStrip,    // 16 x 16: 0 about, 7 the View panel
    FileStrip,     // 16 x 16: 0 open, 15 exit
    PageStrip,     // 24 x 24: 1 Markers, 2 Videos, 3 Snapshots
    CaptionInfo,   // 20 x 20
    PlayListStrip, // 16 x 16: opened folder, closed folder, video
    PlayListBackground,
    Splash, // 524 x 223, pure red cut out
    // The player view's buttons, 24 x 24.
    Pause,
    PauseHover,
    Stop,
    StopHover,
    Play,
    PlayHover,
    Reverse,
    ReverseHover,
    Step,
    StepHover,
    CaptionsOn,
    CaptionsOff,
    SoundOn,
    SoundOnHover,
    SoundOff,
    SoundOffHover,
    Balance,
    BalanceHover,
    Snapshot,
    SnapshotHover,
    Preview,   // the snapshot's preview, and the left pane's button
    IdlePanel, // 390 x 86
    FullScreen,
    Mark,
    MarkHover,
    // The snapshot viewer's buttons, 20 x 20.
    SnapshotDelete,
    SnapshotSave,
    SnapshotPrint,
    SnapshotNotes,
    // The audit log's grid icons, and its Expand All button closed and open.
    AuditImport,
    AuditRecover,
    AuditExport,
    AuditArchive,
    AuditRestore,
    AuditDelete,
    AuditView,
    AuditModify,
    AuditExpandOff,
    AuditExpandOn,
};

// The picture's resource path: ":/pictures/<name>.png".
QString PicturePath(Picture picture);
