/*
 * Turns numbers and texts into formatted text in two separate ways that both take their separators
 * from a settings object. Directive formats go through a one-use Formatter, which scans the format
 * text once, draws arguments through one cursor, converts each value and then pads it. Picture
 * formats are split into sections; the section that fits the rounded value is parsed into items
 * and digit counts, the digits are trimmed or padded to those counts, and a last pass lays them
 * out item by item. Fixed-point directives and pictures go through TDecimal, so rounding works on
 * decimal digits.
 */
#include "platform/runtime/zebFormat.h"

#include <charconv>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebException.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// A function-local static is built on the first call and lives until the program ends, so
// Formatter can keep a reference to it instead of a copy.
const TFormatSettings& BrazilianFormatSettings() {
    static const TFormatSettings settings{',', '.', "R$", 2};
    return settings;
}

const TFormatSettings& InvariantFormatSettings() {
    static const TFormatSettings settings{'.', ',', "", 2};
    return settings;
}

namespace {

// ---- number texts shared by Format and the pictures ----

// Digits with the thousand separator between groups of three.
std::string Group(const std::string& digits, char separator) {
    // The separator goes in wherever a multiple of three digits is still to come: for 1234567 that
    // is before index 1 (six left) and index 4 (three left), giving 1,234,567. The text must hold
    // digits only, since a sign would be counted too and -123 would come out as -,123.
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// Plain "." text of |v| with exactly `places` decimals, rounded half away from zero on
// the shortest decimal form of v; doubles beyond the decimal range use the binary value.
std::string FixedText(double v, int places) {
    // A directive can ask for up to 100000 decimals; the clamp also bounds the text written to the
    // buffer below, where the largest double needs 309 digits, the point and 38 decimals.
    places = std::clamp(places, 0, 38);
    try {
        return TDecimal::FromDouble(std::fabs(v)).ToString(places);
    } catch (const EConversionError&) {
        char buffer[400];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v),
                                       std::chars_format::fixed, places);
        return ec == std::errc() ? std::string(buffer, end) : FloatToStr(std::fabs(v));
    }
}

// "1234.50" laid out with the settings' separators, grouped when asked.
std::string LayoutFixed(const std::string& plain, const TFormatSettings& fs, bool grouped) {
    const size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    std::string out = grouped ? Group(whole, fs.ThousandSeparator) : whole;
    if (point != std::string::npos) out += fs.DecimalSeparator + plain.substr(point + 1);
    return out;
}

// ---- Format ----

struct Directive {
    bool left = false;
    int width = -1;
    int precision = -1;
    char type = 0;
};

// Serves one Format call and is then thrown away: Run doesn't reset the argument cursor, and the
// format, settings and argument array are referred to, not copied, so the object must not outlive
// them.
class Formatter {
public:
    Formatter(const std::string& format, std::initializer_list<TFormatArg> args,
              const TFormatSettings& fs)
        : fFormat(format), fArgs(args), fSettings(fs) {}

    std::string Run() {
        std::string out;
        for (fPos = 0; fPos < fFormat.size();) {
            const char c = fFormat[fPos++];
            if (c != '%') {
                out += c;
            } else if (Peek() == '%') {
                out += '%';
                ++fPos;
            } else {
                out += Pad(Convert(ParseDirective()));
            }
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConversionError("Format '" + fFormat + "' invalid or incompatible with argument");
    }

    // Gives a zero character at the end of the format, which matches none of the characters looked
    // for, so callers need no bounds check of their own.
    char Peek() const { return fPos < fFormat.size() ? fFormat[fPos] : '\0'; }

    // One cursor serves values and "*" numbers alike, in reading order: "%*.*f" takes the width,
    // then the precision, then the value. An index prefix moves the cursor and later directives go
    // on from there, so after "%1:s" a plain "%s" takes argument 2, counted from 0.
    const TFormatArg::Value& NextArg() {
        if (fNext >= fArgs.size())
            throw EConversionError("No argument for format '" + fFormat + "'");
        return fArgs.begin()[fNext++].value();
    }

    int64_t NextInteger() {
        const auto& v = NextArg();
        if (!std::holds_alternative<int64_t>(v)) Invalid();
        return std::get<int64_t>(v);
    }

    double NextFloat() {
        const auto& v = NextArg();
        if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
        if (const auto* d = std::get_if<double>(&v)) return *d;
        Invalid();
    }

    // Digits or "*" (the next argument); -1 when neither is there.
    int ReadNumber() {
        if (Peek() == '*') {
            ++fPos;
            const int64_t v = NextInteger();
            // A negative "*" argument counts as not given; as a width it doesn't turn on left
            // alignment.
            return v < 0 ? -1 : static_cast<int>(std::min<int64_t>(v, 100000));
        }
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) return -1;
        int v = 0;
        // Capping at every digit keeps v * 10 + 9 at 1000009 or less, so a long run of digits
        // can't overflow int, while all of them are still consumed.
        while (std::isdigit(static_cast<unsigned char>(Peek())))
            v = std::min(v * 10 + (fFormat[fPos++] - '0'), 100000);
        return v;
    }

    // [index ":"] ["-"] [width] ["." precision] letter
    Directive ParseDirective() {
        Directive d;
        // Leading digits may be an index or a width, and only the character after them tells
        // which. The scan with j looks ahead without moving fPos, so in "%12d" the 12 is still
        // there for the width, while "%1:5d" selects argument 1 and then reads width 5.
        size_t j = fPos;
        if (j < fFormat.size() && fFormat[j] == '*') {
            ++j;
        } else {
            while (j < fFormat.size() && std::isdigit(static_cast<unsigned char>(fFormat[j]))) ++j;
        }
        if (j > fPos && j < fFormat.size() && fFormat[j] == ':') {
            fNext = static_cast<size_t>(std::max(ReadNumber(), 0));
            ++fPos;
        }
        if (Peek() == '-') d.left = true, ++fPos;
        d.width = ReadNumber();
        if (Peek() == '.') {
            ++fPos;
            // A "." with no number, or with a negative "*", means precision 0, so -1 remains the
            // sign that there was no "." and Convert must pick the default.
            d.precision = std::max(ReadNumber(), 0);
        }
        if (fPos >= fFormat.size()) Invalid();
        d.type = static_cast<char>(std::tolower(static_cast<unsigned char>(fFormat[fPos++])));
        fDirective = d;
        return d;
    }

    std::string Convert(const Directive& d) {
        switch (d.type) {
            case 'd': return Integer(NextInteger(), d.precision);
            case 'u': return Unsigned(NextInteger(), 10, d.precision);
            case 'x': return Unsigned(NextInteger(), 16, d.precision);
            case 'e': return Scientific(NextFloat(), d.precision < 0 ? 15 : d.precision);
            case 'f': return Fixed(NextFloat(), d.precision < 0 ? 2 : d.precision, false);
            case 'g': return FloatToGeneral(NextFloat(), d.precision < 0 ? 15 : d.precision,
                                            fSettings.DecimalSeparator);
            case 'n': return Fixed(NextFloat(), d.precision < 0 ? 2 : d.precision, true);
            case 'm': return Money(NextFloat(), d.precision);
            case 's': {
                const auto& v = NextArg();
                if (!std::holds_alternative<std::string>(v)) Invalid();
                const std::string& s = std::get<std::string>(v);
                return d.precision >= 0 ? LeftStr(s, d.precision) : s;
            }
            default: Invalid();
        }
    }

    static std::string MinDigits(std::string digits, int precision) {
        if (precision > static_cast<int>(digits.size()))
            digits.insert(0, precision - digits.size(), '0');
        return digits;
    }

    static std::string Integer(int64_t v, int precision) {
        // Negating as unsigned is defined even for the lowest int64_t, whose magnitude doesn't fit
        // in int64_t. The sign is added after the padding, so -42 with precision 5 gives -00042.
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        const std::string digits = MinDigits(std::to_string(magnitude), precision);
        return v < 0 ? "-" + digits : digits;
    }

    // A negative value that fits in 32 bits prints as the 32-bit unsigned value, as an
    // Integer argument does on the Windows runtime.
    static std::string Unsigned(int64_t v, int base, int precision) {
        // -1 becomes 4294967295, while -3000000000 is below the 32-bit range and keeps its 64-bit
        // form, 18446744070709551616.
        uint64_t u = static_cast<uint64_t>(v);
        if (v < 0 && v >= std::numeric_limits<int32_t>::min()) u &= 0xFFFFFFFFu;
        if (base == 16) return IntToHex(u, precision);
        return MinDigits(std::to_string(u), precision);
    }

    std::string Fixed(double v, int places, bool grouped) const {
        if (!std::isfinite(v)) return FloatToStr(v);
        const std::string plain = FixedText(v, places);
        const std::string text = LayoutFixed(plain, fSettings, grouped);
        // Tested on the rounded digits, so -0.004 with two decimals prints 0.00 and not -0.00.
        const bool zero = plain.find_first_not_of("0.") == std::string::npos;
        return v < 0 && !zero ? "-" + text : text;
    }

    std::string Money(double v, int places) const {
        std::string text = Fixed(v, places < 0 ? fSettings.CurrencyDecimals : places, true);
        if (fSettings.CurrencyString.empty()) return text;
        // The sign moves in front of the currency: with the Brazilian settings -1234.5 gives -R$
        // 1.234,50.
        const bool negative = text[0] == '-';
        if (negative) text.erase(0, 1);
        return (negative ? "-" : "") + fSettings.CurrencyString + " " + text;
    }

    // "-d.ddd...E+ddd" with `digits` significant digits.
    std::string Scientific(double v, int digits) const {
        if (!std::isfinite(v)) return FloatToStr(v);
        digits = std::clamp(digits, 1, 17);
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v,
                                       std::chars_format::scientific, digits - 1);
        const std::string sci(buffer, end);
        const size_t e = sci.find('e');
        std::string mantissa = ReplaceAll(sci.substr(0, e), ".", std::string(1, fSettings.DecimalSeparator));
        // to_chars writes a signed exponent of at least two digits, so it is read back as a number
        // and laid out again with at least three: 1500 with 3 digits goes from 1.50e+03 to
        // 1.50E+003.
        const int exponent = std::atoi(sci.c_str() + e + 1);
        return mantissa + "E" + (exponent < 0 ? "-" : "+") +
               MinDigits(std::to_string(std::abs(exponent)), 3);
    }

    std::string Pad(std::string text) const {
        if (fDirective.width <= 0) return text;  // no width: the text is not counted
        const int missing = fDirective.width - Length(text);
        if (missing <= 0) return text;
        const std::string blanks(missing, ' ');
        return fDirective.left ? text + blanks : blanks + text;
    }

    const std::string& fFormat;
    std::initializer_list<TFormatArg> fArgs;
    const TFormatSettings& fSettings;
    size_t fPos = 0;
    size_t fNext = 0;
    Directive fDirective;
};

// ---- number pictures ----

struct PictureItem {
    enum Kind { Zero, Hash, Point, Literal, Exponent } kind;
    std::string text;    // Literal: the text; Exponent: "E+" / "E-" / "e+" / "e-"
    int expDigits = 0;   // Exponent: zeros after the sign
};

// Holds the layout in two forms: the items in written order for Render, and the counts that tell
// DigitsFor how many digits to prepare. "#,##0.00" gives intPlaces 4, minInt 1, fracPlaces 2,
// minFrac 2 and grouped.
struct Picture {
    std::vector<PictureItem> items;
    int intPlaces = 0;    // digit placeholders before the point
    int minInt = 0;       // digits always printed before the point
    int fracPlaces = 0;   // digit placeholders after the point
    int minFrac = 0;      // decimals always printed
    bool grouped = false;
    bool scientific = false;
};

Picture ParsePicture(const std::string& section) {
    Picture p;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '"' || c == '\'') {
            const size_t close = section.find(c, i + 1);
            const size_t end = close == std::string::npos ? section.size() : close;
            p.items.push_back({PictureItem::Literal, section.substr(i + 1, end - i - 1)});
            i = end;
        } else if (c == '0' || c == '#') {
            p.items.push_back({c == '0' ? PictureItem::Zero : PictureItem::Hash, ""});
            if (afterPoint) {
                ++p.fracPlaces;
                // The last "0" decides: "0.0#0" prints three decimals even where the "#" holds a
                // zero.
                if (c == '0') p.minFrac = p.fracPlaces;
            } else {
                // The first "0" decides here, as every place to its right must then print too:
                // "0##" has minInt 3 and shows 5 as 005.
                if (c == '0' && firstZero < 0) firstZero = p.intPlaces;
                ++p.intPlaces;
            }
        } else if (c == '.' && !afterPoint && !p.scientific) {
            afterPoint = true;
            p.items.push_back({PictureItem::Point, ""});
        } else if (c == ',') {
            p.grouped = p.grouped || !afterPoint;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
                   (section[i + 1] == '+' || section[i + 1] == '-') && !p.scientific) {
            PictureItem item{PictureItem::Exponent, section.substr(i, 2)};
            for (i += 2; i < section.size() && section[i] == '0'; ++i) ++item.expDigits;
            --i;
            p.items.push_back(item);
            p.scientific = true;
            afterPoint = true;  // placeholders after the exponent are its digits, not decimals
        } else {
            p.items.push_back({PictureItem::Literal, std::string(1, c)});
        }
    }
    p.minInt = firstZero < 0 ? 0 : p.intPlaces - firstZero;
    return p;
}

// Sections "positive;negative;zero" (a ";" inside quotes belongs to a literal).
std::vector<std::string> SplitSections(const std::string& picture) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (const char c : picture) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';' && sections.size() < 3) {
            sections.emplace_back();
            continue;
        }
        // Quote marks are copied too, because ParsePicture needs them to find the literals.
        sections.back() += c;
    }
    return sections;
}

// Integer and fraction digits of |value| as the picture prints them, plus the exponent
// of the scientific form.
struct Digits {
    std::string whole, fraction;
    int exponent = 0;
};

// The magnitude must not be negative, or a sign would land among the integer digits; FormatPicture
// passes Abs() and adds the minus itself.
Digits DigitsFor(const Picture& p, const TDecimal& magnitude) {
    Digits d;
    std::string plain;
    if (p.scientific) {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude.ToDouble(),
                                       std::chars_format::scientific, std::min(p.fracPlaces, 16));
        const std::string sci(buffer, end);
        const size_t e = sci.find('e');
        plain = sci.substr(0, e);
        d.exponent = std::atoi(sci.c_str() + e + 1);
        if (magnitude.IsZero()) d.exponent = 0;
    } else {
        plain = magnitude.ToString(std::min(p.fracPlaces, 38));
    }
    const size_t point = plain.find('.');
    d.whole = plain.substr(0, point);
    if (point != std::string::npos) d.fraction = plain.substr(point + 1);
    // A lone zero is dropped and comes back only if minInt asks for it: 0.5 prints .50 with "#.00"
    // and 0.50 with "0.00".
    if (d.whole == "0") d.whole.clear();
    if (static_cast<int>(d.whole.size()) < p.minInt) d.whole.insert(0, p.minInt - d.whole.size(), '0');
    // Trailing zeros go until the places forced by "0" are reached: with "0.0##", 1.5 is first
    // 1.500 and ends as 1.5.
    while (static_cast<int>(d.fraction.size()) > p.minFrac && d.fraction.back() == '0')
        d.fraction.pop_back();
    return d;
}

std::string Render(const Picture& p, const Digits& d, const TFormatSettings& fs) {
    std::string out;
    const int length = static_cast<int>(d.whole.size());
    int placeholder = 0;  // integer placeholders seen
    int fracIndex = 0;
    bool afterPoint = false;
    bool wholeDone = false;
    const auto emitWhole = [&](int from, int to) {
        for (int j = from; j < to; ++j) {
            out += d.whole[j];
            if (p.grouped && j < length - 1 && (length - 1 - j) % 3 == 0) out += fs.ThousandSeparator;
        }
    };
    // Runs before the point, before the exponent and at the end, with wholeDone keeping the digits
    // from appearing twice: ".00" shows 12.5 as 12.50.
    const auto finishWhole = [&] {  // a picture without integer placeholders
        if (!wholeDone && p.intPlaces == 0) emitWhole(0, length);
        wholeDone = true;
    };
    for (const auto& item : p.items) {
        switch (item.kind) {
            case PictureItem::Zero:
            case PictureItem::Hash:
                if (afterPoint) {
                    if (fracIndex < static_cast<int>(d.fraction.size())) out += d.fraction[fracIndex];
                    ++fracIndex;
                    break;
                }
                {
                    // Right-aligned: the first placeholder takes every extra leading digit.
                    const int offset = p.intPlaces - length;
                    // With 42 and four places offset is 2, so the first two print nothing and the
                    // others print 4 and 2. With 1234567 offset is -3, so the first prints 1234
                    // and the others one digit each. Literals keep their place in between: "00-00"
                    // turns 1234 into 12-34.
                    const int first = placeholder == 0 ? 0 : placeholder - offset;
                    const int last = placeholder - offset + 1;
                    if (last > 0) emitWhole(std::max(first, 0), last);
                    ++placeholder;
                }
                break;
            case PictureItem::Point:
                finishWhole();
                afterPoint = true;
                // With no decimals left the separator goes too, so "0.##" shows 3 as 3.
                if (!d.fraction.empty()) out += fs.DecimalSeparator;
                break;
            case PictureItem::Exponent: {
                finishWhole();
                afterPoint = true;
                fracIndex = static_cast<int>(d.fraction.size());  // no more decimals
                const bool negative = d.exponent < 0;
                out += item.text[0];
                if (negative || item.text[1] == '+') out += negative ? '-' : '+';
                std::string e = std::to_string(std::abs(d.exponent));
                if (static_cast<int>(e.size()) < item.expDigits) e.insert(0, item.expDigits - e.size(), '0');
                out += e;
                break;
            }
            case PictureItem::Literal:
                out += item.text;
                break;
        }
    }
    finishWhole();
    return out;
}

std::string FormatPicture(const std::string& picture, const TDecimal& value,
                          const TFormatSettings& fs) {
    const std::vector<std::string> sections = SplitSections(picture);
    Picture p = ParsePicture(sections[0]);
    // The value is rounded by the first section before a section is chosen, so -0.004 with
    // "0.00;(0.00);none" counts as zero and prints none. A scientific picture keeps 38 decimals
    // here, because rounding 0.00012 to two places would leave zero before the exponent is known.
    TDecimal rounded = value.Round(p.scientific ? 38 : p.fracPlaces);
    bool minus = rounded.Sign() < 0;
    if (rounded.IsZero() && sections.size() > 2 && !sections[2].empty()) {
        p = ParsePicture(sections[2]);
        minus = false;
    } else if (minus && sections.size() > 1 && !sections[1].empty()) {
        p = ParsePicture(sections[1]);
        // Rounds the original value again, as this section may have more decimals: -1.25 with
        // "0;(0.00)" is first -1 but prints (1.25).
        rounded = value.Round(p.fracPlaces);
        minus = false;  // the negative section carries its own sign, if any
    }
    const std::string text = Render(p, DigitsFor(p, rounded.Abs()), fs);
    return minus ? "-" + text : text;
}

}  // namespace

std::string Format(const std::string& format, std::initializer_list<TFormatArg> args,
                   const TFormatSettings& settings) {
    return Formatter(format, args, settings).Run();
}

std::string Format(const std::string& format, std::initializer_list<TFormatArg> args) {
    return Format(format, args, InvariantFormatSettings());
}

std::string FormatDecimal(const std::string& picture, const TDecimal& value,
                          const TFormatSettings& settings) {
    if (picture.empty()) return ReplaceAll(value.ToString(), ".", std::string(1, settings.DecimalSeparator));
    return FormatPicture(picture, value, settings);
}

std::string FormatFloat(const std::string& picture, double value, const TFormatSettings& settings) {
    if (picture.empty() || !std::isfinite(value))
        return FloatToGeneral(value, 15, settings.DecimalSeparator);
    // Declared outside the try so that only the conversion is guarded: an EConversionError from
    // FormatPicture isn't taken for an out-of-range value.
    TDecimal d;
    try {
        d = TDecimal::FromDouble(value);
    } catch (const EConversionError&) {
        return FloatToGeneral(value, 15, settings.DecimalSeparator);  // beyond the decimal range
    }
    return FormatPicture(picture, d, settings);
}

}  // namespace zeb
