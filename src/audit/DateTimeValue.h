#pragma once

#include <ctime>

// A local calendar date and time to the whole second, with a status. Built
// from calendar fields, it is valid only for a real date and time in the
// years 100 to 9999. Comparisons follow the audit view's rules: only valid
// values are ordered, and values are equal when both are null or both are
// valid and less than half a second apart (which, for whole seconds, is the
// same second).
class DateTimeValue {
  public:
    enum class Status { valid, invalid, null };

    // 30 December 1899 00:00:00, valid.
    DateTimeValue() = default;
    DateTimeValue(int year, int month, int day, int hour, int minute, int second);

    static DateTimeValue Null();
    static DateTimeValue Invalid();
    // The local time of the system clock, to the second.
    static DateTimeValue GetCurrentTime();
    // The local calendar time of a calendar time, by the C library's
    // time-zone rules; invalid when the C library cannot convert it.
    static DateTimeValue FromLocalTime(std::time_t time);
    // The valid value GetTotalSeconds gives back; a value outside the years
    // 100 to 9999 is invalid.
    static DateTimeValue FromTotalSeconds(long long seconds);

    Status GetStatus() const { return m_status; }
    bool IsValid() const { return m_status == Status::valid; }

    // Calendar fields of a valid value; those of the default value otherwise.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // Seconds since 30 December 1899 00:00:00; for valid values, the order of
    // these numbers is the order of the values.
    long long GetTotalSeconds() const { return m_nSeconds; }

    // Moves the instant by whole 24-hour days. A value that is not valid stays
    // as it is; leaving the years 100 to 9999 makes it invalid.
    DateTimeValue AddDays(int days) const;

    bool operator<(const DateTimeValue& other) const;
    bool operator==(const DateTimeValue& other) const;

  private:
    DateTimeValue(Status status, long long seconds) : m_status(status), m_nSeconds(seconds) {}
    long long DayNumber() const;
    long long SecondOfDay() const;

    Status m_status = Status::valid;
    // Seconds since 30 December 1899 00:00:00.
    long long m_nSeconds = 0;
};
