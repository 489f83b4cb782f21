/*
 * Converts between TDateTime day numbers, calendar parts, Unix seconds and text. ToStamp splits a
 * value into day and milliseconds and FromStamp joins them, so encoding and decoding treat days
 * before 1899-12-30 alike. Fixed-length shifts and differences use linear milliseconds, while
 * IncMonth works on calendar parts. DateFormatter writes pictures; the readers pass along one
 * index that advances as characters are consumed. The clock is shared behind a mutex and also
 * supplies missing years and the century of short ones. Failed Try functions leave their result
 * untouched, and their throwing partners raise EConversionError.
 */
#include "platform/runtime/zebDateUtils.h"

#include <time.h>

#include <cctype>
#include <cstring>
#include <cmath>
#include <mutex>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
constexpr int64_t kUnixEpochDays = 25569;  // 1970-01-01
constexpr int64_t kMinDay = -693593;       // 0001-01-01
constexpr int64_t kMaxDay = 2958465;       // 9999-12-31

// Days from 1899-12-30 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end of the year. January
    // and February therefore belong to the year before: 1970-01-01 is handled as part of 1969.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March. Five months from March take 153 days, which the division spreads over
    // the months: January is month 10, so (153 * 10 + 2) / 5 gives the 306 days before it.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era is 4 and doe 135080, so 4 * 146097 + 135080 - 719468 is 0 and the result
    // is 25569.
    return era * 146097 + doe - 719468 + kUnixEpochDays;
}

// The exact inverse of DaysFromCivil, with the same March-based years and 400-year eras of 146097
// days.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days - kUnixEpochDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. Day 1460 is the leap day that ends the
    // fourth year: 1460 - 1 = 1459 gives year 3, where a plain division would already give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so their calendar year is one higher.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// A TDateTime as calendar day and milliseconds of that day. As on the Windows platform,
// the time of a value before 1899-12-30 is the absolute fraction: -1.25 is 1899-12-29 06:00.
struct Stamp {
    int64_t day;
    int64_t msec;
};

Stamp ToStamp(TDateTime dt) {
    const double v = dt.Value();
    // Not-a-number and infinity must be stopped here, because converting them to an integer below
    // has no defined result.
    if (!std::isfinite(v) || v < kMinDay - 1 || v > kMaxDay + 1)
        throw EConversionError("Invalid date value " + FloatToStr(v));
    // For -1.25 the day is -1 and the fraction 0.25 gives 21600000 ms, which is 06:00. Values
    // between -1 and 0 fall on day 0, so -0.25 reads the same as 0.25.
    Stamp s{static_cast<int64_t>(std::trunc(v)), std::llround(std::fabs(v - std::trunc(v)) * kMSecsPerDay)};
    if (s.msec >= kMSecsPerDay) {
        s.msec = 0;
        s.day += v < 0 ? -1 : 1;
    }
    return s;
}

TDateTime FromStamp(int64_t day, int64_t msec) {
    const double time = static_cast<double>(msec) / kMSecsPerDay;
    // Before day 0 the time is subtracted, so that its absolute value is the fraction: day -1 at
    // 06:00 becomes -1.25.
    return TDateTime(day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time);
}

// Milliseconds on one straight line, for arithmetic across the 1899-12-30 seam.
int64_t ToLinear(TDateTime dt) {
    const Stamp s = ToStamp(dt);
    // Here time always runs forward: -1.25 becomes -86400000 + 21600000 = -64800000, later than
    // midnight of that day.
    return s.day * kMSecsPerDay + s.msec;
}

// C++ division cuts toward zero, so an inexact quotient of operands with different signs is
// lowered by one: -1 by 86400000 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

TDateTime FromLinear(int64_t linear) {
    const int64_t day = FloorDiv(linear, kMSecsPerDay);
    // The floored day leaves a remainder from 0 up to one day less a millisecond, as FromStamp
    // needs: -64800000 is day -1 plus 21600000 ms.
    return FromStamp(day, linear - day * kMSecsPerDay);
}

bool ValidTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           msec >= 0 && msec < 1000;
}

int64_t TimeMSecs(int hour, int minute, int second, int msec) {
    return ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
}

// Guards gClock, which SetClock may replace while other threads read it.
std::mutex gClockLock;
TClock gClock;

TDateTime SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A leap second may be reported as 60, which EncodeDateTime would refuse, so it is held at 59.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000));
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 has no days, and the check also protects the table lookup.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    out = TDateTime(static_cast<double>(DaysFromCivil(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt))
        throw EConversionError(Format("Invalid argument to date encode: %d-%d-%d", {year, month, day}));
    return dt;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    if (!ValidTime(hour, minute, second, msec))
        throw EConversionError(Format("Invalid argument to time encode: %d:%d:%d.%d", {hour, minute, second, msec}));
    return FromStamp(0, TimeMSecs(hour, minute, second, msec));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    // Day and time are checked separately and joined by FromStamp. Adding the two values would be
    // wrong before 1899-12-30: 1899-12-29 06:00 is -1.25, not -0.75.
    const TDateTime date = EncodeDate(year, month, day);
    EncodeTime(hour, minute, second, msec);  // validates
    return FromStamp(static_cast<int64_t>(date.Value()), TimeMSecs(hour, minute, second, msec));
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    CivilFromDays(ToStamp(dt).day, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
    int64_t ms = ToStamp(dt).msec;
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    second = static_cast<int>(ms % 60);
    ms /= 60;
    minute = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, msec);
}

// Goes through the stamp so that a negative value keeps its calendar day: -1.25 gives -1 here and
// 0.25 from TimeOf.
TDateTime DateOf(TDateTime dt) { return FromStamp(ToStamp(dt).day, 0); }
TDateTime TimeOf(TDateTime dt) { return FromStamp(0, ToStamp(dt).msec); }

int DayOfWeek(TDateTime dt) {
    // The result runs from 1 for Sunday to 7 for Saturday. Adding 13 keeps the sum positive for
    // negative days: day -1 gives (-1 + 13) % 7 + 1 = 6, a Friday.
    return static_cast<int>(((ToStamp(dt).day % 7) + 13) % 7) + 1;  // day 0 was a Saturday
}

// The shifts work on linear milliseconds, as plain addition fails before day 0: half a day after
// -1.25 is -1.75, which is 18:00 of the same day.
TDateTime IncDay(TDateTime dt, int days) { return FromLinear(ToLinear(dt) + days * kMSecsPerDay); }
TDateTime IncHour(TDateTime dt, int64_t hours) { return FromLinear(ToLinear(dt) + hours * 3600000); }
TDateTime IncMinute(TDateTime dt, int64_t minutes) { return FromLinear(ToLinear(dt) + minutes * 60000); }
TDateTime IncSecond(TDateTime dt, int64_t seconds) { return FromLinear(ToLinear(dt) + seconds * 1000); }

TDateTime IncMonth(TDateTime dt, int months) {
    int year, month, day;
    DecodeDate(dt, year, month, day);
    // Months are counted on one line from zero. For 31/01/2023 plus one month the total is 2023 *
    // 12 + 0 + 1 = 24277, which splits into year 2023 and month 2.
    const int64_t total = year * 12LL + (month - 1) + months;
    year = static_cast<int>(FloorDiv(total, 12));
    month = static_cast<int>(total - year * 12LL) + 1;
    // The day is held at the length of the new month, so 31/01/2023 becomes 28/02/2023. Going back
    // one month then gives 28/01, not the starting day.
    day = std::min(day, DaysInMonth(year, month));
    // EncodeDate throws when the shift leaves the years 1 to 9999. The time of day is carried over
    // unchanged.
    return FromStamp(static_cast<int64_t>(EncodeDate(year, month, day).Value()), ToStamp(dt).msec);
}

// Whole units between two moments, never negative, as the Windows runtime counts them.
int64_t MinutesBetween(TDateTime a, TDateTime b) { return std::llabs(ToLinear(a) - ToLinear(b)) / 60000; }
// Unfinished units are dropped: 1999 ms apart counts as one second.
int64_t SecondsBetween(TDateTime a, TDateTime b) { return std::llabs(ToLinear(a) - ToLinear(b)) / 1000; }
int64_t HoursBetween(TDateTime a, TDateTime b) { return std::llabs(ToLinear(a) - ToLinear(b)) / 3600000; }
int DaysBetween(TDateTime a, TDateTime b) {
    return static_cast<int>(std::llabs(ToLinear(a) - ToLinear(b)) / kMSecsPerDay);
}

// Neither this nor DateTimeToUnix applies a time zone; the value is taken as it stands.
TDateTime UnixToDateTime(int64_t seconds) {
    return FromLinear((seconds + kUnixEpochDays * 86400) * 1000);
}

// Rounds down, so half a second before 1970 gives -1 and not 0.
int64_t DateTimeToUnix(TDateTime dt) { return FloorDiv(ToLinear(dt), 1000) - kUnixEpochDays * 86400; }

void SetClock(TClock clock) {
    std::lock_guard<std::mutex> lock(gClockLock);
    gClock = std::move(clock);
}

TDateTime Now() {
    TClock clock;
    {
        std::lock_guard<std::mutex> lock(gClockLock);
        // The clock is copied and then called outside the lock; a clock that itself called Now or
        // SetClock would otherwise block on the mutex it already holds.
        clock = gClock;
    }
    // With no clock set, the system's local time is used.
    return clock ? clock() : SystemNow();
}

TDateTime Date() { return DateOf(Now()); }

int LocalUtcOffsetMinutes(TDateTime localTime) {
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(localTime, year, month, day, hour, minute, second, msec);
    tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value leaves it to mktime to find out from the zone's rules whether daylight
    // saving time applies at that moment.
    local.tm_isdst = -1;
    const time_t t = mktime(&local);
    tm back{};
    // The offset is read from the time converted back to local form. When either conversion fails
    // the answer is 0.
    if (t == static_cast<time_t>(-1) || !localtime_r(&t, &back)) return 0;
    return static_cast<int>(back.tm_gmtoff / 60);
}

// ---- pictures ----

namespace {

// Names of the Brazilian Portuguese calendar, the one the system's documents use.
const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira",   "sábado"};
const char* const kShortDatePicture = "dd/mm/yyyy";
const char* const kLongDatePicture = "dddd, d 'de' mmmm 'de' yyyy";
const char* const kShortTimePicture = "hh:nn";
const char* const kLongTimePicture = "hh:nn:ss";

std::string Number(int v, int digits) {
    std::string text = std::to_string(v);
    // Pads with leading zeros but does not cut, so a number with more digits than asked for stays
    // whole.
    if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }  // ASCII only

// The word must be given in capitals, since just the text's side is raised before comparing.
bool MatchesAt(const std::string& s, size_t i, const char* word) {
    for (size_t k = 0; word[k]; ++k)
        if (i + k >= s.size() || Upper(s[i + k]) != word[k]) return false;
    return true;
}

// The picture uses a 12-hour clock when it holds an am/pm marker outside quotes.
bool HasAmPm(const std::string& picture) {
    // Holds the quote character now open. The other kind of quote inside it is plain text, and an
    // unclosed quote hides the rest of the picture.
    char quote = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (MatchesAt(picture, i, "AM/PM") || MatchesAt(picture, i, "A/P") ||
                   MatchesAt(picture, i, "AMPM")) {
            return true;
        }
    }
    return false;
}

// Decodes the moment once and then writes any picture from those parts, including the standard
// pictures that some specifiers stand for.
class DateFormatter {
public:
    DateFormatter(TDateTime dt) : fDateTime(dt) {
        DecodeDateTime(dt, fYear, fMonth, fDay, fHour, fMinute, fSecond, fMSec);
    }

    std::string Run(const std::string& picture, int depth = 0) {
        std::string out;
        // Settled before the loop, because the am/pm marker may come after the hours it affects.
        const bool twelveHour = HasAmPm(picture);
        char last = 0;  // the previous letter specifier: "m" after "h" means minutes
        for (size_t i = 0; i < picture.size();) {
            const char c = picture[i];
            const char token = Upper(c);
            if (c == '"' || c == '\'') {
                const size_t close = picture.find(c, i + 1);
                // An unclosed quote takes the rest of the picture; i then passes the end and the
                // loop stops.
                const size_t end = close == std::string::npos ? picture.size() : close;
                out.append(picture, i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            if (token == 'A' && AmPm(picture, i, out)) {
                // Ends the effect of an earlier hour, so an "m" after the marker is a month again.
                last = 'A';
                continue;
            }
            // The zero test is needed because strchr also finds the terminator, which would turn a
            // zero character into a specifier.
            if (token == 0 || !std::strchr("YMDHNSZTC", token)) {  // '/' and ':' are themselves
                out += c;
                ++i;
                continue;
            }
            size_t count = 1;
            while (i + count < picture.size() && Upper(picture[i + count]) == token) ++count;
            i += count;
            // In "dd/mm/yyyy hh:mm" the first mm follows the year's or day's letters and is the
            // month; the second follows hh and is the minutes. Separators and quoted text leave
            // last alone, so the colon does not break the link.
            const char spec = token == 'M' && last == 'H' ? 'N' : token;
            last = spec;
            out += Specifier(spec, static_cast<int>(count), twelveHour, depth);
        }
        return out;
    }

private:
    std::string Specifier(char spec, int count, bool twelveHour, int depth) {
        switch (spec) {
            // One or two letters give the last two digits of the year; three or more give at least
            // four.
            case 'Y': return count <= 2 ? Number(fYear % 100, 2) : Number(fYear, 4);
            case 'M':
                if (count >= 4) return kLongMonths[fMonth - 1];
                return count == 3 ? kShortMonths[fMonth - 1] : Number(fMonth, count);
            case 'D':
                switch (count) {
                    case 1:
                    case 2: return Number(fDay, count);
                    case 3: return kShortDays[DayOfWeek(fDateTime) - 1];
                    case 4: return kLongDays[DayOfWeek(fDateTime) - 1];
                    case 5: return Nested(kShortDatePicture, depth);
                    default: return Nested(kLongDatePicture, depth);
                }
            case 'H': {
                int hour = fHour;
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                return Number(hour, count >= 2 ? 2 : 1);
            }
            case 'N': return Number(fMinute, count >= 2 ? 2 : 1);
            case 'S': return Number(fSecond, count >= 2 ? 2 : 1);
            case 'Z': return Number(fMSec, count >= 3 ? 3 : 1);
            case 'T': return Nested(count >= 2 ? kLongTimePicture : kShortTimePicture, depth);
            default: {  // 'C': the short date, then the long time when there is one
                std::string text = Nested(kShortDatePicture, depth);
                if (fHour || fMinute || fSecond || fMSec) text += " " + Nested(kLongTimePicture, depth);
                return text;
            }
        }
    }

    std::string Nested(const char* picture, int depth) {
        // One level of nesting is allowed; a deeper one gives an empty text, so pictures cannot
        // call each other without end.
        return depth > 0 ? std::string() : Run(picture, depth + 1);
    }

    // "am/pm" and "a/p" in the letter case written; "ampm" as "AM"/"PM".
    bool AmPm(const std::string& picture, size_t& i, std::string& out) const {
        const bool pm = fHour >= 12;
        if (MatchesAt(picture, i, "AM/PM")) {
            // Copying from the picture keeps its letter case: "am/pm" at 15:00 gives "pm".
            out += pm ? picture.substr(i + 3, 2) : picture.substr(i, 2);
            i += 5;
        } else if (MatchesAt(picture, i, "A/P")) {
            out += pm ? picture[i + 2] : picture[i];
            i += 3;
        } else if (MatchesAt(picture, i, "AMPM")) {
            out += pm ? "PM" : "AM";
            i += 4;
        } else {
            // Neither i nor out has changed here, so Run writes a lone "a" as an ordinary
            // character.
            return false;
        }
        return true;
    }

    TDateTime fDateTime;
    int fYear, fMonth, fDay, fHour, fMinute, fSecond, fMSec;
};

// ---- readers ----

// Up to maxDigits decimal digits at i (at least one).
bool ReadNumber(const std::string& s, size_t& i, int maxDigits, int& out) {
    int digits = 0;
    out = 0;
    // The digit limit also keeps the sum far from overflow. Further digits stay unread and make
    // the caller's next check fail: 123/4 reads 12 and then finds 3 where the slash should be.
    while (i < s.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(s[i]))) {
        out = out * 10 + (s[i++] - '0');
        ++digits;
    }
    return digits > 0;
}

// Exactly `digits` decimal digits at i.
bool ReadFixed(const std::string& s, size_t& i, int digits, int& out) {
    const size_t start = i;
    return ReadNumber(s, i, digits, out) && i - start == static_cast<size_t>(digits);
}

bool Expect(const std::string& s, size_t& i, char c) {
    // On a mismatch i stays put, which lets callers probe for optional separators.
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
}

// Two-digit years fall within 50 years before or after the clock's year.
int ExpandYear(int year, int digits) {
    if (digits > 2) return year;
    int current, month, day;
    DecodeDate(Now(), current, month, day);
    // The window starts 50 years back. With 2024 as the current year the pivot is 1974: 74 gives
    // 1974, while 73 gives 1973, lies below the pivot and becomes 2073.
    const int pivot = current - 50;
    int full = pivot - pivot % 100 + year;
    if (full < pivot) full += 100;
    return full;
}

// d/m[/y] at i.
bool ReadDate(const std::string& s, size_t& i, TDateTime& out) {
    int day, month, year;
    if (!ReadNumber(s, i, 2, day) || !Expect(s, i, '/') || !ReadNumber(s, i, 2, month)) return false;
    if (Expect(s, i, '/')) {
        const size_t start = i;
        if (!ReadNumber(s, i, 4, year)) return false;
        // The number of digits written decides, not the value, so 0024 stays year 24 while 24 gets
        // a century.
        year = ExpandYear(year, static_cast<int>(i - start));
    } else {
        int m, d;
        // Without a year the clock's current one is used; m and d are merely needed for the call.
        DecodeDate(Now(), year, m, d);
    }
    return TryEncodeDate(year, month, day, out);
}

// h:n[:s[.z]] at i, as milliseconds of the day.
bool ReadTime(const std::string& s, size_t& i, int64_t& msecs) {
    int hour, minute, second = 0, msec = 0;
    if (!ReadNumber(s, i, 2, hour) || !Expect(s, i, ':') || !ReadNumber(s, i, 2, minute)) return false;
    if (Expect(s, i, ':')) {
        if (!ReadNumber(s, i, 2, second)) return false;
        if (Expect(s, i, '.') && !ReadNumber(s, i, 3, msec)) return false;
    }
    // The digits alone would allow 25:70, so the ranges are checked before the milliseconds are
    // computed.
    if (!ValidTime(hour, minute, second, msec)) return false;
    msecs = TimeMSecs(hour, minute, second, msec);
    return true;
}

[[noreturn]] void RaiseText(const std::string& s, const char* what) {
    throw EConversionError("'" + s + "' is not a valid " + what);
}

}  // namespace

std::string FormatDateTime(const std::string& picture, TDateTime dt) {
    return DateFormatter(dt).Run(picture);
}

bool TryStrToDate(const std::string& s, TDateTime& out) {
    const std::string t = Trim(s);
    size_t i = 0;
    TDateTime dt;
    // Anything left after the date makes the text invalid, a time of day included;
    // TryStrToDateTime accepts one.
    if (!ReadDate(t, i, dt) || i != t.size()) return false;
    out = dt;
    return true;
}

TDateTime StrToDate(const std::string& s) {
    TDateTime dt;
    if (!TryStrToDate(s, dt)) RaiseText(s, "date");
    return dt;
}

bool TryStrToDateTime(const std::string& s, TDateTime& out) {
    const std::string t = Trim(s);
    size_t i = 0;
    TDateTime date;
    if (!ReadDate(t, i, date)) return false;
    // A date without a time means midnight.
    int64_t msecs = 0;
    if (i < t.size()) {
        while (i < t.size() && t[i] == ' ') ++i;
        if (!ReadTime(t, i, msecs) || i != t.size()) return false;
    }
    out = FromStamp(static_cast<int64_t>(date.Value()), msecs);
    return true;
}

TDateTime StrToDateTime(const std::string& s) {
    TDateTime dt;
    if (!TryStrToDateTime(s, dt)) RaiseText(s, "date and time");
    return dt;
}

TDateTime StrToTime(const std::string& s) {
    const std::string t = Trim(s);
    size_t i = 0;
    int64_t msecs = 0;
    if (!ReadTime(t, i, msecs) || i != t.size()) RaiseText(s, "time");
    // A time alone sits on day 0, so the result is a fraction from 0 up to, but not including, 1.
    return FromStamp(0, msecs);
}

// Stricter than the local readers: fields have fixed widths and surrounding blanks are refused.
// The date and time are returned as written; the offset is reported separately and not applied.
bool TryISO8601ToDateTime(const std::string& s, TDateTime& out, int* offsetMinutes) {
    size_t i = 0;
    int year, month, day;
    if (!ReadFixed(s, i, 4, year) || !Expect(s, i, '-') || !ReadFixed(s, i, 2, month) ||
        !Expect(s, i, '-') || !ReadFixed(s, i, 2, day))
        return false;
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date)) return false;
    int64_t msecs = 0;
    bool hasOffset = false;
    int offset = 0;
    if (i < s.size()) {
        int hour, minute, second = 0, msec = 0;
        if (!Expect(s, i, 'T') || !ReadFixed(s, i, 2, hour) || !Expect(s, i, ':') ||
            !ReadFixed(s, i, 2, minute))
            return false;
        if (Expect(s, i, ':') && !ReadFixed(s, i, 2, second)) return false;
        if (Expect(s, i, '.')) {  // any number of fraction digits; milliseconds kept
            int digits = 0;
            for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++digits)
                if (digits < 3) msec = msec * 10 + (s[i] - '0');
            if (digits == 0) return false;
            // Missing digits are filled with zeros: .5 is read as 5 and becomes 500 ms.
            for (; digits < 3; ++digits) msec *= 10;
        }
        if (!ValidTime(hour, minute, second, msec)) return false;
        msecs = TimeMSecs(hour, minute, second, msec);
        if (Expect(s, i, 'Z')) {
            hasOffset = true;
        } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {  // +hh:mm, +hhmm or +hh
            const int sign = s[i++] == '-' ? -1 : 1;
            int oh, om = 0;
            if (!ReadFixed(s, i, 2, oh) || oh > 14) return false;
            const bool colon = Expect(s, i, ':');
            // The minutes may be left out just when the text ends after the hours; a colon makes
            // them required, so "+03" passes and "+03:" fails.
            if ((colon || i < s.size()) && (!ReadFixed(s, i, 2, om) || om > 59)) return false;
            hasOffset = true;
            // The sign covers hours and minutes alike: -03:30 gives -(3 * 60 + 30) = -210.
            offset = sign * (oh * 60 + om);
        }
        if (i != s.size()) return false;
    }
    out = FromStamp(static_cast<int64_t>(date.Value()), msecs);
    // Without a zone in the text the caller's variable keeps its value, so a default can be set
    // beforehand. "Z" reports 0.
    if (hasOffset && offsetMinutes) *offsetMinutes = offset;
    return true;
}

TDateTime ISO8601ToDateTime(const std::string& s, int* offsetMinutes) {
    TDateTime dt;
    if (!TryISO8601ToDateTime(s, dt, offsetMinutes)) RaiseText(s, "ISO 8601 date");
    return dt;
}

}  // namespace zeb
