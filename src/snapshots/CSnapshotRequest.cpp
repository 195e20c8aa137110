#include "snapshots/CSnapshotRequest.h"

QString CSnapshotRequest::FrameText(int nFrame, int nFrameCount)
{
    if (nFrame < 0)
        return QStringLiteral("not available");
    if (nFrameCount <= 0)
        return QString::number(nFrame);
    return QStringLiteral("%1 of %2").arg(nFrame).arg(nFrameCount);
}
