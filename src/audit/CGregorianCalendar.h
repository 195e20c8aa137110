#pragma once

// The proleptic Gregorian calendar over the whole range the audit times need
// (years 100 to 10000), counted in days. Day numbers are consecutive
// integers, so the difference of two day numbers is the number of days
// between the two dates.
class CGregorianCalendar {
  public:
    struct Date {
        int year = 0;
        int month = 0;
        int day = 0;
    };

    static bool IsLeapYear(int year);
    // 28 to 31; 0 for a month outside 1 to 12.
    static int DaysInMonth(int year, int month);
    // True for a date that exists: month 1 to 12 and a day of that month
    // (the year itself is not limited here).
    static bool IsRealDate(int year, int month, int day);
    // The day number of an existing date with a year of 1 or more.
    static long long DayNumber(int year, int month, int day);
    static Date FromDayNumber(long long dayNumber);
};
