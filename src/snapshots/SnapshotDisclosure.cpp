/*
 * Turns a saved snapshot, or a printed snapshot page, into a disclosure request and hands it to
 * QueueDisclosure. Both public functions first let SnapshotDisclosureOf fill the fields they
 * share: the package folder, the source recording, the frame text, the clock time and the program
 * name. When that helper returns false they drop the event. Each then sets its own kind, and
 * either the saved file or the printer and its page count.
 */
#include "snapshots/SnapshotDisclosure.h"

#include "common/OutputPlace.h"
#include "common/ProgramVersion.h"
#include "review/DisclosureQueue.h"

#include <QFile>

namespace {

// The entry of a snapshot of a recording of the open package; false (and
// nothing filled) for one of a recording outside it or of no recording.
bool SnapshotDisclosureOf(const CSnapshotRequest& request, const QString& strPackageDir,
                          DisclosureRequest& disclosure)
{
    const std::string strPackage = QFile::encodeName(strPackageDir).toStdString();
    const std::string strSource = QFile::encodeName(request.strSourcePath).toStdString();
    // Both paths are compared in the file system's byte encoding, so an empty package folder or
    // source path ends the check before IsInsideFolder is asked.
    if (strPackage.empty() || strSource.empty() || !IsInsideFolder(strSource, strPackage))
        return false;
    disclosure.packageDir = strPackage;
    disclosure.sources = {strSource};
    // The frame text needs a noted frame above zero. For example, nFrame 12 with nFrameCount 300
    // gives "frame 12 of 300", and a count of 0 leaves "frame 12".
    if (request.bFrameNoted && request.nFrame > 0)
        disclosure.frames = "frame " + std::to_string(request.nFrame) +
                            (request.nFrameCount > 0 ? " of " + std::to_string(request.nFrameCount) : "");
    disclosure.times = request.strClockTime.toStdString();
    disclosure.program = std::string("qvvplayer ") + kProgramVersion;
    return true;
}

} // namespace

void QueueSnapshotDisclosure(const CSnapshotRequest& request, const QString& strSaved,
                             const QString& strPackageDir)
{
    DisclosureRequest disclosure;
    if (!SnapshotDisclosureOf(request, strPackageDir, disclosure))
        return;
    disclosure.kind = DisclosureKind::snapshot;
    disclosure.outputs = {QFile::encodeName(strSaved).toStdString()};
    QueueDisclosure(std::move(disclosure));
}

void QueueSnapshotPageDisclosure(const CSnapshotRequest& request, const QString& strFile,
                                 const QString& strPrinter, const QString& strPackageDir)
{
    DisclosureRequest disclosure;
    if (!SnapshotDisclosureOf(request, strPackageDir, disclosure))
        return;
    disclosure.kind = DisclosureKind::snapshotPage;
    // A page printed to a file records that file as the output. Otherwise the record holds the
    // printer name, or the default-printer wording when none was given, and one page.
    if (!strFile.isEmpty()) {
        disclosure.outputs = {QFile::encodeName(strFile).toStdString()};
    } else {
        disclosure.printer =
            strPrinter.isEmpty() ? std::string("the default printer") : strPrinter.toStdString();
        disclosure.pages = 1;
    }
    QueueDisclosure(std::move(disclosure));
}
