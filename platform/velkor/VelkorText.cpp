/*
 * Escapes and unescapes XML by scanning its bytes, without a parser, and holds small helpers for
 * accents, padding, name=value lines, check digits and dates. Escape goes from one '<' to the
 * next: VerbatimEnd and then ScanTag decide whether markup starts there, ScanTag records the
 * ranges of the attribute values, and AppendEscaped rewrites those and the text between the
 * markup. Escape and Unescape share ReferenceLength and so agree on what counts as a reference.
 * Nothing is kept between calls but constant tables.
 */
#include "platform/velkor/VelkorText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string_view>
#include <vector>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::velkor {

namespace {

// Setting bit 0x20 folds upper case onto lower case: 'A' (0x41) becomes 'a' (0x61).
constexpr bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
// Every byte from 0x80 up counts as part of a name, so UTF-8 names pass without being decoded.
constexpr bool IsNameStart(unsigned char c) { return IsAsciiLetter(c) || c == '_' || c == ':' || c >= 0x80; }
constexpr bool IsNameByte(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
// IsNameByte of every byte, looked up in the scan of names.
constexpr auto kNameBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = IsNameByte(static_cast<unsigned char>(c));
    return t;
}();
bool IsNameChar(unsigned char c) { return kNameBytes[c]; }
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the entity or character reference at s[i] == '&' that XML defines without a
// DTD; 0 when there is none.
size_t ReferenceLength(std::string_view s, size_t i) {
    static const char* const kNamed[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    for (const char* n : kNamed)
        if (s.compare(i, std::char_traits<char>::length(n), n) == 0)
            return std::char_traits<char>::length(n);
    if (s.compare(i, 2, "&#") != 0) return 0;
    size_t j = i + 2;
    bool hex = j < s.size() && s[j] == 'x';
    if (hex) ++j;
    size_t digits = j;
    while (j < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[j]))
                                : std::isdigit(static_cast<unsigned char>(s[j]))))
        ++j;
    return j > digits && j < s.size() && s[j] == ';' ? j - i + 1 : 0;
}

bool IsSpecial(char c, bool inText) { return c == '&' || c == '<' || (c == '>' && inText); }

// Text or attribute value with '&', '<' (and in text '>') written as entities; the runs
// between them are copied as they stand.
void AppendEscaped(std::string& out, std::string_view s, size_t from, size_t to, bool inText) {
    for (size_t i = from; i < to;) {
        size_t run = i;
        while (run < to && !IsSpecial(s[run], inText)) ++run;
        out.append(s, i, run - i);
        if (run == to) return;
        const char c = s[run];
        const size_t ref = c == '&' ? ReferenceLength(s, run) : 0;
        if (ref) out.append(s, run, ref);
        else out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
        // Moves past the whole reference, or past the single character just replaced, so the loop
        // always advances.
        i = run + std::max<size_t>(ref, 1);
    }
}

// Index just past the name that starts at j, or npos when no name starts there.
size_t NameEnd(std::string_view s, size_t j) {
    if (j >= s.size() || !IsNameStart(s[j])) return std::string::npos;
    while (j < s.size() && IsNameChar(s[j])) ++j;
    return j;
}

size_t SkipBlanks(std::string_view s, size_t j) {
    while (j < s.size() && IsBlank(s[j])) ++j;
    return j;
}

// Byte ranges of a tag's attribute values.
using TValueRanges = std::vector<std::pair<size_t, size_t>>;

// The index past the start or end tag at s[i] == '<', with the ranges of its attribute
// values in values; npos when the text there is not a tag.
size_t ScanTag(std::string_view s, size_t i, TValueRanges& values) {
    values.clear();
    size_t j = i + 1;
    bool endTag = j < s.size() && s[j] == '/';
    if (endTag) ++j;
    size_t e = NameEnd(s, j);
    if (e == std::string::npos) return e;
    j = e;
    for (;;) {
        j = SkipBlanks(s, j);
        if (j >= s.size()) return std::string::npos;
        if (s[j] == '>') return j + 1;
        if (!endTag && s.compare(j, 2, "/>") == 0) return j + 2;
        // j == e means that no blank followed the tag name. An end tag takes no attributes at all.
        if (endTag || j == e) return std::string::npos;  // attributes need a blank before
        size_t ne = NameEnd(s, j);
        if (ne == std::string::npos) return ne;
        size_t eq = SkipBlanks(s, ne);
        if (eq >= s.size() || s[eq] != '=') return std::string::npos;
        size_t q = SkipBlanks(s, eq + 1);
        if (q >= s.size() || (s[q] != '"' && s[q] != '\'')) return std::string::npos;
        size_t close = s.find(s[q], q + 1);
        if (close == std::string::npos) return close;
        values.emplace_back(q + 1, close);
        j = close + 1;
        // From here on e can no longer equal j; the check on the next line enforces the separator
        // after a value instead.
        e = std::string::npos;  // the next attribute needs a blank first
        if (j < s.size() && !IsBlank(s[j]) && s[j] != '>' && s[j] != '/') return std::string::npos;
    }
}

// The tag s[i, end) as it stands but for its attribute values, which are escaped.
void AppendTag(std::string& out, std::string_view s, size_t i, size_t end, const TValueRanges& values) {
    for (const auto& [from, to] : values) {
        out.append(s, i, from - i);
        AppendEscaped(out, s, from, to, false);
        i = to;
    }
    out.append(s, i, end - i);
}

// Index past the comment, CDATA section, processing instruction or declaration at s[i],
// or npos when none starts there.
size_t VerbatimEnd(std::string_view s, size_t i) {
    if (i + 1 >= s.size() || (s[i + 1] != '!' && s[i + 1] != '?')) return std::string::npos;
    static const std::pair<const char*, const char*> kForms[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (const auto& [open, close] : kForms) {
        if (s.compare(i, std::char_traits<char>::length(open), open) != 0) continue;
        size_t e = s.find(close, i + std::char_traits<char>::length(open));
        return e == std::string::npos ? e : e + std::char_traits<char>::length(close);
    }
    if (s.compare(i, 2, "<!") == 0 && i + 2 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 2]))) {
        // A '>' inside the brackets does not end the declaration: in <!DOCTYPE a [<!ELEMENT a
        // ANY>]> only the last one is at depth 0.
        int depth = 0;  // a DOCTYPE with an internal subset in brackets
        for (size_t j = i + 2; j < s.size(); ++j) {
            if (s[j] == '[') ++depth;
            else if (s[j] == ']') --depth;
            else if (s[j] == '>' && depth <= 0) return j + 1;
        }
    }
    return std::string::npos;
}

const std::map<std::string, std::string>& AccentTable() {
    static const std::map<std::string, std::string> table = [] {
        // Both strings are paired by position, one UTF-8 character here to one byte in plain. An
        // addition must go to the same place in both, or every later pair shifts.
        const std::string accented =
            "áàâäãåÁÀÂÄÃÅéèêëÉÈÊËíìîïÍÌÎÏóòôöõÓÒÔÖÕúùûüÚÙÛÜçÇñÑýÿÝºª";
        const std::string plain = "aaaaaaAAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcCnNyyYoa";
        std::map<std::string, std::string> t;
        std::vector<std::string> from = Utf8Chars(accented);
        for (size_t i = 0; i < from.size() && i < plain.size(); ++i) t[from[i]] = plain.substr(i, 1);
        return t;
    }();
    return table;
}

// With a list in only, a character must be both in the table and in the list to change: "ãç" turns
// "ação é" into "acao é". A listed character without a table entry stays as it is.
std::string ReplaceAccents(const std::string& text, const std::string* only) {
    const auto& table = AccentTable();
    std::string out;
    out.reserve(text.size());
    for (const std::string& ch : Utf8Chars(text)) {
        auto it = table.find(ch);
        bool listed = !only || only->find(ch) != std::string::npos;
        out += it != table.end() && listed ? it->second : ch;
    }
    return out;
}

// Modulo 11 check of count digits starting at index first, each computed over all digits before
// it, so the second covers the first. The weights are laid out for the last check digit, and an
// earlier one starts further into the array. For "00000000191" with the CPF weights: 1*2 = 2,
// remainder 2, digit 11-2 = 9; then 1*3 + 9*2 = 21, remainder 10, digit 1.
bool CheckDigitsMatch(const std::string& digits, int first, const int* weights, int count) {
    // The caller guarantees digits only and a length of at least first + count; neither is checked
    // here.
    for (int d = 0; d < count; ++d) {
        int pos = first + d, sum = 0;
        for (int i = 0; i < pos; ++i) sum += (digits[i] - '0') * weights[i + (count - d) - 1];
        int r = sum % 11;
        if (digits[pos] - '0' != (r < 2 ? 0 : 11 - r)) return false;
    }
    return true;
}

}  // namespace

// Repairs XML whose text or attribute values hold bare special characters and leaves the markup
// alone: <a b="1<2">x & y</a> becomes <a b="1&lt;2">x &amp; y</a>. Comments, CDATA sections,
// processing instructions and declarations are copied unchanged.
std::string Escape(const std::string& aXml) {
    const std::string_view s = aXml;  // the scans below read it through a view
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    // text marks where the text not yet written begins, i where the search goes on. A '<' that is
    // no markup moves only i, so it is escaped later with the text around it.
    size_t i = 0, text = 0;
    TValueRanges values;
    while ((i = s.find('<', i)) != std::string::npos) {
        size_t end = VerbatimEnd(s, i);
        values.clear();
        if (end == std::string::npos) end = ScanTag(s, i, values);
        if (end == std::string::npos) {  // a '<' of the text
            ++i;
            continue;
        }
        AppendEscaped(out, s, text, i, true);
        AppendTag(out, s, i, end, values);
        i = text = end;
    }
    AppendEscaped(out, s, text, s.size(), true);
    return out;
}

// One pass, so the output is not read again: "&amp;lt;" gives "&lt;", not "<". Anything that
// ReferenceLength does not recognise is copied as it stands.
std::string Unescape(const std::string& aXml) {
    static const std::map<std::string, std::string> kNamed = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    out.reserve(aXml.size());
    for (size_t i = 0; i < aXml.size(); ++i) {
        size_t len = aXml[i] == '&' ? ReferenceLength(aXml, i) : 0;
        if (!len) {
            out += aXml[i];
            continue;
        }
        std::string ref = aXml.substr(i, len);
        auto it = kNamed.find(ref);
        if (it != kNamed.end()) out += it->second;
        else {
            bool hex = ref[2] == 'x';
            // At most eight digits get past this, in either base, so stoul below cannot overflow.
            if (len > (hex ? 12u : 11u)) {  // beyond U+10FFFF in any case
                out += ref;
                i += len - 1;
                continue;
            }
            unsigned long cp = std::stoul(ref.substr(hex ? 3 : 2, len - (hex ? 4 : 3)), nullptr, hex ? 16 : 10);
            // A surrogate is no character: its UTF-8 form would not be valid text.
            bool character = cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
            out += character ? CodePointToUtf8(static_cast<char32_t>(cp)) : ref;
        }
        i += len - 1;
    }
    return out;
}

// Replaces every ampersand, also one that starts a reference: "&lt;" becomes "&amp;lt;", where
// Escape would keep it.
std::string ReplaceAmpersandToEntity(const std::string& aValue) {
    return ReplaceAll(aValue, "&", "&amp;");
}

std::string RemoveBOM(const std::string& aXml) { return StripUtf8Bom(aXml); }

std::string RemoveAccents(const std::string& aText) { return ReplaceAccents(aText, nullptr); }

std::string DynamicRemoveAccents(const std::string& aText, const std::string& aCharacters) {
    return ReplaceAccents(aText, &aCharacters);
}

// Pads with zeros on the left: "42" to 5 gives "00042". Text that is already long enough is
// returned whole, never cut.
std::string Czro(const std::string& aText, int aLength) {
    int missing = aLength - Length(aText);
    return missing > 0 ? StringOfChar('0', missing) + aText : aText;
}

// Empty text gives an empty list, not a list with one empty item; an empty delimiter gives the
// whole text as one item.
TStringList ParseString(const std::string& aDelimitedText, const std::string& aDelimiter) {
    TStringList list;
    if (aDelimitedText.empty()) return list;
    if (aDelimiter.empty()) {
        list.Add(aDelimitedText);
        return list;
    }
    for (const std::string& part : Split(aDelimitedText, aDelimiter)) list.Add(part);
    return list;
}

// The first line with that name wins. The value is everything after the first '=', untrimmed, so
// "b=x=y" gives "x=y" for b. An absent name and an empty value both give "".
std::string GetValueParam(const std::string& aParams, const std::string& aParamName) {
    std::string name = Trim(aParamName);
    size_t start = 0;
    while (start <= aParams.size()) {
        // Either line break character ends a line. CR LF thus leaves an empty line between two
        // others, which is skipped for want of an '='.
        size_t end = aParams.find_first_of("\r\n", start);
        if (end == std::string::npos) end = aParams.size();
        std::string line = aParams.substr(start, end - start);
        size_t eq = line.find('=');
        if (eq != std::string::npos && SameText(Trim(line.substr(0, eq)), name))
            return line.substr(eq + 1);
        start = end + 1;
    }
    return "";
}

bool ValidateCPF(const std::string& aCPF) {
    // The first check digit uses 10 down to 2 over nine digits, the second the whole array over
    // ten.
    static const int kWeights[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return aCPF.size() == 11 && IsDigits(aCPF) && CheckDigitsMatch(aCPF, 9, kWeights, 2);
}

bool ValidateCNPJ(const std::string& aCNPJ) {
    // The first check digit starts at the 5 and covers twelve digits, the second starts at the 6
    // and covers thirteen.
    static const int kWeights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return aCNPJ.size() == 14 && IsDigits(aCNPJ) && CheckDigitsMatch(aCNPJ, 12, kWeights, 2);
}

TDateTime XsdDateTimeToDateTime(const std::string& aXsdDateTime) {
    TDateTime dt;
    // Blanks around the value are tolerated; the message shows the text as it was given.
    if (!TryISO8601ToDateTime(Trim(aXsdDateTime), dt))
        throw EServerError("Invalid XML Schema date-time: " + aXsdDateTime);
    return dt;
}

}  // namespace zeb::velkor
