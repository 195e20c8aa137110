#pragma once

#include <QDateTime>
#include <QString>

// A moment as every page and saved file of the program writes it: ISO 8601,
// to the second, in the time it was given in with that time's offset from
// UTC ("2015-06-12T09:05:07+02:00"). Empty for an invalid moment.
QString IsoDateTimeText(const QDateTime& moment);
