/*
 * Checks Format, which fills directives from a list of typed arguments, and FormatFloat and
 * FormatDecimal, which lay a number out by a picture such as #,##0.00. Expected results stand in
 * tables that ExpectCases compares row by row, while calls that must fail are wrapped in functions
 * and run inside a try block. Without explicit settings the output has a decimal point and comma
 * thousands; the Brazilian settings swap the two.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFormat.h"

namespace zeb {

// The call runs while the table is being built, so an exception from one row ends the test before
// any row is compared.
struct Case {
    std::string got;
    const char* expected;
};

void ExpectCases(const std::vector<Case>& cases) {
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "row " << i;
}

TEST(Format, DirectivesAndArgumentTypes) {
    // Argument text is inserted as it stands; a % inside it must not be read as another directive.
    const std::string dataWithDirective = "100% de %s e %d";
    // Integer precision is a minimum digit count without the sign, so %2.2d of -1 gives -01.
    // Floats round half away from zero by their decimal text: 1.005 gives 1.01 although the double
    // lies slightly below. Widths and string precision count characters, not bytes, so %.3s keeps
    // the five bytes of 'açã'. An index moves the position: after %0:s a plain %s takes argument
    // 1.
    ExpectCases({
        {Format("ID%s%s%2.2d", {"110110", "3524", 1}), "ID1101103524" "01"},
        {Format("%2.2d|%2.2d|%2.2d", {10, 100, -1}), "10|100|-01"},
        {Format("%d %u %x", {-42, 42u, 255}), "-42 42 FF"},
        {Format("%.4x|%u", {26, -1}), "001A|4294967295"},
        {Format("%d", {9223372036854775807LL}), "9223372036854775807"},
        {Format("%.2f|%f|%.0f", {2.5, 1.005, 2.5}), "2.50|1.01|3"},
        {Format("%.2f|%.1f", {-0.125, -0.04}), "-0.13|0.0"},
        {Format("%.3f", {7}), "7.000"},
        {Format("%n", {1234567.891}), "1,234,567.89"},
        {Format("%.2n|%m", {1234.5, 1234.5}, BrazilianFormatSettings()), "1.234,50|R$ 1.234,50"},
        {Format("%e|%.3e", {1234.5, -0.000123}), "1.23450000000000E+003|-1.23E-004"},
        {Format("%g|%g|%g", {0.5, 1e20, 100.0}), "0.5|1E20|100"},
        {Format("%5s|%-5s|%.3s", {"ab", "ab", "ação boa"}), "   ab|ab   |açã"},
        {Format("%4s|%-4d|%6.2f", {"é", 7, 3.14159}), "   é|7   |  3.14"},
        {Format("%*d|%-*s|", {4, 7, 3, "x"}), "   7|x  |"},
        {Format("%1:s %0:s %s", {"a", "b", "c"}), "b a b"},
        {Format("%s %S %D", {"x", "y", 3}), "x y 3"},
        {Format("100%% %s", {"ok"}), "100% ok"},
        {Format("%s", {dataWithDirective}), "100% de %s e %d"},
        {Format("<%s>%s</%s>", {"CNPJ", "12345678000190", "CNPJ"}), "<CNPJ>12345678000190</CNPJ>"},
        {Format("[%s] %d - %s : %s", {"t", 7, 'E', std::string_view("m")}), "[t] 7 - E : m"},
        {Format("no directives", {}), "no directives"},
    });
}

TEST(Format, MissingOrMismatchedArgumentsRaise) {
    // Holding a function delays the throw until the loop below, so one row cannot stop the others.
    struct Row {
        const char* format;
        std::function<std::string()> call;
    };
    const Row rows[] = {
        {"%s", [] { return Format("%s", {}); }},
        {"%d %d", [] { return Format("%d %d", {1}); }},
        {"%3:s", [] { return Format("%3:s", {"a"}); }},
        {"%d", [] { return Format("%d", {"12"}); }},
        {"%d", [] { return Format("%d", {2.0}); }},  // a double is never truncated
        {"%s", [] { return Format("%s", {12}); }},
        {"%f", [] { return Format("%f", {"1.5"}); }},
        {"%x", [] { return Format("%x", {1.5}); }},
        {"%", [] { return Format("%", {1}); }},
        {"%5", [] { return Format("%5", {1}); }},
        {"%q", [] { return Format("%q", {1}); }},
    };
    for (const auto& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << "no error for " << row.format;
        } catch (const EConversionError& e) {
            // The message must quote the whole format text, '%d %d' for instance, not just the
            // directive that failed.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + row.format + "'"), std::string::npos)
                << e.what();
        }
    }
}

TEST(Format, PicturesOfFloatsAndDecimals) {
    const auto& br = BrazilianFormatSettings();
    // 0 fills a missing digit and # leaves it out: 0.5 is '.5' under #.##. The section is picked
    // after rounding, so 0.001 under 0.00;(0.00);zero becomes 'zero', and the negative section
    // shows -1.5 without a minus. Digits fill from the right around literals, giving 12-345. The
    // long decimal has more digits than a double can hold, so FormatDecimal must not go through
    // one.
    ExpectCases({
        {FormatFloat("#,##0.00", 1234.5, br), "1.234,50"},
        {FormatFloat("#,##0.00", 1234567.891, br), "1.234.567,89"},
        {FormatFloat("#,##0.00", -1234.5, br), "-1.234,50"},
        {FormatFloat("#,##0.00", 0.5, br), "0,50"},
        {FormatFloat("#,##0.00", 999.995, br), "1.000,00"},
        {FormatFloat("#,##0.00", -0.004, br), "0,00"},
        {FormatFloat("0.00", 1.005), "1.01"},
        {FormatFloat("0.00", 2.675), "2.68"},
        {FormatFloat("0.00", -2.5), "-2.50"},
        {FormatFloat("0", 2.5), "3"},
        {FormatFloat("0", -2.5), "-3"},
        {FormatFloat("0.0000", 1.23456789), "1.2346"},
        {FormatFloat("#0.00", 0.1), "0.10"},
        {FormatFloat("#.##", 0.5), ".5"},
        {FormatFloat("#.##", 12), "12"},
        {FormatFloat("000000", 42), "000042"},
        {FormatFloat("00-000", 12345), "12-345"},
        {FormatFloat("\"R$ \"#,##0.00", 5, br), "R$ 5,00"},
        {FormatFloat("0.00;(0.00);zero", -1.5), "(1.50)"},
        {FormatFloat("0.00;(0.00);zero", 0.001), "zero"},
        {FormatFloat("0.00E+00", 1234.5), "1.23E+03"},
        {FormatFloat("0.0E-0", 0.00015), "1.5E-4"},
        {FormatFloat("", 1.5, br), "1,5"},
        {FormatDecimal("#,##0.00", TDecimal::Parse("1234.5"), br), "1.234,50"},
        {FormatDecimal("#,##0.00", TDecimal::Parse("12345678901234567890.125"), br),
         "12.345.678.901.234.567.890,13"},
        {FormatDecimal("0.00", TDecimal::Parse("-0.005")), "-0.01"},
        {FormatDecimal("", TDecimal::Parse("10.50"), br), "10,5"},
    });
}

}  // namespace zeb
