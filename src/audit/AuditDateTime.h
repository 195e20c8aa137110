#pragma once

#include "audit/DateTimeValue.h"

#include <string>
#include <string_view>

// Reads the time of an audit entry: a UTC time written as
// year-month-day "T" hours:minutes:seconds, optionally with a decimal
// fraction of seconds, and one final designator character (normally "Z"),
// which is dropped whatever it is. The result is the local time by the C
// library's time-zone rules (the TZ environment variable included), with the
// fraction truncated. Throws CEntryTimeError for text that cannot be read, a
// date that does not exist or lies outside the years 1400 to 10000, an
// instant before 1970-01-01 00:00:00 UTC, one the C library cannot convert,
// or one whose local time lies after the year 9999 (which no time value
// holds).
DateTimeValue ParseEntryDateTime(std::string_view text);

// "%m/%d/%Y %H:%M" for a valid value, "" for a null one and
// "Invalid DateTime" for an invalid one.
std::string FormatDateTime(const DateTimeValue& value);
