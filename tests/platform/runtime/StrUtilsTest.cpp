/*
 * Pins down the runtime string helpers with small pairs of input and expected result; the tests
 * share no state. Copy, Pos, Insert and Delete count characters from 1, while FindMarkup,
 * ByteOffsetOfChar and NextCodePoint work with byte offsets from 0. Positions and counts out of
 * range are clamped or give an empty result instead of an exception. The strict number and boolean
 * conversions throw EConversionError on bad text, and their Def forms return the caller's default.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

TEST(StrUtils, CountsAndCutsInCharacters) {
    // 13 letters, a blank and é make 15 characters but 16 bytes, so a byte count would fail here.
    EXPECT_EQ(Length("Justificativa é"), 15);
    EXPECT_EQ(Length(""), 0);
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(Length("a\xFF" "b"), 3);  // an invalid byte is one character
    // Positions by character: a1 ç2 ã3 o4, blank 5, à6, blank 7, then vista from 8 to 12.
    const std::string s = "ação à vista";
    EXPECT_EQ(Copy(s, 2, 3), "ção");
    EXPECT_EQ(Copy(s, 0, 2), "aç");     // index below 1 starts at 1
    EXPECT_EQ(Copy(s, 6, 100), "à vista");
    EXPECT_EQ(Copy(s, 50, 2), "");
    EXPECT_EQ(Copy(s, 2, 0), "");
    EXPECT_EQ(Pos("vista", s), 8);
    // Starting at 2 skips the first a; ã and à are other characters, so the match is the last
    // letter, 12.
    EXPECT_EQ(Pos("a", s, 2), 12);
    EXPECT_EQ(Pos("ã", s), 3);
    EXPECT_EQ(Pos("x", s), 0);
    EXPECT_EQ(Pos("", s), 0);
    // A start below 1 finds nothing, whereas Copy moves such an index up to 1.
    EXPECT_EQ(Pos("a", s, 0), 0);
    EXPECT_EQ(LeftStr(s, 4), "ação");
    EXPECT_EQ(RightStr(s, 7), "à vista");
    EXPECT_EQ(RightStr(s, 99), s);
    EXPECT_EQ(Delete(s, 2, 3), "a à vista");
    EXPECT_EQ(Delete(s, 99, 3), s);
    // The largest int as count means "to the end", as callers write it.
    const int rest = std::numeric_limits<int>::max();
    // 6 plus the largest int does not fit an int, so index and count must not simply be added.
    EXPECT_EQ(Copy(s, 6, rest), "à vista");
    EXPECT_EQ(LeftStr(s, rest), s);
    EXPECT_EQ(Delete(s, 5, rest), "ação");
    EXPECT_EQ(Insert("ó", "ab", 2), "aób");
    EXPECT_EQ(Insert("x", "ab", 9), "abx");
    EXPECT_EQ(TruncateChars("ééé", 2), "éé");
    EXPECT_EQ(ByteOffsetOfChar("éa", 2), 2u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Utf8Chars("aé€"), (std::vector<std::string>{"a", "é", "€"}));
    size_t offset = 0;
    // The offset is passed by reference and moves past the character read: € takes three bytes,
    // which leaves it on x.
    EXPECT_EQ(NextCodePoint("€x", offset), U'€');
    EXPECT_EQ(offset, 3u);
}

TEST(StrUtils, CaseOfLatinLetters) {
    // Ÿ lies outside Latin-1, so one fixed distance between small and capital letters is not
    // enough; ß stays as it is.
    EXPECT_EQ(AnsiUpperCase("ação é ÿ œ straße"), "AÇÃO É Ÿ Œ STRAßE");
    EXPECT_EQ(AnsiLowerCase("AÇÃO ÉÀÕÜ Š"), "ação éàõü š");
    EXPECT_EQ(UpperCase("ação"), "AçãO");  // ASCII only
    EXPECT_EQ(LowerCase("AÇÃO"), "aÇÃo");
    EXPECT_TRUE(SameText("Configuração", "CONFIGURAÇÃO"));
    EXPECT_FALSE(SameText("ação", "acao"));
    // Callers get exactly -1, 0 or 1, not just a sign.
    EXPECT_EQ(CompareText("abc", "ABD"), -1);
    EXPECT_EQ(CompareText("É", "é"), 0);
    EXPECT_EQ(CompareStr("b", "a"), 1);
    EXPECT_TRUE(StartsText("NFE", "nfeConfig.ini"));
    EXPECT_TRUE(EndsText(".INI", "config.ini"));
    EXPECT_FALSE(EndsStr(".INI", "config.ini"));
    EXPECT_TRUE(ContainsText("Erro de CONEXÃO", "conexão"));
    EXPECT_EQ(StringReplace("Ação ação AÇÃO", "ação", "x", rfReplaceAll | rfIgnoreCase), "x x x");
    // Without flags, case matters and only the first match is replaced.
    EXPECT_EQ(StringReplace("aXbXc", "X", "--", 0), "a--bXc");
    EXPECT_EQ(ReplaceAll("aXbXc", "X", ""), "abc");
    // An empty search text leaves the input unchanged, although find would match it at every
    // position.
    EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
    EXPECT_EQ(AnsiUpperCase("a\xE7" "b"), "A\xE7" "B");  // invalid bytes are kept
}

// FindMarkup finds what find finds: tags through the C library's search, the rest through find.
TEST(StrUtils, FindMarkupAgreesWithFind) {
    // Byte offsets: the closing b tag starts at 7, the empty b tag at 11, bc at 15 and the last
    // tag at 25 of 29 bytes.
    const std::string xml = "<a><b>x</b><b/><bc>y</bc></a>";
    // The edges are a tag starting exactly at From (size - 4), one cut off by From (size - 3),
    // From at or past the end, an empty Sub, and a Sub longer than the text.
    const struct {
        std::string Sub;
        size_t From;
    } cases[] = {{"</b>", 0}, {"<b", 4}, {"<bc>", 0}, {"</a>", 0}, {"</a>", xml.size() - 4},
                 {"</a>", xml.size() - 3}, {"</z>", 0}, {"<a>", 1}, {"<a>", xml.size()},
                 {"<a>", xml.size() + 5}, {"", 3}, {"", xml.size() + 1}, {"<", 2}, {"<b", 0},
                 {"y", 0}, {"b>", 0}, {xml, 0}, {xml + "<", 0}};
    for (const auto& c : cases) EXPECT_EQ(FindMarkup(xml, c.Sub, c.From), xml.find(c.Sub, c.From)) << c.Sub << " " << c.From;
}

TEST(StrUtils, TrimSplitQuote) {
    EXPECT_EQ(Trim(" \t\r\n ação \r\n"), "ação");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Split("a::b", "::"), (std::vector<std::string>{"a", "b"}));
    // Empty text gives no items, not one empty item; empty items between separators are kept.
    EXPECT_TRUE(Split("", ",").empty());
    EXPECT_EQ(Join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(StringOfChar('0', 3) + DupeString("ab", 2), "000abab");
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(DequotedStr("'it''s'"), "it's");
    EXPECT_EQ(DequotedStr("plain"), "plain");
    // Without a closing quote the text comes back untouched, opening quote included.
    EXPECT_EQ(DequotedStr("'open"), "'open");
    EXPECT_TRUE(IsDigits("0123"));
    EXPECT_FALSE(IsDigits(""));
    EXPECT_FALSE(IsDigits("12a"));
    EXPECT_TRUE(CharInSet('b', "abc"));
}

TEST(StrUtils, Windows1252Fallback) {
    const std::string win = "Servi\xE7o \x80 \x93x\x94";  // "Serviço € “x”" in Windows-1252
    EXPECT_FALSE(IsValidUtf8(win));
    EXPECT_EQ(Win1252ToUtf8(win), "Serviço € “x”");
    EXPECT_EQ(EnsureUtf8(win), "Serviço € “x”");
    EXPECT_EQ(EnsureUtf8("Serviço"), "Serviço");  // valid UTF-8 is kept
    // A character that Windows-1252 lacks becomes a question mark, so this direction can lose
    // text.
    EXPECT_EQ(Utf8ToWin1252("Serviço € “x” 中"), win + " ?");
    EXPECT_EQ(Win1252ToUtf8(Utf8ToWin1252("ÀÿŠž")), "ÀÿŠž");
    EXPECT_EQ(StripUtf8Bom("\xEF\xBB\xBFx"), "x");
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(IsValidUtf8(bad)) << "overlong, surrogate, beyond U+10FFFF or cut";
}

TEST(StrUtils, NumberConversions) {
    struct IntRow {
        const char* text;
        int64_t value;
    };
    // The element type is deduced from the entry that spells out IntRow, so one entry has to keep
    // that name.
    for (const auto& r : {IntRow{"42", 42}, {" -7", -7}, {"+3", 3}, {"$FF", 255}, {"0x1a", 26},
                          {"-9223372036854775808", INT64_MIN}})
        EXPECT_EQ(StrToInt64(r.text), r.value) << r.text;
    // A leading blank is accepted above, but a trailing one is not. 9223372036854775808 is one too
    // many without its minus sign, which makes it INT64_MIN.
    for (const char* bad : {"", "abc", "12 ", "1.5", "9223372036854775808", "--1", "0x"}) {
        try {
            StrToInt64(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConversionError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
    EXPECT_THROW(StrToInt("2147483648"), EConversionError);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    EXPECT_EQ(StrToInt64Def("12", 0), 12);
    int v = 5;
    EXPECT_FALSE(TryStrToInt("1e3", v));
    // A failed Try call leaves the caller's variable as it was.
    EXPECT_EQ(v, 5);
    EXPECT_EQ(IntToStr(-12) + IntToHex(255, 4), "-1200FF");

    EXPECT_DOUBLE_EQ(StrToFloat(" 1.5 "), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-1,25", ','), -1.25);
    EXPECT_DOUBLE_EQ(StrToFloat("2E3"), 2000);
    EXPECT_DOUBLE_EQ(StrToFloatDef("1.5", 9, ','), 9);  // only the given separator
    // 1e999 is well formed but too large for a double, and nan is refused although C's strtod
    // would take it.
    for (const char* bad : {"", "1.2.3", "abc", "1e", "1e999", "nan"}) {
        try {
            StrToFloat(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConversionError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid floating point value");
        }
    }
    struct FloatRow {
        double value;
        const char* text;
    };
    for (const auto& r : {FloatRow{1.5, "1.5"}, {100, "100"}, {0.1, "0.1"}, {-0.001, "-0.001"},
                          {1e20, "1E20"}, {1.5e-7, "1.5E-7"}, {123456789012345.0, "123456789012345"}})
        EXPECT_EQ(FloatToStr(r.value), r.text);
    EXPECT_EQ(FloatToStr(2.5, ','), "2,5");
    // The second argument counts significant digits: 0.66666 becomes 0.6667.
    EXPECT_EQ(FloatToGeneral(2.0 / 3, 4), "0.6667");

    EXPECT_TRUE(StrToBool("TRUE"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_FALSE(StrToBool("false"));
    EXPECT_THROW(StrToBool("yes"), EConversionError);
    EXPECT_TRUE(StrToBoolDef("yes", true));
    // Three results in a row: -1 for true, 0 for false, and True when words are asked for.
    EXPECT_EQ(BoolToStr(true) + BoolToStr(false) + BoolToStr(true, true), "-10True");
}

}  // namespace zeb
