/*
 * Maps each Picture value to a PNG in the program's Qt resources. FileName gives the file's base
 * name and PicturePath wraps it in the resource path. Each pointer-over partner adds "-hover" to
 * its normal picture's name, and PlayListStrip drops the inner hyphen ("playlist-strip").
 */
#include "gui/Pictures.h"

namespace {

// Every picture has its file: a picture added to the list without one is a
// warning where the switch misses it.
const char* FileName(Picture picture)
{
    // There is no default case, so a missing enumerator can still be reported. Because every case
    // returns, control goes past the switch only for a value outside the enumerators.
    switch (picture) {
    case Picture::ProgramIcon:
        return "program-icon";
    case Picture::FileButton:
        return "file-button";
    case Picture::PanelStrip:
        return "panel-strip";
    case Picture::FileStrip:
        return "file-strip";
    case Picture::PageStrip:
        return "page-strip";
    case Picture::CaptionInfo:
        return "caption-info";
    case Picture::PlayListStrip:
        return "playlist-strip";
    case Picture::PlayListBackground:
        return "playlist-background";
    case Picture::Splash:
        return "splash";
    case Picture::Pause:
        return "pause";
    case Picture::PauseHover:
        return "pause-hover";
    case Picture::Stop:
        return "stop";
    case Picture::StopHover:
        return "stop-hover";
    case Picture::Play:
        return "play";
    case Picture::PlayHover:
        return "play-hover";
    case Picture::Reverse:
        return "reverse";
    case Picture::ReverseHover:
        return "reverse-hover";
    case Picture::Step:
        return "step";
    case Picture::StepHover:
        return "step-hover";
    case Picture::CaptionsOn:
        return "captions-on";
    case Picture::CaptionsOff:
        return "captions-off";
    case Picture::SoundOn:
        return "sound-on";
    case Picture::SoundOnHover:
        return "sound-on-hover";
    case Picture::SoundOff:
        return "sound-off";
    case Picture::SoundOffHover:
        return "sound-off-hover";
    case Picture::Balance:
        return "balance";
    case Picture::BalanceHover:
        return "balance-hover";
    case Picture::Snapshot:
        return "snapshot";
    case Picture::SnapshotHover:
        return "snapshot-hover";
    case Picture::Preview:
        return "preview";
    case Picture::IdlePanel:
        return "idle-panel";
    case Picture::FullScreen:
        return "full-screen";
    case Picture::Mark:
        return "mark";
    case Picture::MarkHover:
        return "mark-hover";
    case Picture::SnapshotDelete:
        return "snapshot-delete";
    case Picture::SnapshotSave:
        return "snapshot-save";
    case Picture::SnapshotPrint:
        return "snapshot-print";
    case Picture::SnapshotNotes:
        return "snapshot-notes";
    case Picture::AuditImport:
        return "audit-import";
    case Picture::AuditRecover:
        return "audit-recover";
    case Picture::AuditExport:
        return "audit-export";
    case Picture::AuditArchive:
        return "audit-archive";
    case Picture::AuditRestore:
        return "audit-restore";
    case Picture::AuditDelete:
        return "audit-delete";
    case Picture::AuditView:
        return "audit-view";
    case Picture::AuditModify:
        return "audit-modify";
    case Picture::AuditExpandOff:
        return "audit-expand-off";
    case Picture::AuditExpandOn:
        return "audit-expand-on";
    }
    // Reached only by an integer cast into the enum outside its values. The empty name then gives
    // the path ":/pictures/.png".
    return "";
}

} // namespace

QString PicturePath(Picture picture)
{
    // The names are ASCII literals, so QLatin1String hands them to arg unconverted. For example,
    // Picture::PlayListStrip gives ":/pictures/playlist-strip.png".
    return QStringLiteral(":/pictures/%1.png").arg(QLatin1String(FileName(picture)));
}
