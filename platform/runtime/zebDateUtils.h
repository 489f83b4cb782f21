#pragma once
// TDateTime: days since 1899-12-30 with the time as the fraction, as on the Windows
// platform. "Now" comes from a clock that tests can set.
#include <cstdint>
#include <functional>
#include <string>

namespace zeb {

class TDateTime {
public:
    TDateTime() = default;
    explicit TDateTime(double days) : fValue(days) {}
    double Value() const { return fValue; }
    auto operator<=>(const TDateTime&) const = default;
    TDateTime operator+(double days) const { return TDateTime(fValue + days); }
    TDateTime operator-(double days) const { return TDateTime(fValue - days); }
    double operator-(const TDateTime& o) const { return fValue - o.fValue; }

private:
    double fValue = 0.0;
};

// Raise EConversionError for an invalid date or time (years 1 to 9999). A value before
// 1899-12-30 holds its time as the absolute fraction: -1.25 is 1899-12-29 06:00.
// Decoding rounds to the millisecond; a value out of the year range raises.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
int DayOfWeek(TDateTime dt);  // 1 = Sunday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
TDateTime IncDay(TDateTime dt, int days);
TDateTime IncHour(TDateTime dt, int64_t hours);
TDateTime IncMinute(TDateTime dt, int64_t minutes);
TDateTime IncSecond(TDateTime dt, int64_t seconds);
TDateTime IncMonth(TDateTime dt, int months);
int64_t MinutesBetween(TDateTime a, TDateTime b);
int64_t SecondsBetween(TDateTime a, TDateTime b);
int64_t HoursBetween(TDateTime a, TDateTime b);
int DaysBetween(TDateTime a, TDateTime b);

// Conversions to and from Unix seconds (UTC, no offset applied).
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime dt);

// The clock: local wall-clock time of the process. SetClock replaces it (tests);
// an empty function restores the system clock.
using TClock = std::function<TDateTime()>;
void SetClock(TClock clock);
TDateTime Now();
TDateTime Date();
// Offset of local time from UTC in minutes at the given moment (-180 for Brasília).
int LocalUtcOffsetMinutes(TDateTime localTime);

// FormatDateTime with the Windows runtime's picture, letters in any case: d dd, ddd dddd
// (day names), ddddd dddddd (short/long date), m mm, mmm mmmm (month names), yy yyyy,
// h hh, n nn, s ss, z zzz, t tt (short/long time), c, am/pm a/p ampm (12-hour clock);
// m or mm right after an h specifier is minutes ("dd/mm/YYYY hh:MM:ss:zzz"); quoted
// literals "..." and '...'; '/' and ':' as themselves. Names are Brazilian Portuguese.
std::string FormatDateTime(const std::string& picture, TDateTime dt);
// "dd/mm/yyyy" and "hh:nn:ss" readers; raise EConversionError naming the text. A year of
// one or two digits falls within 50 years of the clock's year; "dd/mm" is in that year.
TDateTime StrToDate(const std::string& s);          // dd/mm/yyyy
TDateTime StrToDateTime(const std::string& s);      // dd/mm/yyyy[ hh:nn[:ss[.zzz]]]
TDateTime StrToTime(const std::string& s);          // hh:nn[:ss[.zzz]]
bool TryStrToDate(const std::string& s, TDateTime& out);
bool TryStrToDateTime(const std::string& s, TDateTime& out);
// ISO forms "yyyy-mm-dd", "yyyy-mm-ddThh:nn:ss[.zzz][Z|+hh:mm|-hh:mm]": the wall-clock
// time as written; the offset, when present, goes to offsetMinutes (else unchanged).
TDateTime ISO8601ToDateTime(const std::string& s, int* offsetMinutes = nullptr);
bool TryISO8601ToDateTime(const std::string& s, TDateTime& out, int* offsetMinutes = nullptr);

}  // namespace zeb
