#pragma once
// TStringList of the Windows runtime: Text with CR LF after every line, Names/Values
// (case-insensitive, first match), CommaText/DelimitedText with the runtime's quoting,
// optional sorting and an OnChange hook (fired once after each change, bulk ones included).
// A copy takes the lines and settings, never the hook. A sorted list ignores a duplicate
// (case-insensitive) and refuses SetStrings/Insert with EListError, as the runtime does.
#include <functional>
#include <string>
#include <vector>

namespace zeb {

class TStringList {
public:
    using TNotifyEvent = std::function<void(TStringList&)>;

    TStringList() = default;
    TStringList(const TStringList& o);
    TStringList& operator=(const TStringList& o);

    int Count() const { return static_cast<int>(fItems.size()); }
    const std::string& operator[](int index) const;  // raises EListError when out of range
    const std::string& Strings(int index) const { return (*this)[index]; }
    void SetStrings(int index, const std::string& s);
    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    void Assign(const TStringList& o);
    void AddStrings(const TStringList& o);
    int IndexOf(const std::string& s) const;  // case-insensitive, as the runtime's default
    int IndexOfName(const std::string& name) const;

    // Lines joined with CR LF after every line; setting splits on CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);
    std::string CommaText() const;
    void SetCommaText(const std::string& text);
    char Delimiter() const { return fDelimiter; }
    void SetDelimiter(char c) { fDelimiter = c; }
    char QuoteChar() const { return fQuoteChar; }
    void SetQuoteChar(char c) { fQuoteChar = c; }
    bool StrictDelimiter() const { return fStrictDelimiter; }
    void SetStrictDelimiter(bool v) { fStrictDelimiter = v; }
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);

    char NameValueSeparator() const { return fNameValueSeparator; }
    void SetNameValueSeparator(char c) { fNameValueSeparator = c; }
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(const std::string& name) const;  // "" when missing
    // Sets name=value (adds when missing); an empty value deletes the line.
    void SetValues(const std::string& name, const std::string& value);

    bool Sorted() const { return fSorted; }
    void SetSorted(bool v);
    void Sort();

    void LoadFromFile(const std::string& path);  // text as LoadTextFile reads it
    void SaveToFile(const std::string& path) const;  // UTF-8, CR LF, atomically

    const std::vector<std::string>& Items() const { return fItems; }

    TNotifyEvent OnChange;

private:
    void Changed();
    std::vector<std::string> fItems;
    char fDelimiter = ',';
    char fQuoteChar = '"';
    char fNameValueSeparator = '=';
    bool fStrictDelimiter = false;
    bool fSorted = false;
};

using TStrings = TStringList;

}  // namespace zeb
