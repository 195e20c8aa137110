/*
 * Builds the texts shown for a snapshot from its request fields: the state pane's line, the
 * thumbnail caption and the frame wording. The clock time is cut down to the time alone, without
 * the clock's source.
 */
#include "snapshots/CSnapshotRequest.h"

#include <QStringList>

QString CSnapshotRequest::StateText(int nNumber) const
{
    QString strText = QStringLiteral("Snapshot %1: ").arg(nNumber);
    strText += bAllCameras ? QStringLiteral("all cameras") : QStringLiteral("frame ") + FrameText();
    // The clock time without its source, which the record keeps.
    if (const QString strClock = ClockTimeOnly(); !strClock.isEmpty())
        strText += QStringLiteral(", ") + strClock;
    return strText;
}

QString CSnapshotRequest::ClockTimeOnly() const
{
    // Only a clock time that starts with a digit is a real time, so "no clock time (REASON)" gives
    // empty. When there is no " (", indexOf returns -1 and left(-1) keeps the whole string:
    // "2015-06-11 15:45:02.484 (camera clock, ...)" becomes "2015-06-11 15:45:02.484".
    if (strClockTime.isEmpty() || !strClockTime.front().isDigit())
        return {};
    return strClockTime.left(strClockTime.indexOf(QLatin1String(" (")));
}

QString CSnapshotRequest::CaptionText() const
{
    QStringList arrParts;
    if (!strCamera.isEmpty())
        arrParts << strCamera;
    if (bAllCameras)
        arrParts << QStringLiteral("all cameras");
    else if (bFrameNoted)
        arrParts << QStringLiteral("frame ") + FrameText();
    // The time of day: the date is in the tooltip.
    const QString strClock = ClockTimeOnly();
    if (!strClock.isEmpty())
        arrParts << strClock.mid(strClock.indexOf(QLatin1Char(' ')) + 1);
    return arrParts.join(QStringLiteral("  "));
}

QString CSnapshotRequest::FrameText(int nFrame, int nFrameCount)
{
    // A frame of -1 reads "not available" whatever the count says.
    if (nFrame < 0)
        return QStringLiteral("not available");
    if (nFrameCount <= 0)
        return QString::number(nFrame);
    return QStringLiteral("%1 of %2").arg(nFrame).arg(nFrameCount);
}
