#pragma once

// Where the player keeps its settings per user, and the names of what it
// keeps there: one place for every key, so that a key read is the key
// written.
namespace SettingsKeys {

// The settings file: "<config>/<organisation>/<application>.conf".
inline constexpr const char* kOrganisation = "Quorvin Video Player";
inline constexpr const char* kApplication = "QVVPlayer";

// The look of the main window (kept as found; the dark look is always used).
inline constexpr const char* kApplicationLook = "ApplicationLook";
// Whether the navigation bar animates a change of page (1, the default, or 0).
inline constexpr const char* kOutlookAnimation = "OutlookAnimation";
// Window layouts of earlier runs; every run starts with the default one.
inline constexpr const char* kWorkspaceGroup = "Workspace";
// Whole-frame shifts of cameras shown side by side: "<group>/<event>/<camera>"
// holds the number of frames, each name percent-encoded.
inline constexpr const char* kCameraOffsetsGroup = "CameraOffsets";
// The cameras the reviewer chose to show side by side of an event with more
// than the grid holds: "<group>/<event>" holds their names, the event's name
// percent-encoded.
inline constexpr const char* kCamerasShownGroup = "CamerasShown";

// The picture type ("jpg", "png" or "tiff") a snapshot was last saved as;
// the next Save As proposes it.
inline constexpr const char* kSnapshotSaveType = "SnapshotSaveType";

// What a snapshot of a zoomed or adjusted view keeps: "shown" (the picture
// as shown) or "original" (the original frame, the default).
inline constexpr const char* kSnapshotKeeps = "SnapshotOfChangedView";

// The reviewer's name, which markers and printed reviews carry: asked once
// per user (the account's full name offered), changed when printing.
inline constexpr const char* kReviewerName = "ReviewerName";

} // namespace SettingsKeys
