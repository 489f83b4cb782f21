#include <gtest/gtest.h>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorText.h"

namespace zeb::velkor {
namespace {

TEST(VelkorText, EscapeKeepsMarkupAndReferencesAndIsIdempotent) {
    struct TCase {
        const char* In;
        const char* Out;
    } cases[] = {
        {"<a x=\"P&D\">Joe & Sons &#233; &#xE9; &amp; é</a>",
         "<a x=\"P&amp;D\">Joe &amp; Sons &#233; &#xE9; &amp; é</a>"},
        {"<r><v>1 < 2 > 0</v><!-- a & b --><![CDATA[x & <y>]]><e/></r>",
         "<r><v>1 &lt; 2 &gt; 0</v><!-- a & b --><![CDATA[x & <y>]]><e/></r>"},
        {"<?xml version=\"1.0\"?><x>&nbsp;&lt;</x>", "<?xml version=\"1.0\"?><x>&amp;nbsp;&lt;</x>"},
        {"a<b and c", "a&lt;b and c"},
        // Tags as the markup may write them: quotes of both kinds, blanks around "=", an
        // empty element with attributes, an end tag with a blank before ">".
        {"<a x='1 & 2' y = \"<\"\n\tz=\"&lt;\"/><b></b ><c\r\n/>",
         "<a x='1 &amp; 2' y = \"&lt;\"\n\tz=\"&lt;\"/><b></b ><c\r\n/>"},
        // What is not a tag is text: a name that cannot start one, attributes without a
        // blank between them, a value that does not end, an end tag with an attribute.
        {"<1a>&<a b=\"1\"c=\"2\">x</a b=\"1\"><d e=\"open>",
         "&lt;1a&gt;&amp;&lt;a b=\"1\"c=\"2\"&gt;x&lt;/a b=\"1\"&gt;&lt;d e=\"open&gt;"},
        {"<!DOCTYPE x [<!ENTITY a '<&>'>]><?pi <&> ?><x>&#;&#x;&#12</x>",
         "<!DOCTYPE x [<!ENTITY a '<&>'>]><?pi <&> ?><x>&amp;#;&amp;#x;&amp;#12</x>"},
        {"<!x <?x <!--x", "&lt;!x &lt;?x &lt;!--x"},
    };
    for (const TCase& c : cases) {
        std::string once = Escape(c.In);
        EXPECT_EQ(once, c.Out);
        EXPECT_EQ(Escape(once), once) << c.In;
    }
    EXPECT_EQ(Unescape("&lt;a&gt; &amp;lt; &#233;&#x41;&quot;&apos; &bogus;"), "<a> &lt; éA\"' &bogus;");
    // A reference to a surrogate stays as written: decoded, it would not be valid UTF-8.
    EXPECT_EQ(Unescape("&#xD800;&#57343;&#xFFFD;"), "&#xD800;&#57343;\xEF\xBF\xBD");
}

TEST(VelkorText, GetValueParamReadsTheExactKeyOnly) {
    const std::string params =
        "ModeloRetratoCancelamento=cancel.rtm\r\nModeloRetrato=retrato.rtm\r\n"
        " Copias = 2\nVazio=\nComIgual=a=b";
    EXPECT_EQ(GetValueParam(params, "ModeloRetrato"), "retrato.rtm");
    EXPECT_EQ(GetValueParam(params, "modeloretratocancelamento"), "cancel.rtm");
    EXPECT_EQ(GetValueParam(params, "Copias"), " 2");
    EXPECT_EQ(GetValueParam(params, "ComIgual"), "a=b");
    EXPECT_EQ(GetValueParam(params, "Modelo"), "");
    EXPECT_EQ(GetValueParam(params, "Vazio"), "");
}

TEST(VelkorText, CheckDigitsOfCpfAndCnpj) {
    EXPECT_TRUE(ValidateCPF("52998224725"));
    EXPECT_TRUE(ValidateCNPJ("11222333000181"));
    for (const char* bad : {"52998224724", "5299822472", "529.982.247-25", " 52998224725", ""})
        EXPECT_FALSE(ValidateCPF(bad)) << bad;
    for (const char* bad : {"11222333000182", "1122233300018", "11.222.333/0001-81"})
        EXPECT_FALSE(ValidateCNPJ(bad)) << bad;
}

TEST(VelkorText, SmallHelpers) {
    EXPECT_EQ(RemoveAccents("Ação Ñandú º"), "Acao Nandu o");
    EXPECT_EQ(DynamicRemoveAccents("ação é", "ãé"), "açao e");
    EXPECT_EQ(Czro("12", 5), "00012");
    EXPECT_EQ(Czro("123456", 5), "123456");
    EXPECT_EQ(ParseString("a,,b", ",").Count(), 3);
    EXPECT_EQ(ParseString("", ",").Count(), 0);
    EXPECT_EQ(RemoveBOM("\xEF\xBB\xBF<a/>"), "<a/>");
    EXPECT_EQ(ReplaceAmpersandToEntity("a&amp;b"), "a&amp;amp;b");
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(XsdDateTimeToDateTime("2024-01-31T23:30:15-03:00"), y, mo, d, h, mi, s, ms);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2024, 1, 31, 23, 30, 15}));
    EXPECT_THROW(XsdDateTimeToDateTime("31/01/2024"), EServerError);
}

}  // namespace
}  // namespace zeb::velkor
