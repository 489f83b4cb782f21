#pragma once
// Exact decimal numbers for amounts: parsed from and printed to "." text, with add,
// subtract, multiply, divide (to a given number of places), compare and rounding half
// away from zero. No double is involved in the arithmetic.
// Range: a value is an integer mantissa of at most 38 digits times 10^-scale with
// 0 <= scale <= 38; a text or a result that needs more raises
// EConversionError rather than losing digits.
#include <compare>
#include <cstdint>
#include <string>

namespace zeb {

class TDecimal {
public:
    TDecimal() = default;
    TDecimal(int64_t v);  // NOLINT: integers convert implicitly
    // Raises EConversionError for a text that is not a decimal number ("1.5", "-0.10",
    // "10"; also "1,5" when decimalSeparator is ',').
    static TDecimal Parse(const std::string& text, char decimalSeparator = '.');
    static bool TryParse(const std::string& text, TDecimal& out, char decimalSeparator = '.');
    // From a double through its shortest round-trip text (for callers that hold doubles).
    static TDecimal FromDouble(double v);

    TDecimal operator+(const TDecimal& o) const;
    TDecimal operator-(const TDecimal& o) const;
    TDecimal operator*(const TDecimal& o) const;
    TDecimal operator-() const;
    TDecimal& operator+=(const TDecimal& o);
    TDecimal& operator-=(const TDecimal& o);
    // Quotient rounded half away from zero to the given places; raises on division by 0.
    TDecimal Divide(const TDecimal& o, int places) const;
    std::strong_ordering operator<=>(const TDecimal& o) const;
    bool operator==(const TDecimal& o) const;

    TDecimal Round(int places) const;  // half away from zero
    TDecimal Truncate(int places) const;
    TDecimal Abs() const;
    bool IsZero() const;
    int Sign() const;
    int Scale() const;  // digits after the point as stored

    // Plain "." text with exactly `places` decimals (rounded); places < 0: as stored,
    // without trailing zeros after the point.
    std::string ToString(int places = -1) const;
    double ToDouble() const;

private:
    // value = fMantissa * 10^-fScale
    __int128 fMantissa = 0;
    int fScale = 0;
};

}  // namespace zeb
