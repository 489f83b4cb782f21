#pragma once
// Format with the Windows runtime's directives: %s %d %u %x %e %f %g %n %m %%, each as
// "%" [index ":"] ["-"] [width] ["." precision] letter; index, width and precision may be
// "*" (taken from the next argument). Widths and precisions of texts count characters.
// %d %u %x take integers; %e %f %g %n %m take floats or integers; %s takes texts.
// Arguments are a typed list; the format text is never handed to printf, and argument
// texts are copied as they are (a "%s" inside an argument stays "%s").
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace zeb {

class TDecimal;

// One argument of Format (the Windows runtime's TVarRec).
class TFormatArg {
public:
    TFormatArg(int v) : fValue(static_cast<int64_t>(v)) {}
    TFormatArg(unsigned v) : fValue(static_cast<int64_t>(v)) {}
    TFormatArg(long v) : fValue(static_cast<int64_t>(v)) {}
    TFormatArg(unsigned long v) : fValue(static_cast<int64_t>(v)) {}
    TFormatArg(long long v) : fValue(static_cast<int64_t>(v)) {}
    TFormatArg(unsigned long long v) : fValue(static_cast<int64_t>(v)) {}
    TFormatArg(double v) : fValue(v) {}
    TFormatArg(const char* v) : fValue(std::string(v ? v : "")) {}
    TFormatArg(std::string v) : fValue(std::move(v)) {}
    TFormatArg(std::string_view v) : fValue(std::string(v)) {}
    TFormatArg(char v) : fValue(std::string(1, v)) {}
    TFormatArg(bool v) = delete;  // the Windows runtime has no Boolean directive

    using Value = std::variant<int64_t, double, std::string>;
    const Value& value() const { return fValue; }

private:
    Value fValue;
};

// Raises EConversionError ("Format '...' invalid or incompatible with argument")
// for a directive whose argument is missing or of the wrong kind.
std::string Format(const std::string& format, std::initializer_list<TFormatArg> args);

// Decimal and thousand separators for number texts; never the process locale.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string CurrencyString;  // before the amount of %m, with a blank ("R$ 1,00")
    int CurrencyDecimals = 2;
};
// Format with other separators (%f %n %m %e %g) than the invariant ones.
std::string Format(const std::string& format, std::initializer_list<TFormatArg> args,
                   const TFormatSettings& settings);

// "," decimal separator and "." thousands, as printed documents show amounts.
const TFormatSettings& BrazilianFormatSettings();
// "." decimal separator and "," thousands (only pictures with "," group): the form of
// amounts inside XML documents, and what Format uses unless given other settings.
const TFormatSettings& InvariantFormatSettings();

// FormatFloat with the Windows runtime's picture ("#,##0.00", "0.0000", "0", "0.00E+00"):
// "0" a digit, "#" a digit when there is one, the first "." the decimal separator, a ","
// before it turns on thousands grouping, "..." and '...' literal text; up to three
// sections "positive;negative;zero". Rounds half away from zero at the picture's decimals;
// an empty picture gives the general form. Doubles go through their shortest text, so
// 1.005 rounds to 1.01.
std::string FormatFloat(const std::string& picture, double value,
                        const TFormatSettings& settings = InvariantFormatSettings());
std::string FormatDecimal(const std::string& picture, const TDecimal& value,
                          const TFormatSettings& settings = InvariantFormatSettings());

}  // namespace zeb
