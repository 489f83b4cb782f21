/*
 * Text routines over std::string, which most of them read as UTF-8. SequenceLength is the base: it
 * checks one UTF-8 sequence, and character counting, case mapping, validation and the conversion
 * to Windows-1252 all step through text with it, taking an invalid byte as one character.
 * Positions seen by callers count characters from 1, and ByteOffsetOfChar turns them into byte
 * offsets for cutting. Caseless search and comparison work on folded copies. Numbers are parsed by
 * two strict scanners that report failure by returning false; the wrappers turn that into a
 * default value or an EConversionError. The functions share no changing state, only constant
 * tables.
 */
#include "platform/runtime/zebStrUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "platform/runtime/zebException.h"

namespace zeb {

namespace {

// Length of the valid UTF-8 sequence at offset, 0 when the byte there starts none.
size_t SequenceLength(const std::string& s, size_t offset, char32_t* cp = nullptr) {
    // The offset must lie below s.size(): at the end itself the string yields its terminating
    // null, which would count as a one-byte character.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(offset);
    if (b0 < 0x80) {
        if (cp) *cp = b0;
        return 1;
    }
    size_t len;
    char32_t value;
    char32_t minimum;
    // The lead byte gives the length and the top bits of the value; minimum is the smallest code
    // point that needs this length.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below from
    // reading past the end.
    if (offset + len > s.size()) return 0;
    for (size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(offset + i);
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, values beyond Unicode and surrogates. C0 80 decodes to 0, below the
    // minimum 0x80, and ED A0 80 decodes to 0xD800, so both give 0.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    if (cp) *cp = value;
    return len;
}

// Bytes of the character at offset (an invalid byte is one character).
size_t CharBytes(const std::string& s, size_t offset) {
    // The result is at least 1, so loops that step by it come to an end even on invalid text.
    const size_t len = SequenceLength(s, offset);
    return len ? len : 1;
}

// Each valid character passed through map; invalid bytes are kept as they are.
template <typename Map>
std::string MapChars(const std::string& s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t len = SequenceLength(s, i, &cp);
        // Only one byte is taken, and the next one is tried afresh as the start of a sequence.
        if (len == 0) {
            out += s[i++];
            continue;
        }
        const char32_t mapped = map(cp);
        if (mapped == cp) {
            out.append(s, i, len);
        } else {
            out += CodePointToUtf8(mapped);
        }
        i += len;
    }
    return out;
}

// Latin letters of Windows-1252 whose other case lies outside Latin-1.
struct CasePair {
    char32_t upper, lower;
};
constexpr CasePair kExtraCasePairs[] = {
    {0x0160, 0x0161}, {0x0152, 0x0153}, {0x017D, 0x017E}, {0x0178, 0x00FF}};

// Covers a-z, the accented Latin-1 letters and the pairs above; other characters come back
// unchanged. 0xF7 is the division sign, which has no case, and 0xFF is left to the table because
// its capital is U+0178.
char32_t UpperLatin(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    for (const auto& p : kExtraCasePairs)
        if (c == p.lower) return p.upper;
    return c;
}

// Mirror of UpperLatin. 0xD7 is the multiplication sign, and the range stops at 0xDE because 0xDF,
// the sharp s, is already a small letter.
char32_t LowerLatin(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    for (const auto& p : kExtraCasePairs)
        if (c == p.upper) return p.lower;
    return c;
}

// Case folding keeps every byte length (the pairs are both one or both two bytes), so
// byte offsets found in folded text hold in the original.
std::string Fold(const std::string& s) { return AnsiUpperCase(s); }

// Windows-1252 0x80..0x9F; the five undefined bytes map to the C1 controls, as Windows does.
constexpr char32_t kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

[[noreturn]] void RaiseConversion(const std::string& s, const char* kind) {
    throw EConversionError("'" + s + "' is not a valid " + kind + " value");
}

// Integer text: leading blanks, optional sign, decimal digits or "$"/"0x" hex digits.
bool ParseInt64(const std::string& s, int64_t& out) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    // Nothing is left after the blanks, sign or prefix, as in "-", "$" or "0x".
    if (i >= s.size()) return false;
    uint64_t magnitude = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    auto [end, ec] = std::from_chars(first, last, magnitude, base);
    // The whole rest must be digits, so trailing blanks fail here, unlike in ParseDouble. Parsing
    // into an unsigned type accepts no sign, so "--5" and "$-5" fail too.
    if (ec != std::errc() || end != last) return false;
    // The negative side reaches one further, to 2^63. Hex digits follow the same limits:
    // "$FFFFFFFFFFFFFFFF" is refused, not read as -1.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    if (magnitude > limit) return false;
    // Negating while still unsigned avoids signed overflow for the lowest value, whose magnitude
    // does not fit int64_t.
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Float text: blanks, sign, digits with one decimal separator, optional exponent, blanks.
bool ParseDouble(const std::string& s, double& out, char decimalSeparator) {
    size_t i = 0;
    const auto blank = [&](size_t k) { return k < s.size() && (s[k] == ' ' || s[k] == '\t'); };
    const auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    while (blank(i)) ++i;
    // The number is rebuilt in the form from_chars reads: "." as the separator whatever the caller
    // uses, and no leading "+", which from_chars refuses.
    std::string text;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') text += '-';
        ++i;
    }
    // Counts digits on both sides of the separator, so ".5" and "5." pass while a lone "." fails.
    int digits = 0;
    for (; digit(i); ++i, ++digits) text += s[i];
    if (i < s.size() && s[i] == decimalSeparator) {
        text += '.';
        for (++i; digit(i); ++i, ++digits) text += s[i];
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        text += 'e';
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) text += s[i++];
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
        if (!digit(i)) return false;
        for (; digit(i); ++i) text += s[i];
    }
    while (blank(i)) ++i;
    if (i != s.size()) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Values out of range for a double, such as "1e999", set ec and fail. out is written only on
    // success, so the caller's variable keeps its value otherwise.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// Moves offset past the character it returns; offset must be below s.size(). An invalid byte comes
// back as its own value, so a stray E9 reads as U+00E9.
char32_t NextCodePoint(const std::string& s, size_t& offset) {
    char32_t cp = 0;
    const size_t len = SequenceLength(s, offset, &cp);
    if (len == 0) return static_cast<unsigned char>(s[offset++]);
    offset += len;
    return cp;
}

// Encodes cp as given, without checking for surrogates or values above 0x10FFFF. Example: U+20AC
// takes the three-byte branch and gives E2 82 AC.
std::string CodePointToUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Walks the whole text, so the cost grows with its size; avoid calling it in a loop condition.
int Length(const std::string& s) {
    int count = 0;
    for (size_t i = 0; i < s.size(); i += CharBytes(s, i)) ++count;
    return count;
}

// index counts from 1. An index of 1 or less gives 0 and one past the end gives s.size(), so the
// result can be passed to substr as it is.
size_t ByteOffsetOfChar(const std::string& s, int index) {
    size_t offset = 0;
    for (int c = 1; c < index && offset < s.size(); ++c) offset += CharBytes(s, offset);
    return std::min(offset, s.size());
}

std::string Copy(const std::string& s, int index, int count) {
    if (count <= 0) return "";
    // An index below 1 is taken as 1 and does not shorten count.
    const size_t begin = ByteOffsetOfChar(s, std::max(index, 1));
    // A count up to the largest int ("the rest of the text") must not overflow.
    const int stop = std::min(count, std::numeric_limits<int>::max() - 1) + 1;
    // Character count + 1 of the rest starts right where the copy ends. Copy("aéb", 2, 1): begin
    // is 1, the rest is "éb", its second character starts at byte 2, so end is 3 and the result is
    // "é".
    const size_t end = begin + ByteOffsetOfChar(s.substr(begin), stop);
    return s.substr(begin, end - begin);
}

// Gives the byte offset s.find would give, whichever search runs. A start beyond the text goes to
// s.find, which answers npos, so the subtraction below cannot wrap.
size_t FindMarkup(const std::string& s, const std::string& sub, size_t from) {
    // The C library's substring search costs the same on any text; the plain one is faster
    // where the first character is rare.
    if (sub.size() < 3 || sub[0] != '<' || from > s.size()) return s.find(sub, from);
    const void* found = memmem(s.data() + from, s.size() - from, sub.data(), sub.size());
    // The pointer is measured from the start of s, not from the starting offset.
    return found ? static_cast<size_t>(static_cast<const char*>(found) - s.data()) : std::string::npos;
}

// Case-sensitive. The result is a character position from 1, and 0 means not found, an empty sub
// or an offset outside the text.
int Pos(const std::string& sub, const std::string& s, int offset) {
    if (sub.empty() || offset < 1) return 0;
    const size_t from = ByteOffsetOfChar(s, offset);
    if (from >= s.size()) return 0;
    const size_t found = s.find(sub, from);
    if (found == std::string::npos) return 0;
    // Turns the byte offset into a position: "b" in "aéb" is found at byte 3, two characters stand
    // before it, so the answer is 3.
    return Length(s.substr(0, found)) + 1;
}

std::string LeftStr(const std::string& s, int count) { return Copy(s, 1, count); }

std::string RightStr(const std::string& s, int count) {
    const int length = Length(s);
    if (count >= length) return s;
    // The last 2 of 5 characters start at 5 - 2 + 1 = 4. A count of 0 comes back from Copy as an
    // empty text.
    return Copy(s, length - count + 1, count);
}

std::string Delete(const std::string& s, int index, int count) {
    // An index outside the text leaves it unchanged, whereas Copy and Insert move an index below 1
    // up to 1.
    if (index < 1 || count <= 0 || index > Length(s)) return s;
    const size_t begin = ByteOffsetOfChar(s, index);
    // The count is capped so that index + count cannot exceed the largest int. Delete("abcdef", 2,
    // 3) cuts bytes 1 to 4 and gives "aef".
    const size_t end = ByteOffsetOfChar(s, index + std::min(count, std::numeric_limits<int>::max() - index));
    return s.substr(0, begin) + s.substr(end);
}

std::string Insert(const std::string& sub, const std::string& s, int index) {
    // An index past the end appends sub.
    const size_t at = ByteOffsetOfChar(s, std::max(index, 1));
    return s.substr(0, at) + sub + s.substr(at);
}

std::string TruncateChars(const std::string& s, int count) { return LeftStr(s, count); }

// Strips blanks and all control characters. The cast matters: where char is signed, bytes of
// non-ASCII characters would be negative and be stripped as well.
std::string TrimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return s.substr(i);
}

std::string TrimRight(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return s.substr(0, n);
}

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

// Changes ASCII letters only. Every byte of a multi-byte UTF-8 character is 0x80 or above, so
// accented text passes through untouched.
std::string UpperCase(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string LowerCase(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string AnsiUpperCase(const std::string& s) { return MapChars(s, UpperLatin); }
std::string AnsiLowerCase(const std::string& s) { return MapChars(s, LowerLatin); }

bool SameText(const std::string& a, const std::string& b) {
    // Safe as an early answer because folding keeps byte lengths.
    if (a.size() != b.size()) return false;
    // Plain ASCII (names, tags) is compared in place; anything else is folded.
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // One byte outside ASCII on either side hands the whole comparison to folded copies.
        if ((x | y) & 0x80) return Fold(a) == Fold(b);
        if (x != y && UpperLatin(x) != UpperLatin(y)) return false;
    }
    return true;
}

// Folds to capitals, so characters between "Z" and "a", such as "_", sort after the letters.
int CompareText(const std::string& a, const std::string& b) { return CompareStr(Fold(a), Fold(b)); }

// Compares by unsigned byte value, which for valid UTF-8 is code point order and not dictionary
// order: "é" sorts after "z".
int CompareStr(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool StartsStr(const std::string& sub, const std::string& s) { return s.starts_with(sub); }
bool EndsStr(const std::string& sub, const std::string& s) { return s.ends_with(sub); }
// Both sides are folded into new strings on each call; an empty sub matches any text.
bool StartsText(const std::string& sub, const std::string& s) { return StartsStr(Fold(sub), Fold(s)); }
bool EndsText(const std::string& sub, const std::string& s) { return EndsStr(Fold(sub), Fold(s)); }

bool ContainsText(const std::string& s, const std::string& sub) {
    return Fold(s).find(Fold(sub)) != std::string::npos;
}

std::string StringReplace(const std::string& s, const std::string& oldPattern,
                          const std::string& newPattern, TReplaceFlags flags) {
    if (oldPattern.empty()) return s;
    const bool ignoreCase = flags & rfIgnoreCase;
    // Only the search uses folded text. Its offsets also hold in s, so the parts kept are copied
    // from s in their original case.
    const std::string folded = ignoreCase ? Fold(s) : std::string();
    const std::string& haystack = ignoreCase ? folded : s;
    const std::string needle = ignoreCase ? Fold(oldPattern) : oldPattern;
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (;;) {
        const size_t found = FindMarkup(haystack, needle, from);
        if (found == std::string::npos) break;
        out.append(s, from, found - from);
        out += newPattern;
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: replacing "a" with "aa" ends.
        from = found + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s, from, std::string::npos);
    return out;
}

std::string ReplaceAll(const std::string& s, const std::string& oldPattern,
                       const std::string& newPattern) {
    return StringReplace(s, oldPattern, newPattern, rfReplaceAll);
}

// An empty text gives no parts, while empty parts inside or at the end are kept: "a,,b" gives
// three and "a," gives two.
std::vector<std::string> Split(const std::string& s, const std::string& delimiter) {
    std::vector<std::string> parts;
    if (s.empty()) return parts;
    if (delimiter.empty()) return {s};
    size_t from = 0;
    for (size_t found; (found = s.find(delimiter, from)) != std::string::npos;) {
        parts.push_back(s.substr(from, found - from));
        from = found + delimiter.size();
    }
    parts.push_back(s.substr(from));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, const std::string& delimiter) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += delimiter;
        out += parts[i];
    }
    return out;
}

// A negative count must become 0 here, as it would turn into a huge size in the string
// constructor.
std::string StringOfChar(char c, int count) { return std::string(std::max(count, 0), c); }

std::string DupeString(const std::string& s, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += s;
    return out;
}

// Quotes inside are doubled: it's becomes 'it''s', which DequotedStr turns back.
std::string QuotedStr(const std::string& s, char quote) {
    const std::string q(1, quote);
    return q + ReplaceAll(s, q, q + q) + q;
}

std::string DequotedStr(const std::string& s, char quote) {
    // A text that does not begin with the quote comes back unchanged.
    if (s.empty() || s[0] != quote) return s;
    std::string out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        if (s[i] != quote) {
            // A doubled quote stands for one, and the extra step of i keeps its second half from
            // being taken as the closing quote.
            out += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == quote) {
            out += quote;
            ++i;
        } else {
            return out;  // closing quote; anything after it is dropped
        }
    }
    return s;  // no closing quote: not a quoted text
}

// Joining the parts without a delimiter gives the original bytes back, since invalid bytes are
// kept as parts of their own.
std::vector<std::string> Utf8Chars(const std::string& s) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < s.size();) {
        const size_t len = CharBytes(s, i);
        chars.push_back(s.substr(i, len));
        i += len;
    }
    return chars;
}

bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t len = SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string Win1252ToUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            // From 0xA0 on, Windows-1252 and Unicode agree, so only 0x80 to 0x9F need the table:
            // byte 0x80 becomes U+20AC.
            out += CodePointToUtf8(b < 0xA0 ? kWin1252High[b - 0x80] : b);
        }
    }
    return out;
}

// Loses what the code page lacks: each such character, and each invalid byte, becomes one "?".
std::string Utf8ToWin1252(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t len = SequenceLength(s, i, &cp);
        i += len ? len : 1;
        if (len == 0) {
            out += '?';
        } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
        } else {
            // The position in the table gives the byte: U+20AC is entry 0, hence 0x80. The five C1
            // controls in the table come back as their own bytes; other C1 controls become "?".
            const auto* hit = std::find(std::begin(kWin1252High), std::end(kWin1252High), cp);
            out += hit != std::end(kWin1252High) ? static_cast<char>(0x80 + (hit - kWin1252High)) : '?';
        }
    }
    return out;
}

// Decided for the text as a whole: a single invalid byte makes every byte be read as Windows-1252.
std::string EnsureUtf8(const std::string& s) { return IsValidUtf8(s) ? s : Win1252ToUtf8(s); }

std::string StripUtf8Bom(const std::string& s) {
    return s.starts_with("\xEF\xBB\xBF") ? s.substr(3) : s;
}

namespace {

// UTF-16 code units after a byte-order mark to UTF-8; a lone surrogate or an odd final byte
// becomes U+FFFD.
std::string Utf16ToUtf8(const std::string& s, bool bigEndian) {
    // Reads two bytes, so i + 1 must be below s.size(); the conditions below see to that before
    // each call.
    const auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::string out;
    size_t i = 2;
    for (; i + 1 < s.size(); i += 2) {
        char32_t cp = unit(i);
        // A high surrogate counts only with a complete low one behind it. D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = U+1F600, and the extra step skips the second unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < s.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        out += CodePointToUtf8(cp);
    }
    if (i < s.size()) out += CodePointToUtf8(0xFFFD);
    return out;
}

}  // namespace

// The byte-order mark decides first and is dropped. UTF-16 is recognised only by its mark; without
// one the bytes are read as UTF-8 or else Windows-1252.
std::string DecodeTextBytes(const std::string& s) {
    if (s.starts_with("\xEF\xBB\xBF")) return EnsureUtf8(s.substr(3));
    if (s.starts_with("\xFF\xFE")) return Utf16ToUtf8(s, false);
    if (s.starts_with("\xFE\xFF")) return Utf16ToUtf8(s, true);
    return EnsureUtf8(s);
}

// ASCII digits only; an empty text, a sign or a blank gives false.
bool IsDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares single bytes, so set should hold ASCII characters only.
bool CharInSet(char c, const std::string& set) { return set.find(c) != std::string::npos; }

std::string IntToStr(int64_t v) { return std::to_string(v); }

std::string IntToHex(uint64_t v, int digits) {
    // 64 bits need at most 16 hex digits, so to_chars cannot run out of room.
    char buffer[17];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, 16);
    std::string hex = UpperCase(std::string(buffer, end));
    // digits is a minimum width: 255 with 4 gives "00FF", while longer numbers are not cut.
    if (static_cast<int>(hex.size()) < digits) hex.insert(0, digits - hex.size(), '0');
    return hex;
}

// Parses in 64 bits and then checks the int range, so "$FFFFFFFF" is refused as 4294967295. v is
// left alone on failure.
bool TryStrToInt(const std::string& s, int& v) {
    int64_t wide = 0;
    if (!ParseInt64(s, wide) || wide < std::numeric_limits<int>::min() ||
        wide > std::numeric_limits<int>::max())
        return false;
    v = static_cast<int>(wide);
    return true;
}

int StrToInt(const std::string& s) {
    int v = 0;
    if (!TryStrToInt(s, v)) RaiseConversion(s, "integer");
    return v;
}

int64_t StrToInt64(const std::string& s) {
    int64_t v = 0;
    if (!ParseInt64(s, v)) RaiseConversion(s, "integer");
    return v;
}

int StrToIntDef(const std::string& s, int def) {
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(const std::string& s, int64_t def) {
    int64_t v = 0;
    return ParseInt64(s, v) ? v : def;
}

bool TryStrToFloat(const std::string& s, double& v, char decimalSeparator) {
    return ParseDouble(s, v, decimalSeparator);
}

double StrToFloat(const std::string& s, char decimalSeparator) {
    double v = 0;
    if (!ParseDouble(s, v, decimalSeparator)) RaiseConversion(s, "floating point");
    return v;
}

double StrToFloatDef(const std::string& s, double def, char decimalSeparator) {
    double v = 0;
    return ParseDouble(s, v, decimalSeparator) ? v : def;
}

namespace {

// Digits and exponent laid out plainly, or with an exponent ("1E20", "1.5E-7") below
// 1E-5 and from 10^plainDigits on, as the Windows runtime's general form does.
std::string LayoutGeneral(const std::string& sci, int plainDigits, char decimalSeparator) {
    const size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    // Without the point, the exponent alone says where the separator goes. Trailing zeros from a
    // fixed precision are then dropped, but one digit stays so that zero remains "0".
    std::string digits = ReplaceAll(mantissa, ".", "");
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const std::string sep(1, decimalSeparator);
    std::string out;
    // With 15 plain digits, 1e14 is still written out in full and 1e15 becomes "1E15"; 0.00001
    // stays plain as its exponent is exactly -5.
    if (exponent >= plainDigits || exponent < -5) {
        out = digits.substr(0, 1) + (digits.size() > 1 ? sep + digits.substr(1) : "") + "E" +
              std::to_string(exponent);
    } else if (exponent < 0) {
        // For 1.2e-04 this puts three zeros before the digits: "0.00012".
        out = "0" + sep + std::string(-exponent - 1, '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
        // Whole numbers get back the zeros dropped above: 1.2e+03 has digits "12" and needs four
        // places, giving "1200".
        out = digits + std::string(exponent + 1 - digits.size(), '0');
    } else {
        // 1.2345e+02 has three digits before the separator: "123.45".
        out = digits.substr(0, exponent + 1) + sep + digits.substr(exponent + 1);
    }
    // Negative zero is written as plain "0".
    return negative && digits != "0" ? "-" + out : out;
}

// The float parsers here do not read these texts back, as they hold no digits.
std::string NonFiniteText(double v) {
    if (std::isnan(v)) return "NAN";
    return v > 0 ? "INF" : "-INF";
}

}  // namespace

std::string FloatToStr(double v, char decimalSeparator) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    char buffer[64];
    // Without a precision to_chars gives the shortest digits that read back as the same double, so
    // 0.1 gives "0.1". The 15 only sets where the exponent form begins and rounds nothing.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    return LayoutGeneral(std::string(buffer, end), 15, decimalSeparator);
}

std::string FloatToGeneral(double v, int precision, char decimalSeparator) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    precision = std::clamp(precision, 1, 17);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific,
                                   precision - 1);
    return LayoutGeneral(std::string(buffer, end), precision, decimalSeparator);
}

// Reads "true" and "false" in any case, then any number with ".", where everything but zero is
// true. An empty or other text gives def.
bool StrToBoolDef(const std::string& s, bool def) {
    const std::string t = Trim(s);
    if (SameText(t, "true")) return true;
    if (SameText(t, "false")) return false;
    double number = 0;
    if (ParseDouble(t, number, '.')) return number != 0;
    return def;
}

bool StrToBool(const std::string& s) {
    // Asks with both defaults: readable text gives the same answer twice, while unreadable text
    // returns each default, and that difference raises the error.
    const bool asTrue = StrToBoolDef(s, true);
    if (asTrue != StrToBoolDef(s, false)) RaiseConversion(s, "boolean");
    return asTrue;
}

std::string BoolToStr(bool v, bool useBoolStrs) {
    if (useBoolStrs) return v ? "True" : "False";
    // StrToBool reads "-1" back as true because it is not zero.
    return v ? "-1" : "0";
}

}  // namespace zeb
