#pragma once
// Text helpers. Texts are UTF-8; lengths, positions and counts are in characters
// (code points) and positions are 1-based, as the Windows runtime counts them.
#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

// Characters (code points) of a UTF-8 text; an invalid byte counts as one character.
int Length(const std::string& s);
// Count characters starting at 1-based character index; out of range gives "" or the rest.
std::string Copy(const std::string& s, int index, int count);
// Byte offset of the first sub in s at or after byte offset from, as s.find(sub, from)
// gives it (npos when absent), made for looking up tags in markup: the plain search stops
// at each occurrence of the first character, and a tag's "<" comes every few bytes.
size_t FindMarkup(const std::string& s, const std::string& sub, size_t from = 0);
// 1-based character position of sub in s at or after offset; 0 when absent.
int Pos(const std::string& sub, const std::string& s, int offset = 1);
std::string LeftStr(const std::string& s, int count);
std::string RightStr(const std::string& s, int count);
// Deletes count characters at the 1-based character index.
std::string Delete(const std::string& s, int index, int count);
// Inserts sub before the 1-based character index.
std::string Insert(const std::string& sub, const std::string& s, int index);
// Byte offset of the 1-based character index (s.size() past the end).
size_t ByteOffsetOfChar(const std::string& s, int index);
// The text cut to at most count characters, never inside a multi-byte character.
std::string TruncateChars(const std::string& s, int count);

// Trim removes spaces and control characters (<= ' ') at both ends.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);

// ASCII only.
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
// ASCII and the Latin-1 letters (á -> Á, ç -> Ç ...).
std::string AnsiUpperCase(const std::string& s);
std::string AnsiLowerCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);  // ASCII/Latin case-insensitive
int CompareText(const std::string& a, const std::string& b);
int CompareStr(const std::string& a, const std::string& b);
bool StartsText(const std::string& sub, const std::string& s);
bool EndsText(const std::string& sub, const std::string& s);
bool StartsStr(const std::string& sub, const std::string& s);
bool EndsStr(const std::string& sub, const std::string& s);
bool ContainsText(const std::string& s, const std::string& sub);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = int;
std::string StringReplace(const std::string& s, const std::string& oldPattern,
                          const std::string& newPattern, TReplaceFlags flags);
// Every occurrence replaced, case-sensitive.
std::string ReplaceAll(const std::string& s, const std::string& oldPattern,
                       const std::string& newPattern);

// Parts between the delimiters; an empty text gives no parts, an empty delimiter the whole text.
std::vector<std::string> Split(const std::string& s, const std::string& delimiter);
std::string Join(const std::vector<std::string>& parts, const std::string& delimiter);
std::string StringOfChar(char c, int count);
std::string DupeString(const std::string& s, int count);
std::string QuotedStr(const std::string& s, char quote = '\'');
std::string DequotedStr(const std::string& s, char quote = '\'');

// Characters one by one (each element one code point's bytes).
std::vector<std::string> Utf8Chars(const std::string& s);
// Code point at a byte offset, advancing it; invalid bytes decode as themselves.
char32_t NextCodePoint(const std::string& s, size_t& offset);
std::string CodePointToUtf8(char32_t cp);
bool IsValidUtf8(const std::string& s);
// Windows-1252 bytes to UTF-8.
std::string Win1252ToUtf8(const std::string& s);
// UTF-8 to Windows-1252 (characters outside it become '?').
std::string Utf8ToWin1252(const std::string& s);
// A text as UTF-8: kept when valid UTF-8, otherwise read as Windows-1252.
std::string EnsureUtf8(const std::string& s);
// Leading UTF-8 byte-order mark removed.
std::string StripUtf8Bom(const std::string& s);
// Text bytes as UTF-8: a byte-order mark selects the encoding (UTF-8, UTF-16 LE or BE) and is
// removed; without one, valid UTF-8 is kept and anything else is read as Windows-1252.
std::string DecodeTextBytes(const std::string& s);

bool IsDigits(const std::string& s);  // non-empty and only 0-9
bool CharInSet(char c, const std::string& set);

// Number conversions. The raising forms throw EConversionError whose message names
// the text ("'abc' is not a valid integer value").
std::string IntToStr(int64_t v);
std::string IntToHex(uint64_t v, int digits);
int StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
int StrToIntDef(const std::string& s, int def);
int64_t StrToInt64Def(const std::string& s, int64_t def);
bool TryStrToInt(const std::string& s, int& v);
// Floats: "." or the given decimal separator; never the process locale.
double StrToFloat(const std::string& s, char decimalSeparator = '.');
double StrToFloatDef(const std::string& s, double def, char decimalSeparator = '.');
bool TryStrToFloat(const std::string& s, double& v, char decimalSeparator = '.');
// Shortest text that reads back as the same double, "." separator ("1.5", "100").
std::string FloatToStr(double v, char decimalSeparator = '.');
// General form with at most `precision` significant digits, trailing zeros dropped;
// an exponent ("1E20", "1.5E-7") below 1E-5 and from 10^precision on.
std::string FloatToGeneral(double v, int precision, char decimalSeparator = '.');
bool StrToBool(const std::string& s);  // "true"/"false" (any case) or a number; else raises
bool StrToBoolDef(const std::string& s, bool def);
std::string BoolToStr(bool v, bool useBoolStrs = false);  // "-1"/"0" or "True"/"False"

}  // namespace zeb
