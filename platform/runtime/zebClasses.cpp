/*
 * Keeps an ordered list of text lines and converts it to and from line text, delimited text and
 * name=value pairs. The bulk readers parse into a temporary list and pass it to Assign, so the
 * target applies its own sorting and fires OnChange once for the whole load. Sorted lists get
 * their lines through InsertSorted, which relies on the lines already being in TextLess order.
 * Index checks go through operator[], which throws EListError.
 */
#include "platform/runtime/zebClasses.h"

#include <algorithm>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Control characters count as blank too. The cast matters where char is signed: bytes of accented
// UTF-8 letters would be negative and pass as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Quoted item starting at text[i] (the quote): doubled quotes stand for one; without a
// closing quote the item runs to the end. i ends past the closing quote.
std::string ExtractQuoted(const std::string& text, size_t& i, char quote) {
    std::string out;
    // For "a""b",c the result is a"b and i stops at the comma.
    for (++i; i < text.size(); ++i) {
        if (text[i] != quote) {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == quote) {
            out += quote;
            ++i;
        } else {
            ++i;
            break;
        }
    }
    return out;
}

bool TextLess(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

// Places s in a sorted vector; a duplicate (case-insensitive) is ignored, as the runtime's
// sorted lists do by default. Returns its index and whether it was added.
std::pair<int, bool> InsertSorted(std::vector<std::string>& items, const std::string& s) {
    // The items must already be in TextLess order. The search stops at the first item not less
    // than s, so a duplicate can stand nowhere but at that position.
    auto at = std::lower_bound(items.begin(), items.end(), s, TextLess);
    if (at != items.end() && SameText(*at, s)) return {static_cast<int>(at - items.begin()), false};
    at = items.insert(at, s);
    return {static_cast<int>(at - items.begin()), true};
}

}  // namespace

// The members are listed by hand to leave OnChange out; a new setting has to be added here and in
// operator= as well.
TStringList::TStringList(const TStringList& o)
    : fItems(o.fItems),
      fDelimiter(o.fDelimiter),
      fQuoteChar(o.fQuoteChar),
      fNameValueSeparator(o.fNameValueSeparator),
      fStrictDelimiter(o.fStrictDelimiter),
      fSorted(o.fSorted) {}

// The target keeps its own OnChange and fires it after the lines and settings are in place.
// Assigning a list to itself does nothing and fires nothing.
TStringList& TStringList::operator=(const TStringList& o) {
    if (this == &o) return *this;
    fDelimiter = o.fDelimiter;
    fQuoteChar = o.fQuoteChar;
    fNameValueSeparator = o.fNameValueSeparator;
    fStrictDelimiter = o.fStrictDelimiter;
    fSorted = o.fSorted;
    fItems = o.fItems;
    Changed();
    return *this;
}

const std::string& TStringList::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return fItems[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const std::string& s) {
    if (fSorted) throw EListError("Operation not allowed on sorted list");
    (void)(*this)[index];
    fItems[static_cast<size_t>(index)] = s;
    Changed();
}

// Returns the position where the line now stands. In a sorted list a duplicate returns the index
// of the line already there, without an event.
int TStringList::Add(const std::string& s) {
    if (!fSorted) {
        fItems.push_back(s);
        Changed();
        return Count() - 1;
    }
    const auto [index, added] = InsertSorted(fItems, s);
    if (added) Changed();
    return index;
}

void TStringList::Insert(int index, const std::string& s) {
    if (fSorted) throw EListError("Operation not allowed on sorted list");
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    fItems.insert(fItems.begin() + index, s);
    Changed();
}

void TStringList::Delete(int index) {
    (void)(*this)[index];
    fItems.erase(fItems.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (fItems.empty()) return;
    fItems.clear();
    Changed();
}

// Copies lines but not settings, so a sorted target reorders them and drops duplicates.
void TStringList::Assign(const TStringList& o) {
    if (this == &o) return;
    // Clears the vector directly, as Clear would fire an event of its own.
    fItems.clear();
    AddStrings(o);
    // AddStrings stays silent when there is nothing to add, so the event for the emptied list
    // comes from here.
    if (o.fItems.empty()) Changed();
}

void TStringList::AddStrings(const TStringList& o) {
    // Adding to the vector while walking it would invalidate the loop's iterators, hence the copy.
    const std::vector<std::string> items = o.fItems;  // o may be this list
    if (items.empty()) return;
    for (const std::string& s : items) {
        if (fSorted) InsertSorted(fItems, s);
        else fItems.push_back(s);
    }
    Changed();
}

int TStringList::IndexOf(const std::string& s) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (SameText(fItems[i], s)) return static_cast<int>(i);
    return -1;
}

int TStringList::IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < fItems.size(); ++i) {
        // The first separator counts: in a=b=c the name is a and the value b=c. A line without a
        // separator has no name and is skipped.
        const size_t sep = fItems[i].find(fNameValueSeparator);
        if (sep != std::string::npos && SameText(fItems[i].substr(0, sep), name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string TStringList::Text() const {
    std::string out;
    for (const std::string& s : fItems) out += s + "\r\n";
    return out;
}

void TStringList::SetText(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF is one break, so its second character is stepped over; otherwise each such line
        // would be followed by an empty one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last break is a line too, but a final break adds no empty one: both "a\r\nb"
    // and "a\r\nb\r\n" give two lines.
    if (start < text.size()) lines.push_back(text.substr(start));
    TStringList parsed;
    parsed.fItems = std::move(lines);
    Assign(parsed);
}

std::string TStringList::DelimitedText() const {
    // A single empty line is written as a pair of quotes, because an empty text reads back as a
    // list without lines.
    if (fItems.size() == 1 && fItems[0].empty()) return std::string(2, fQuoteChar);
    std::string out;
    for (size_t i = 0; i < fItems.size(); ++i) {
        const std::string& s = fItems[i];
        // Blanks need quotes just in loose mode, where the reader would split on them: the lines
        // "a b" and "c" become "a b",c there and a b,c in strict mode.
        const bool quote = std::any_of(s.begin(), s.end(), [&](char c) {
            return c == fQuoteChar || c == fDelimiter || c == '\0' ||
                   (!fStrictDelimiter && IsBlank(c));
        });
        if (i > 0) out += fDelimiter;
        out += quote ? QuotedStr(s, fQuoteChar) : s;
    }
    return out;
}

void TStringList::SetDelimitedText(const std::string& text) {
    // In loose mode blanks separate items as the delimiter does, so a b,c gives three items; in
    // strict mode it gives two.
    const bool loose = !fStrictDelimiter;
    auto skipBlanks = [&](size_t& i) {
        while (loose && i < text.size() && IsBlank(text[i])) ++i;
    };
    TStringList parsed;
    size_t i = 0;
    skipBlanks(i);
    while (i < text.size()) {
        std::string item;
        if (text[i] == fQuoteChar) {
            item = ExtractQuoted(text, i, fQuoteChar);
        } else {
            const size_t from = i;
            while (i < text.size() && text[i] != fDelimiter && !(loose && IsBlank(text[i]))) ++i;
            item = text.substr(from, i - from);
        }
        parsed.fItems.push_back(item);
        skipBlanks(i);
        if (i < text.size() && text[i] == fDelimiter) {
            // Without this the text a, would lose its last, empty item, since the loop ends right
            // after the delimiter.
            if (i + 1 == text.size()) parsed.fItems.emplace_back();  // a final delimiter
            ++i;
            skipBlanks(i);
        }
    }
    Assign(parsed);
}

std::string TStringList::CommaText() const {
    // A temporary list leaves this list's own delimiter and quote character untouched.
    TStringList view;
    view.fItems = fItems;
    view.fStrictDelimiter = fStrictDelimiter;
    return view.DelimitedText();  // ',' and '"' are the defaults
}

void TStringList::SetCommaText(const std::string& text) {
    TStringList parsed;
    parsed.fStrictDelimiter = fStrictDelimiter;
    parsed.SetDelimitedText(text);
    Assign(parsed);
}

std::string TStringList::Names(int index) const {
    const std::string& s = (*this)[index];
    const size_t sep = s.find(fNameValueSeparator);
    return sep == std::string::npos ? std::string() : s.substr(0, sep);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& s = (*this)[index];
    const size_t sep = s.find(fNameValueSeparator);
    return sep == std::string::npos ? std::string() : s.substr(sep + 1);
}

std::string TStringList::Values(const std::string& name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

// Changes the first line with that name. An empty value for a missing name does nothing.
void TStringList::SetValues(const std::string& name, const std::string& value) {
    const int i = IndexOfName(name);
    const std::string line = name + fNameValueSeparator + value;
    if (value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i < 0) {
        Add(line);
    } else if (fSorted) {
        // SetStrings throws on a sorted list, and the new text may belong elsewhere in the order.
        fItems.erase(fItems.begin() + i);  // re-placed by Add, which reports the change
        Add(line);
    } else {
        SetStrings(i, line);
    }
}

void TStringList::SetSorted(bool v) {
    // Switching sorting off keeps the present order and fires no event. Switching it on orders the
    // lines but leaves existing duplicates in place.
    if (fSorted == v) return;
    fSorted = v;
    if (v) Sort();
}

void TStringList::Sort() {
    // A stable sort keeps lines that differ just in letter case in their earlier order.
    std::stable_sort(fItems.begin(), fItems.end(), TextLess);
    Changed();
}

void TStringList::LoadFromFile(const std::string& path) { SetText(LoadTextFile(path)); }

void TStringList::SaveToFile(const std::string& path) const { SaveStringToFile(path, Text()); }

void TStringList::Changed() {
    if (OnChange) OnChange(*this);
}

}  // namespace zeb
