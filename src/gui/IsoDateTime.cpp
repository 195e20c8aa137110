#include "gui/IsoDateTime.h"

QString IsoDateTimeText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // The offset is written out even for UTC, so no reader has to know "Z".
    const int nOffset = moment.offsetFromUtc();
    const int nMinutes = (nOffset < 0 ? -nOffset : nOffset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QString::asprintf("%c%02d:%02d", nOffset < 0 ? '-' : '+', nMinutes / 60, nMinutes % 60);
}
