#include "snapshots/SnapshotDisclosure.h"

#include "common/OutputPlace.h"
#include "common/ProgramVersion.h"
#include "review/DisclosureQueue.h"

#include <QFile>

void QueueSnapshotDisclosure(const CSnapshotRequest& request, const QString& strSaved,
                             const QString& strPackageDir)
{
    const std::string strPackage = QFile::encodeName(strPackageDir).toStdString();
    const std::string strSource = QFile::encodeName(request.strSourcePath).toStdString();
    if (strPackage.empty() || strSource.empty() || !IsInsideFolder(strSource, strPackage))
        return;
    DisclosureRequest disclosure;
    disclosure.kind = DisclosureKind::snapshot;
    disclosure.packageDir = strPackage;
    disclosure.outputs = {QFile::encodeName(strSaved).toStdString()};
    disclosure.sources = {strSource};
    if (request.bFrameNoted && request.nFrame > 0)
        disclosure.frames = "frame " + std::to_string(request.nFrame) +
                            (request.nFrameCount > 0 ? " of " + std::to_string(request.nFrameCount) : "");
    disclosure.times = request.strClockTime.toStdString();
    disclosure.program = std::string("qvvplayer ") + kProgramVersion;
    QueueDisclosure(std::move(disclosure));
}
