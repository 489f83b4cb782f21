#include <gtest/gtest.h>

#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFormat.h"

namespace zeb {

// Parse raises on bad text, so a mistyped literal fails the test instead of passing as zero.
TDecimal D(const char* text) { return TDecimal::Parse(text); }

TEST(Decimal, SumsAreExact) {
    EXPECT_EQ(D("0.10") + D("0.20"), D("0.30"));
    EXPECT_EQ((D("0.10") + D("0.20")).ToString(), "0.3");
    TDecimal total;
    // In binary double a thousand additions of 0.01 would drift away from 10.
    for (int i = 0; i < 1000; ++i) total += D("0.01");
    EXPECT_EQ(total.ToString(2), "10.00");
    EXPECT_EQ((D("1") - D("0.9")).ToString(), "0.1");
    EXPECT_EQ((D("19.99") * D("3")).ToString(), "59.97");
    EXPECT_EQ((D("-1.5") * D("0.25")).ToString(), "-0.375");
    // The scale keeps the zero as written, yet equality ignores it: 2.50 has scale 2 and still
    // equals 2.5.
    EXPECT_EQ(D("2.50").Scale(), 2);
    EXPECT_EQ(D("2.50"), D("2.5"));
    EXPECT_LT(D("-0.01"), D("0"));
    EXPECT_GT(D("10"), D("9.999999"));
    EXPECT_EQ(TDecimal(7) * D("1.10"), D("7.7"));
}

TEST(Decimal, RoundsHalfAwayFromZero) {
    struct Row {
        const char* value;
        int places;
        const char* rounded;
        const char* truncated;
    };
    // A negative value that rounds to zero loses its sign, so -0.004 prints 0.00, and 999.995
    // carries through the whole number to 1000.00.
    const Row rows[] = {
        {"2.345", 2, "2.35", "2.34"},   {"-2.345", 2, "-2.35", "-2.34"},
        {"2.5", 0, "3", "2"},           {"-2.5", 0, "-3", "-2"},
        {"0.125", 2, "0.13", "0.12"},   {"-0.004", 2, "0.00", "0.00"},
        {"1.2", 4, "1.2000", "1.2000"}, {"999.995", 2, "1000.00", "999.99"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(D(r.value).Round(r.places).ToString(r.places), r.rounded) << r.value;
        EXPECT_EQ(D(r.value).Truncate(r.places).ToString(r.places), r.truncated) << r.value;
        // ToString rounds by itself when given places; it does not cut digits off.
        EXPECT_EQ(D(r.value).ToString(r.places), r.rounded) << r.value;
    }
    EXPECT_EQ(D("10").Divide(D("3"), 2).ToString(), "3.33");
    // 0.666... goes to 0.67 and keeps its sign, as in the rounding rows above.
    EXPECT_EQ(D("-2").Divide(D("3"), 2).ToString(), "-0.67");
    EXPECT_EQ(D("1").Divide(D("8"), 2).ToString(), "0.13");
    EXPECT_EQ(D("1.5").Divide(D("0.5"), 0).ToString(), "3");
    EXPECT_THROW(D("1").Divide(D("0.00"), 2), EConversionError);
}

TEST(Decimal, TextForms) {
    EXPECT_EQ(FormatDecimal("#,##0.00", D("1234.5"), BrazilianFormatSettings()), "1.234,50");
    EXPECT_EQ(TDecimal::Parse("1234,5", ',').ToString(2), "1234.50");
    EXPECT_EQ(D(" -0.10 ").ToString(), "-0.1");
    EXPECT_EQ(D("+3").ToString(), "3");
    EXPECT_EQ(D("1.5E3").ToString(), "1500");
    EXPECT_EQ(D(".5").ToString(2), "0.50");
    EXPECT_EQ(TDecimal::FromDouble(0.1).ToString(), "0.1");
    EXPECT_EQ(TDecimal::FromDouble(1e-7).ToString(), "0.0000001");
    EXPECT_DOUBLE_EQ(D("-12.75").ToDouble(), -12.75);
    EXPECT_EQ(D("-0.000").ToString(), "0");
    const std::string big = "12345678901234567890123456789.012345678";  // 38 digits
    EXPECT_EQ(D(big.c_str()).ToString(), big);
}

TEST(Decimal, BadTextAndOverflowRaise) {
    for (const char* text : {"", "abc", "1.2.3", "1,5", "--1", "1e", "12a", "."}) {
        try {
            TDecimal::Parse(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConversionError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid decimal value");
        }
    }
    TDecimal out(5);
    // With ',' as the decimal separator a point is not accepted.
    EXPECT_FALSE(TDecimal::TryParse("1.5", out, ','));
    EXPECT_EQ(out, TDecimal(5));  // untouched on failure
    const TDecimal huge = D("99999999999999999999999999999999999999");
    // The sum needs one digit more than huge has, which must raise rather than wrap around.
    EXPECT_THROW(huge + D("1"), EConversionError);
    EXPECT_THROW(huge * D("10"), EConversionError);
    EXPECT_THROW(D("1") + D("0.000000000000000000000000000000000000001"), EConversionError);
    EXPECT_THROW(D("123456789012345678901234567890123456789012"), EConversionError);
    EXPECT_LT(-huge, D("-1"));
    EXPECT_GT(huge, D("0.00000000000000000000000000000000000001"));  // aligning would overflow
}

}  // namespace zeb
