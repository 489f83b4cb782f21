/*
 * Checks TStringList as line text, as name and value pairs, as delimited text, as a sorted list
 * and as a file. Each test builds its own list, changes it through one of these views and compares
 * the items or the text that result. Settings such as the separator, the delimiter and strict mode
 * decide how later calls read or write, so they are set before the text they apply to.
 */
#include <gtest/gtest.h>

#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebException.h"
#include "support/zebTestSupport.h"

namespace zeb {

namespace {

using Items = std::vector<std::string>;

// Adds item by item instead of going through SetText, so items may hold line breaks, quotes or
// delimiters without being parsed.
TStringList ListOf(const Items& items) {
    TStringList l;
    for (const auto& s : items) l.Add(s);
    return l;
}

}  // namespace

TEST(StringList, TextHasCrLfAfterEveryLine) {
    EXPECT_EQ(ListOf({"a", "b"}).Text(), "a\r\nb\r\n");
    // One empty item and no items at all must differ in the text, or a round trip would lose the
    // item.
    EXPECT_EQ(ListOf({""}).Text(), "\r\n");
    EXPECT_EQ(ListOf({}).Text(), "");
    // A line break ends a line rather than separating two: a final break adds no empty item, so a
    // lone one gives a single empty line. CR LF, LF and CR each count as one break.
    struct Row { const char* text; Items items; } rows[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"", {}},
    };
    for (const auto& r : rows) {
        TStringList l;
        l.SetText(r.text);
        EXPECT_EQ(l.Items(), r.items) << r.text;
    }
}

TEST(StringList, NamesAndValues) {
    TStringList l;
    // Only the first separator splits a line, so Nome has the value A=B. The line semvalor has no
    // name, and looking up the empty name passes over it to reach vazio.
    l.SetText("UF=SP\r\nuf=RJ\r\nNome=A=B\r\nsemvalor\r\n=vazio\r\n");
    struct Row { const char* name; const char* value; } rows[] = {
        {"UF", "SP"}, {"uF", "SP"}, {"NOME", "A=B"}, {"semvalor", ""}, {"", "vazio"}, {"x", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(l.Values(r.name), r.value) << r.name;
    EXPECT_EQ(l.Names(2), "Nome");
    EXPECT_EQ(l.Names(3), "");
    EXPECT_EQ(l.ValueFromIndex(3), "");

    l.SetValues("uf", "MG");  // the first match changes, keeping its own name
    // The line is rewritten with the name as the call spells it: UF=SP becomes uf=MG.
    EXPECT_EQ(l[0], "uf=MG");
    EXPECT_EQ(l[1], "uf=RJ");
    l.SetValues("UF", "");  // an empty value deletes the line
    // With the first match gone, the lookup reaches the second line, uf=RJ.
    EXPECT_EQ(l.Values("UF"), "RJ");
    l.SetValues("CNPJ", "123");
    // A name that is not found is appended as a new line.
    EXPECT_EQ(l[l.Count() - 1], "CNPJ=123");

    l.SetNameValueSeparator(':');
    l.SetText("Host: a=b\r\n");
    // The blank after the separator belongs to the value, and = is now an ordinary character.
    EXPECT_EQ(l.Values("host"), " a=b");
}

TEST(StringList, CommaTextQuoting) {
    // Outside strict mode a blank, tab, comma or quote calls for quotes; in strict mode a blank
    // does not. A lone empty item is written as two quotes, since empty text already means an
    // empty list.
    struct Row { Items items; const char* text; bool strict; } rows[] = {
        {{"a", "b"}, "a,b", false},
        {{"a b", "c"}, "\"a b\",c", false},
        {{"x,y"}, "\"x,y\"", false},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"", false},
        {{"tab\there"}, "\"tab\there\"", false},
        {{""}, "\"\"", false},
        {{"a", "", "b"}, "a,,b", false},
        {{}, "", false},
        {{"ação"}, "ação", false},
        {{"a b", "c"}, "a b,c", true},
        {{"x,y", "q\""}, "\"x,y\",\"q\"\"\"", true},
    };
    for (const auto& r : rows) {
        TStringList l = ListOf(r.items);
        l.SetStrictDelimiter(r.strict);
        EXPECT_EQ(l.CommaText(), r.text);
        TStringList back;
        // Reading depends on the mode as well: outside strict mode the unquoted a b,c would come
        // back as three items.
        back.SetStrictDelimiter(r.strict);
        back.SetCommaText(r.text);
        EXPECT_EQ(back.Items(), r.items) << r.text;
    }
}

TEST(StringList, CommaTextReading) {
    // A trailing delimiter adds an empty item, unlike a trailing line break in SetText. An
    // unclosed quote runs to the end of the text.
    struct Row { const char* text; Items items; bool strict; } rows[] = {
        {"a b, c", {"a", "b", "c"}, false},  // blanks separate too
        {"  \"x\"\"y\"  ,z", {"x\"y", "z"}, false},
        {"a,", {"a", ""}, false},
        {"\"open", {"open"}, false},
        {"A, B ,C", {"A", " B ", "C"}, true},
        {"\"1,2\",3", {"1,2", "3"}, true},
    };
    for (const auto& r : rows) {
        TStringList l;
        l.SetStrictDelimiter(r.strict);
        l.SetCommaText(r.text);
        EXPECT_EQ(l.Items(), r.items) << r.text;
    }
    TStringList l = ListOf({"a;b", "c"});
    l.SetDelimiter(';');
    EXPECT_EQ(l.DelimitedText(), "\"a;b\";c");
    // CommaText keeps to the comma whatever the delimiter is, so a;b needs no quotes here.
    EXPECT_EQ(l.CommaText(), "a;b,c");
}

TEST(StringList, OnChangeSeesEachFinishedChange) {
    TStringList l;
    std::vector<int> counts;
    // The count is taken inside the callback, so a call made before the change was complete would
    // record the old number.
    l.OnChange = [&](TStringList& s) { counts.push_back(s.Count()); };
    l.Add("a");
    l.SetText("x\r\ny\r\nz");  // one change for the whole text
    l.Delete(0);
    l.SetValues("k", "v");
    l.SetValues("k", "");
    l.Clear();
    EXPECT_EQ(counts, (std::vector<int>{1, 3, 2, 3, 2, 0}));
}

TEST(StringList, SortedAndBounds) {
    TStringList l;
    l.SetSorted(true);
    // Order and duplicates ignore case, so ac is dropped because AC is already there.
    for (const char* s : {"pr", "AC", "sp", "ac", "Ba"}) l.Add(s);
    EXPECT_EQ(l.Items(), (Items{"AC", "Ba", "pr", "sp"}));  // a duplicate is ignored
    EXPECT_EQ(l.IndexOf("SP"), 3);
    // Sorting decides where an item goes, so writing to a chosen position is refused.
    EXPECT_THROW(l.SetStrings(0, "x"), EListError);
    EXPECT_THROW(l.Insert(0, "x"), EListError);
    EXPECT_THROW((void)l[4], EListError);
    EXPECT_THROW(l.Delete(-1), EListError);
    // The item AC has no separator and so is no match for the name AC; a new item is added in its
    // sorted place.
    l.SetValues("AC", "12");
    EXPECT_EQ(l.Items(), (Items{"AC", "AC=12", "Ba", "pr", "sp"}));
}

TEST(StringList, FilesAreUtf8WithCrLf) {
    test::TTempDir tmp;
    TStringList l = ListOf({"São Paulo", "Açúcar"});
    l.SaveToFile(tmp / "a.txt");
    EXPECT_EQ(test::ReadFile(tmp / "a.txt"), "S\xC3\xA3o Paulo\r\nA\xC3\xA7\xC3\xBA" "car\r\n");
    // These bytes are not valid UTF-8, so loading has to fall back to Windows-1252; the bare LF
    // and the missing final break are covered too.
    test::WriteFile(tmp / "ansi.txt", "S\xE3o Paulo\nA\xE7\xFA" "car");
    TStringList back;
    back.LoadFromFile(tmp / "ansi.txt");
    EXPECT_EQ(back.Items(), l.Items());
}

}  // namespace zeb
