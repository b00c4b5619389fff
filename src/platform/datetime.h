#pragma once
// TDateTime: days since 30 December 1899 as a double; the fraction is the time of day.
// Negative values (before 1899-12-30) keep the day in the integer part and the time as a
// positive fraction of its absolute value, as the ERP's stored dates do.
#include <cstdint>
#include <functional>

namespace qv {

using TDateTime = double;

struct DateParts {
    int year = 0, month = 0, day = 0;
};
struct TimeParts {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

constexpr double kMsPerDay = 86400000.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for an invalid month
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

// Raise ERangeError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& out);

DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);  // rounded to the nearest millisecond

// 1 = Sunday ... 7 = Saturday, as the platform's DayOfWeek.
int DayOfWeek(TDateTime value);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime IncMonth(TDateTime value, int months);

// Conversion to and from Unix time (seconds since 1970-01-01, in the same zone as value).
TDateTime UnixToDateTime(double unix_seconds);
double DateTimeToUnix(TDateTime value);

// The local wall-clock time of this machine. Tests install a clock of their own.
using Clock = std::function<TDateTime()>;
TDateTime SystemNow();
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Replaces the clock read by Now/Date/Time (empty restores the system clock). For tests.
void SetClockForTesting(Clock clock);

// Offset of local time from UTC in minutes (east positive) at the given local moment.
int LocalUtcOffsetMinutes(TDateTime local);

}  // namespace qv
