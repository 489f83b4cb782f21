/*
 * Pins down the date functions around TDateTime, a number of days counted from 1899-12-30 with the
 * time as its fraction. Most tests walk a table of inputs and expected results through encoding,
 * decoding, arithmetic, format pictures and the readers for local and ISO text. The clock and the
 * time zone are shared by the whole process, so the tests that replace them put them back before
 * they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <time.h>

#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebException.h"

namespace zeb {

// Restores the system clock when a test ends.
struct ClockGuard {
    // A destructor also runs when a test is left early, so a fixed clock cannot leak into later
    // tests.
    ~ClockGuard() { SetClock(nullptr); }
};

TEST(DateUtils, SerialNumbersAndRoundTrips) {
    struct Row {
        int y, m, d;
        double serial;
    };
    // Covers the zero day, its neighbours on both sides, a leap day and the two ends of the
    // supported range, years 1 and 9999.
    for (const auto& r : {Row{1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {2000, 1, 1, 36526},
                          {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}}) {
        // Exact comparison is sound here because a double holds whole numbers of this size without
        // rounding.
        EXPECT_EQ(EncodeDate(r.y, r.m, r.d).Value(), r.serial) << r.y << "-" << r.m << "-" << r.d;
        int y, m, d;
        DecodeDate(TDateTime(r.serial), y, m, d);
        // Packs the three parts into one number, 2024-02-29 as 20240229, so a single comparison
        // checks them all.
        EXPECT_EQ(y * 10000 + m * 100 + d, r.y * 10000 + r.m * 100 + r.d);
    }
    // Before 1899-12-30 the time is the absolute fraction.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Value(), -1.25);
    EXPECT_EQ(EncodeDateTime(2000, 1, 1, 18, 0, 0, 0).Value(), 36526.75);
    int y, mo, d, h, mi, s, ms;
    // The whole part -1 is 1899-12-29 and the fraction 0.25 is 06:00 on that day. Simple addition
    // would give 18:00 on the 28th.
    DecodeDateTime(TDateTime(-1.25), y, mo, d, h, mi, s, ms);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", TDateTime(-1.25)), "1899-12-29 06:00");
    EXPECT_EQ(h, 6);
    // Most milliseconds have no exact fraction of a day, so decoding must round; cutting off could
    // lose one.
    for (int msec : {0, 1, 499, 999}) {
        const TDateTime dt = EncodeDateTime(2023, 12, 31, 23, 59, 59, msec);
        DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(ms, msec);
        EXPECT_EQ(s, 59);
    }
    // The value is about a microsecond short of midnight. The date and time decoders must agree on
    // the carry: 2000-01-02 and hour 0, never the old date with hour 0.
    DecodeTime(TDateTime(36526.99999999999), h, mi, s, ms);  // rounds into the next day
    DecodeDate(TDateTime(36526.99999999999), y, mo, d);
    EXPECT_EQ(y * 10000 + mo * 100 + d + h, 20000102);
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);  // Sunday
    // This day's serial number is -6, where a plain remainder by 7 would be negative; the result
    // must still lie in 1 to 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);
    // The date is cut towards zero, giving -1; rounding down would give -2, a day too early.
    EXPECT_EQ(DateOf(TDateTime(-1.25)).Value(), -1);
    EXPECT_EQ(TimeOf(TDateTime(-1.25)).Value(), 0.25);
}

TEST(DateUtils, InvalidPartsRaise) {
    TDateTime out(7);
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
    // A failed attempt leaves the caller's variable as it was.
    EXPECT_EQ(out.Value(), 7);
    for (auto bad : {std::array{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2024, 4, 31}})
        EXPECT_THROW(EncodeDate(bad[0], bad[1], bad[2]), EConversionError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConversionError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConversionError);
    EXPECT_THROW(EncodeTime(1, 0, 0, 1000), EConversionError);
    // Far above 2958465, the last supported day.
    EXPECT_THROW(FormatDateTime("yyyy", TDateTime(1e9)), EConversionError);
    EXPECT_TRUE(IsLeapYear(2000) && !IsLeapYear(1900) && IsLeapYear(2024));
    // 29 days in 2024 and 28 in 2023.
    EXPECT_EQ(DaysInMonth(2024, 2) + DaysInMonth(2023, 2), 57);
}

TEST(DateUtils, Arithmetic) {
    const TDateTime t = EncodeDateTime(2024, 1, 31, 22, 30, 0, 0);
    // When the target month is shorter, the day falls back to its last one: 31 January plus one
    // month is 29 February 2024, and plus 13 is 28 February 2025. The time of day is kept.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", IncMonth(t, 1)), "2024-02-29 22:30");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", IncMonth(t, -2)), "2023-11-30");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", IncMonth(t, 13)), "2025-02-28");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", IncHour(t, 2)), "2024-02-01 00:30");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", IncSecond(t, -1)), "22:29:59");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", IncDay(t, 366)), "2025-01-31");
    // Across 1899-12-30, where the value's fraction runs the other way.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", IncHour(EncodeDateTime(1899, 12, 30, 1, 0, 0, 0), -2)),
              "1899-12-29 23:00");
    // One millisecond short of two hours after t, so whole units are cut and not rounded: 119
    // minutes, 1 hour, 7199 seconds. The order of the arguments does not matter.
    const TDateTime later = EncodeDateTime(2024, 2, 1, 0, 29, 59, 999);
    EXPECT_EQ(MinutesBetween(t, later), 119);
    EXPECT_EQ(MinutesBetween(later, t), 119);
    EXPECT_EQ(HoursBetween(t, later), 1);
    EXPECT_EQ(SecondsBetween(t, later), 7199);
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)), 366);
    // 25569 is the day number of 1970-01-01.
    EXPECT_EQ(UnixToDateTime(0).Value(), 25569);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 1, 1, 0, 0, 1, 0)), 1704067201);
    // A moment before 1970, one second after midnight on 1969-12-31, must survive both conversions
    // without losing a second.
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(-86399)), -86399);
}

TEST(DateUtils, FormatPictures) {
    // Day, month, minute and second have one digit and the milliseconds two, so padded and
    // unpadded pictures give different text.
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    struct Row {
        const char* picture;
        const char* text;
    };
    // The letters mm depend on what stands before them: "hh:mm dd/mm" gives 07 for the minutes and
    // then 03 for the month. Quoted parts are copied as they are, even when they contain picture
    // letters.
    const Row rows[] = {
        {"dd/mm/yyyy hh:nn:ss:zzz", "05/03/2024 14:07:09:045"},
        {"dd/mm/YYYY hh:MM:ss:zzz", "05/03/2024 14:07:09:045"},  // m after h is minutes
        {"DD/MM/YYYY HH:NN:SS", "05/03/2024 14:07:09"},
        {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T14:07:09"},
        {"yyyy-mm-dd'T'hh:nn:ss'-03:00'", "2024-03-05T14:07:09-03:00"},
        {"hh:mm dd/mm", "14:07 05/03"},
        {"d/m/yy h:n:s.z", "5/3/24 14:7:9.45"},
        {"yy", "24"},
        {"mmm mmmm", "mar março"},
        {"ddd dddd", "ter terça-feira"},
        {"ddddd", "05/03/2024"},
        {"dddddd", "terça-feira, 5 de março de 2024"},
        {"t | tt", "14:07 | 14:07:09"},
        {"c", "05/03/2024 14:07:09"},
        {"h:nn am/pm|hh A/P|ampm", "2:07 pm|02 P|PM"},
        {"\"dd\" 'mm' x", "dd mm x"},
        {"ação", "ação"},
        {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(FormatDateTime(r.picture, t), r.text) << r.picture;
    // At midnight the picture c leaves the time out.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "05/03/2024");
    // Hour 0 is written as 12 on the twelve-hour clock.
    EXPECT_EQ(FormatDateTime("hh am/pm", EncodeDateTime(2024, 3, 5, 0, 0, 0, 0)), "12 am");
}

TEST(DateUtils, Readers) {
    ClockGuard guard;
    // Fixes the current year, because a date written without one, such as 05/03, is read as 2024.
    SetClock([] { return EncodeDateTime(2024, 6, 15, 10, 0, 0, 0); });
    EXPECT_EQ(StrToDate(" 05/03/2024 ").Value(), EncodeDate(2024, 3, 5).Value());
    EXPECT_EQ(StrToDate("5/3/24").Value(), EncodeDate(2024, 3, 5).Value());
    // The century depends on the two digits: 24 became 2024 above, while 80 becomes 1980.
    EXPECT_EQ(StrToDate("5/3/80").Value(), EncodeDate(1980, 3, 5).Value());
    EXPECT_EQ(StrToDate("05/03").Value(), EncodeDate(2024, 3, 5).Value());
    EXPECT_EQ(StrToDateTime("05/03/2024 14:07:09").Value(), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0).Value());
    EXPECT_EQ(StrToDateTime("05/03/2024").Value(), EncodeDate(2024, 3, 5).Value());
    EXPECT_EQ(StrToTime("14:07").Value(), EncodeTime(14, 7, 0, 0).Value());
    // The digits after the point count milliseconds, so .5 is 5 ms and not half a second.
    EXPECT_EQ(StrToTime("14:07:09.5").Value(), EncodeTime(14, 7, 9, 5).Value());
    struct Bad {
        // A pointer to the reader lets one loop test three functions of the same signature.
        TDateTime (*read)(const std::string&);
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        {StrToDate, "31/02/2024", "'31/02/2024' is not a valid date"},
        {StrToDate, "2024-03-05", "'2024-03-05' is not a valid date"},
        {StrToDate, "", "'' is not a valid date"},
        {StrToDateTime, "05/03/2024 25:00", "'05/03/2024 25:00' is not a valid date and time"},
        {StrToTime, "14h07", "'14h07' is not a valid time"},
    };
    for (const auto& b : bad) {
        // Written out instead of using EXPECT_THROW because the message is compared too; input
        // that is accepted reaches ADD_FAILURE.
        try {
            b.read(b.text);
            ADD_FAILURE() << "accepted " << b.text;
        } catch (const EConversionError& e) {
            EXPECT_EQ(e.Message(), b.message);
        }
    }
    TDateTime untouched(3);
    EXPECT_FALSE(TryStrToDate("x", untouched));
    EXPECT_EQ(untouched.Value(), 3);
}

// The time is returned as written, not moved to UTC or local time, and the offset comes back
// separately in minutes.
TEST(DateUtils, IsoKeepsTheWallClock) {
    struct Row {
        const char* text;
        const char* wallClock;
        int offset;  // 999: none written
    };
    // Offsets are signed minutes, so +05:30 is 5 * 60 + 30 = 330. Digits beyond the millisecond
    // are cut: .1234 becomes 123 ms.
    const Row rows[] = {
        {"2024-03-05T14:07:09-03:00", "2024-03-05 14:07:09.000", -180},
        {"2024-03-05T14:07:09+05:30", "2024-03-05 14:07:09.000", 330},
        {"2024-03-05T14:07:09Z", "2024-03-05 14:07:09.000", 0},
        {"2024-03-05T14:07:09.1234-0200", "2024-03-05 14:07:09.123", -120},
        {"2024-03-05T14:07", "2024-03-05 14:07:00.000", 999},
        {"2024-03-05", "2024-03-05 00:00:00.000", 999},
    };
    for (const auto& r : rows) {
        // Preset to 999, so a text without an offset must leave the variable untouched to pass.
        int offset = 999;
        const TDateTime dt = ISO8601ToDateTime(r.text, &offset);
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt), r.wallClock) << r.text;
        EXPECT_EQ(offset, r.offset) << r.text;
    }
    // Covers missing digits, a day outside its month, a space in place of the T, incomplete
    // offsets, hour 24, trailing characters and empty text.
    for (const char* bad : {"2024-3-5", "2024-02-30", "2024-03-05 14:07", "2024-03-05T14:07:09-3", "2024-03-05T1:07",
                            "2024-03-05T14:07:09-03:", "2024-03-05T24:00:00", "2024-03-05T14:07:09x", ""}) {
        EXPECT_THROW(ISO8601ToDateTime(bad), EConversionError) << bad;
    }
    try {
        ISO8601ToDateTime("05/03/2024");
    } catch (const EConversionError& e) {
        EXPECT_NE(e.Message().find("'05/03/2024'"), std::string::npos);
    }
}

TEST(DateUtils, SettableClockAndLocalOffset) {
    ClockGuard guard;
    const TDateTime fixed = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    SetClock([fixed] { return fixed; });
    EXPECT_EQ(Now().Value(), fixed.Value());
    EXPECT_EQ(Date().Value(), EncodeDate(2024, 3, 5).Value());
    SetClock(nullptr);
    const time_t before = time(nullptr);
    // Now is local time, so the offset is subtracted to reach UTC: at -180 minutes this adds 10800
    // seconds.
    const int64_t now = DateTimeToUnix(Now()) - LocalUtcOffsetMinutes(Now()) * 60;
    EXPECT_LE(std::llabs(now - before), 2);  // the system clock is back, in local time

    // The offset comes from the C library's time zone, not from a fixed -03:00.
    const char* saved = getenv("TZ");
    // Copied at once, because setenv may invalidate the text that getenv returned.
    const std::string previous = saved ? saved : "";
    // The rule puts the zone three hours behind UTC, with summer time from the third Sunday of
    // October to the third Sunday of February. July therefore gives -180 and January -120.
    setenv("TZ", "BRT3BRST,M10.3.0/0,M2.3.0/0", 1);  // a rule zone needs no time-zone data
    // Makes the C library read TZ again; needed after each change to the variable.
    tzset();
    EXPECT_EQ(LocalUtcOffsetMinutes(EncodeDateTime(2024, 7, 1, 12, 0, 0, 0)), -180);
    EXPECT_EQ(LocalUtcOffsetMinutes(EncodeDateTime(2018, 1, 15, 12, 0, 0, 0)), -120);  // summer time
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(LocalUtcOffsetMinutes(EncodeDateTime(2024, 7, 1, 12, 0, 0, 0)), 0);
    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        // A variable that was unset must be removed again, since an empty TZ is not the same as
        // none.
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace zeb
