/*
 * Implements exact decimal arithmetic on a 128-bit integer mantissa paired with a decimal scale.
 * Parsing builds that pair digit by digit, and the operators bring operands to a common scale,
 * work on plain integers and check the result against a 38-digit limit. The small integer helpers
 * at the top carry those checks: the Try forms report failure by returning false, while the others
 * raise EConversionError. Values may keep trailing zeros, so the same number can have several
 * mantissa and scale pairs; comparison therefore goes by value. Conversions to and from double
 * pass through text.
 */
#include "platform/runtime/zebDecimal.h"

#include <charconv>
#include <cmath>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

using Int128 = __int128;
// Serves both as the largest scale and as the largest power of ten: 10^38 still fits a signed
// 128-bit integer, 10^39 does not.
constexpr int kMaxScale = 38;

[[noreturn]] void RaiseOverflow() {
    throw EConversionError("Decimal value out of range (more than 38 significant digits)");
}

[[noreturn]] void RaiseInvalid(const std::string& text) {
    throw EConversionError("'" + text + "' is not a valid decimal value");
}

// Mantissas stay below 10^38 in magnitude: 38 digits, whatever they are.
constexpr Int128 Pow10Const(int n) { return n == 0 ? 1 : 10 * Pow10Const(n - 1); }
constexpr Int128 kLimit = Pow10Const(kMaxScale);

// The bound is the same on both sides, so negating a mantissa that passes here cannot overflow or
// leave the range.
bool Fits(Int128 v) { return v < kLimit && v > -kLimit; }

// The operands are taken by value, so out may be the same variable as a. On false, out has still
// been overwritten and must not be used.
bool TryMul(Int128 a, Int128 b, Int128& out) { return !__builtin_mul_overflow(a, b, &out) && Fits(out); }

Int128 Mul(Int128 a, Int128 b) {
    Int128 out;
    if (!TryMul(a, b, out)) RaiseOverflow();
    return out;
}

Int128 Add(Int128 a, Int128 b) {
    Int128 out;
    // Two valid mantissas can add up to almost 2 * 10^38, beyond the 128-bit maximum of about 1.7
    // * 10^38, so the overflow test is needed besides the range test.
    if (__builtin_add_overflow(a, b, &out) || !Fits(out)) RaiseOverflow();
    return out;
}

// 10^n for 0 <= n <= 38.
Int128 Pow10(int n) {
    if (n < 0 || n > kMaxScale) RaiseOverflow();
    return Pow10Const(n);
}

Int128 Abs128(Int128 v) { return v < 0 ? -v : v; }

// a / b rounded half away from zero (b != 0).
Int128 DivRound(Int128 a, Int128 b) {
    Int128 q = a / b;
    const Int128 r = Abs128(a % b);
    const Int128 d = Abs128(b);
    // Comparing r with d - r asks whether 2r >= d without doubling r, which could overflow. The
    // direction comes from the operands because q may be 0 and carry no sign: -5 / 10 gives q = 0,
    // r = 5, and the result is -1.
    if (r >= d - r) q += ((a < 0) != (b < 0)) ? -1 : 1;
    return q;
}

std::string Int128ToText(Int128 v) {
    if (v == 0) return "0";
    const bool negative = v < 0;
    std::string digits;
    for (; v != 0; v /= 10) digits.insert(digits.begin(), static_cast<char>('0' + Abs128(v % 10)));
    return negative ? "-" + digits : digits;
}

}  // namespace

TDecimal::TDecimal(int64_t v) : fMantissa(v), fScale(0) {}

// Leaves out untouched on failure, since it is assigned only at the end. "5." and ".5" are
// accepted, a lone separator is not, and leading zeros do not use up the 38 digits.
bool TDecimal::TryParse(const std::string& text, TDecimal& out, char decimalSeparator) {
    const std::string s = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    Int128 mantissa = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (!TryMul(mantissa, 10, mantissa)) return false;
            mantissa += c - '0';
            if (!Fits(mantissa)) return false;
            ++digits;
            if (point) ++scale;
        } else if (c == decimalSeparator && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || scale > kMaxScale) return false;
    if (i < s.size()) {  // exponent
        if (s[i] != 'e' && s[i] != 'E') return false;
        int exponent = 0;
        const char* first = s.data() + i + 1;
        // std::from_chars does not accept a leading plus sign, so it is skipped here.
        if (first < s.data() + s.size() && *first == '+') ++first;
        auto [end, ec] = std::from_chars(first, s.data() + s.size(), exponent);
        if (ec != std::errc() || end != s.data() + s.size() || exponent < -kMaxScale ||
            exponent > kMaxScale)
            return false;
        // The exponent moves the point: "1.25e1" has mantissa 125 and scale 2 - 1 = 1, or 12.5. A
        // negative scale is folded into the mantissa: "1.5e3" goes from 15 at scale -2 to 1500 at
        // scale 0. The exponent limits above keep Pow10 from raising here.
        scale -= exponent;
        if (scale < 0) {
            if (!TryMul(mantissa, Pow10(-scale), mantissa)) return false;
            scale = 0;
        }
        if (scale > kMaxScale) return false;
    }
    out.fMantissa = negative ? -mantissa : mantissa;
    out.fScale = scale;
    return true;
}

TDecimal TDecimal::Parse(const std::string& text, char decimalSeparator) {
    TDecimal d;
    if (!TryParse(text, d, decimalSeparator)) RaiseInvalid(text);
    return d;
}

TDecimal TDecimal::FromDouble(double v) {
    if (!std::isfinite(v)) RaiseInvalid(FloatToStr(v));
    return Parse(FloatToStr(v));
}

// Both mantissas brought to the larger of the two scales, which is returned.
static int Align(Int128 aMantissa, int aScale, Int128 bMantissa, int bScale, Int128& a, Int128& b) {
    // Scaling only upwards loses no digits: 1.5 and 0.25 become 150 and 25 at scale 2. It raises
    // when a scaled mantissa no longer fits.
    const int scale = aScale > bScale ? aScale : bScale;
    a = Mul(aMantissa, Pow10(scale - aScale));
    b = Mul(bMantissa, Pow10(scale - bScale));
    return scale;
}

TDecimal TDecimal::operator+(const TDecimal& o) const {
    TDecimal r;
    Int128 a, b;
    r.fScale = Align(fMantissa, fScale, o.fMantissa, o.fScale, a, b);
    r.fMantissa = Add(a, b);
    return r;
}

TDecimal TDecimal::operator-() const {
    TDecimal r = *this;
    r.fMantissa = -fMantissa;
    return r;
}

TDecimal TDecimal::operator-(const TDecimal& o) const { return *this + (-o); }

TDecimal TDecimal::operator*(const TDecimal& o) const {
    TDecimal r;
    // The full product must fit before any trailing zeros are dropped.
    r.fMantissa = Mul(fMantissa, o.fMantissa);
    r.fScale = fScale + o.fScale;
    // Trailing zeros are dropped first so that a long chain keeps within the scale limit.
    while (r.fScale > 0 && r.fMantissa % 10 == 0) r.fMantissa /= 10, --r.fScale;
    if (r.fScale > kMaxScale) RaiseOverflow();
    return r;
}

TDecimal& TDecimal::operator+=(const TDecimal& o) { return *this = *this + o; }
TDecimal& TDecimal::operator-=(const TDecimal& o) { return *this = *this - o; }

TDecimal TDecimal::Divide(const TDecimal& o, int places) const {
    if (o.fMantissa == 0) throw EConversionError("Division of " + ToString() + " by zero");
    if (places < 0) places = 0;
    if (places > kMaxScale) RaiseOverflow();
    // quotient * 10^places = a.m * 10^(o.scale - scale + places) / o.m
    const int shift = o.fScale - fScale + places;
    Int128 numerator = fMantissa;
    Int128 denominator = o.fMantissa;
    if (shift >= 0) {
        numerator = Mul(numerator, Pow10(shift));
    } else {
        denominator = Mul(denominator, Pow10(-shift));
    }
    TDecimal r;
    r.fMantissa = DivRound(numerator, denominator);
    r.fScale = places;
    return r;
}

std::strong_ordering TDecimal::operator<=>(const TDecimal& o) const {
    // Settling different signs first means the overflow reasoning below deals with one sign only.
    if (Sign() != o.Sign()) return Sign() <=> o.Sign();
    // Same sign: a mantissa that overflows when scaled up is the larger in magnitude.
    const int scale = fScale > o.fScale ? fScale : o.fScale;
    Int128 a, b;
    const bool aFits = TryMul(fMantissa, Pow10(scale - fScale), a);
    const bool bFits = TryMul(o.fMantissa, Pow10(scale - o.fScale), b);
    if (aFits && bFits) return a < b ? std::strong_ordering::less
                               : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
    // The operand with the larger scale is multiplied by 1 and always fits, so at most one side
    // overflowed. Among negative values the larger magnitude is the lesser, hence the comparison
    // with the sign.
    const bool aLarger = !aFits;
    const bool positive = Sign() > 0;
    return aLarger == positive ? std::strong_ordering::greater : std::strong_ordering::less;
}

bool TDecimal::operator==(const TDecimal& o) const { return (*this <=> o) == 0; }

TDecimal TDecimal::Round(int places) const {
    if (places < 0) places = 0;
    // Rounding never raises the scale, so 1.5 rounded to 3 places stays at scale 1; ToString does
    // the padding itself.
    if (places >= fScale) return *this;
    TDecimal r;
    r.fMantissa = DivRound(fMantissa, Pow10(fScale - places));
    r.fScale = places;
    return r;
}

TDecimal TDecimal::Truncate(int places) const {
    if (places < 0) places = 0;
    if (places >= fScale) return *this;
    TDecimal r;
    // Integer division drops digits toward zero: -1.29 to 1 place gives -1.2.
    r.fMantissa = fMantissa / Pow10(fScale - places);
    r.fScale = places;
    return r;
}

TDecimal TDecimal::Abs() const { return fMantissa < 0 ? -*this : *this; }
bool TDecimal::IsZero() const { return fMantissa == 0; }
int TDecimal::Sign() const { return fMantissa < 0 ? -1 : (fMantissa > 0 ? 1 : 0); }
int TDecimal::Scale() const { return fScale; }

std::string TDecimal::ToString(int places) const {
    TDecimal v = *this;
    if (places >= 0) {
        v = Round(places);
        if (v.fScale < places) {  // pad with zeros to the requested decimals
            v.fMantissa = Mul(v.fMantissa, Pow10(places - v.fScale));
            v.fScale = places;
        }
    } else {
        while (v.fScale > 0 && v.fMantissa % 10 == 0) v.fMantissa /= 10, --v.fScale;
    }
    std::string digits = Int128ToText(Abs128(v.fMantissa));
    if (v.fScale > 0) {
        // Ensures a digit before the point: mantissa 5 at scale 2 becomes "005", then "0.05".
        if (static_cast<int>(digits.size()) <= v.fScale)
            digits.insert(0, v.fScale + 1 - digits.size(), '0');
        digits.insert(digits.size() - v.fScale, ".");
    }
    // The sign is taken after rounding, so -0.004 to 2 places prints "0.00" without a minus.
    return v.fMantissa < 0 ? "-" + digits : digits;
}

double TDecimal::ToDouble() const {
    // Reading the decimal text back gives the nearest double in one rounding, whereas converting
    // the mantissa and dividing by a power of ten could round more than once.
    const std::string text = ToString();
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace zeb
