// Cleaning, escaping and cutting of assigned values, and their rendering as XML.
#include "NFeDocumentTestSupport.h"
#include "core/zebNFeException.h"

namespace zeb::test {
namespace {

// Repeats a whole string, not one byte, so it works for "ç" and for entities such as "&amp;". A
// count of zero or less gives an empty string.
std::string Rep(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

class FieldCleaningTest : public NFeDocumentTest {
protected:
    void SetUp() override {
        // The base setup comes first because it prepares ds. The note is then opened before its
        // item, so fields of both can be assigned.
        NFeDocumentTest::SetUp();
        ds.Incluir();
        ds.IncluirItem();
    }
};

// For natOp_B04, with size 60, a value that fits before escaping is kept whole: 30 times "a&" is
// 60 characters, though 180 escaped. A longer one is cut at 60 if escaping did not lengthen it,
// otherwise at 80. So 66 letters and "&&" give 76 and stay whole, while 58 letters and seven "&"
// give 93. The cut at 80 leaves four entities and two characters of a fifth, which are dropped,
// ending at 78.
TEST_F(FieldCleaningTest, AssignedValuesAreCleanedEscapedAndCut) {
    const std::string cdata = "<![CDATA[<b>Lote & validade</b>]]>";
    struct TCaso {
        const char* caso;
        const char* campo;
        std::string valor;
        std::string guardado;
    } casos[] = {
        {"tabs removed from an escaped field", "natOp_B04", "Venda\tde\tmercadoria", "Vendademercadoria"},
        {"tabs kept in a field without escaping", "cProd_I02", "A\tB", "A\tB"},
        {"ampersand stored as its entity", "natOp_B04", "Peças & Cia", "Peças &amp; Cia"},
        {"escaped text is not escaped again", "natOp_B04", "A &amp; B &lt;x&gt; &#233;", "A &amp; B &lt;x&gt; &#233;"},
        {"\"&\" at position 55 of xNome_E04", "xNome_E04", Rep("a", 54) + "&b", Rep("a", 54) + "&amp;b"},
        {"CDATA section of infAdProd_V01 kept", "infAdProd_V01", cdata, cdata},
        {"unclosed CDATA of infAdProd_V01 escaped", "infAdProd_V01", "<![CDATA[<b>x",
         "&lt;![CDATA[&lt;b&gt;x"},
        {"CDATA kept only in infAdProd_V01", "xProd_I04", "<![CDATA[x]]>", "&lt;![CDATA[x]]&gt;"},
        {"70 plain characters cut at tamanho", "natOp_B04", Rep("a", 70), Rep("a", 60)},
        {"sizes count characters, not bytes", "natOp_B04", Rep("ç", 70), Rep("ç", 60)},
        {"lengthened by escaping: kept whole", "natOp_B04", Rep("a", 66) + "&&", Rep("a", 66) + "&amp;&amp;"},
        {"beyond tamanho + 20: cut before a split entity", "natOp_B04", Rep("a", 58) + Rep("&", 7),
         Rep("a", 58) + Rep("&amp;", 4)},
        {"field without escaping cut at its size", "cUF_B02", "3512", "35"},
        {"fits tamanho: kept whole however long escaped", "natOp_B04", Rep("a&", 30), Rep("a&amp;", 30)},
        {"fits tamanho given escaped", "natOp_B04", Rep("&quot;", 60), Rep("&quot;", 60)},
        {"fits tamanho: references count as one", "natOp_B04", Rep("&#233;", 60), Rep("&#233;", 60)},
        {"one beyond tamanho: cut as before", "natOp_B04", Rep("a", 61), Rep("a", 60)},
        {"CDATA fitting by its content", "infAdProd_V01", "<![CDATA[" + Rep("x", 500) + "]]>",
         "<![CDATA[" + Rep("x", 500) + "]]>"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.caso);
        // The cases reuse one record, so a row must set its field in full and cannot rely on a
        // blank start.
        Set(c.campo, c.valor);
        EXPECT_EQ(Get(c.campo), c.guardado);
    }
}

TEST_F(FieldCleaningTest, AmpersandAfterPosition55OfTheRecipientNameIsRefused) {
    Set("xNome_E04", "Anterior");
    try {
        // After 55 letters the "&" is the 56th character, index 55 from zero, and is refused. The
        // table above accepts it one place earlier, after 54 letters.
        Set("xNome_E04", Rep("a", 55) + "&" + Rep("b", 4));
        ADD_FAILURE() << "accepted";
    } catch (const EzebNFeDataSetException& e) {
        EXPECT_EQ(e.Message(), "O campo não suporta o caracter & a partir da posição 55 da String");
    }
    EXPECT_EQ(Get("xNome_E04"), "Anterior");  // the refused value leaves the earlier one
    // A refusal must not leave the field unusable: a later valid value is taken and escaped as
    // usual.
    Set("xNome_E04", "Depois & cia");
    EXPECT_EQ(Get("xNome_E04"), "Depois &amp; cia");
}

// Escaping happens at one of two moments. cProd_I02 is stored raw and escaped on output, while
// natOp_B04 already holds "&amp;" and must not become "&amp;amp;". A value of "null" in any case
// drops the tag. An empty value depends on the field: CNPJ_E02 writes an empty tag, CPF_E03 writes
// nothing.
TEST_F(FieldCleaningTest, EveryValueIsEscapedOnceWhenRendered) {
    TzebNFeCustomDataSet& doc = *ds.ActiveDSVersao();
    struct TCaso {
        const char* campo;
        std::string valor;
        std::string xml;
    } casos[] = {
        {"cProd_I02", "<x/>&\"", "<cProd>&lt;x/&gt;&amp;&quot;</cProd>"},
        {"natOp_B04", "A & B", "<natOp>A &amp; B</natOp>"},
        {"versao_A02", "2\"0", "versao=\"2&quot;0\""},
        {"infAdProd_V01", "<![CDATA[<b>x</b>]]>", "<infAdProd><![CDATA[<b>x</b>]]></infAdProd>"},
        {"xProd_I04", "Ação", "<xProd>Ação</xProd>"},
        {"cProd_I02", "null", ""},
        {"cProd_I02", "NuLL", ""},
        {"CNPJ_E02", "", "<CNPJ></CNPJ>"},
        {"CPF_E03", "", ""},
        {"hH", "7", ""},
    };
    for (const TCaso& c : casos) {
        // The parentheses make a std::string first; adding the literal straight to the char
        // pointer would not compile.
        SCOPED_TRACE(c.campo + (" = " + c.valor));
        Set(c.campo, c.valor);
        EXPECT_EQ(doc.ConvertFieldParaXML(ds.Campo(c.campo)), c.xml);
    }
}

TEST_F(FieldCleaningTest, RecordsAndTemplatesRender) {
    TzebNFeCustomDataSet& doc = *ds.ActiveDSVersao();
    TXmlDataSetNFe& i = *ds.I();
    Set("cProd_I02", "P1");
    Set("CFOP_I08", "5102");
    EXPECT_EQ(doc.ConvertDataSetParaXML(i), "<cProd>P1</cProd><CFOP>5102</CFOP>");
    i.SetTagXML("prod");
    // "@i(*)" expands to the whole record with its wrapper tag, while the lone "(" after the x is
    // dropped.
    EXPECT_EQ(doc.ParserConverter("x(y@i(*)"), "xy<prod><cProd>P1</cProd><CFOP>5102</CFOP></prod>");
    // A single field comes without the wrapper and is found regardless of case; the unset
    // natOp_B04 adds nothing.
    EXPECT_EQ(doc.ParserConverter("<a>@i(CPROD_I02)@b(natOp_B04)</a>"), "<a><cProd>P1</cProd></a>");
    // The output follows the order of the list passed in, not that of the record.
    EXPECT_EQ(doc.ConvertFieldsParaXML(i, {"CFOP_I08", "cProd_I02"}), "<CFOP>5102</CFOP><cProd>P1</cProd>");
    try {
        // One unknown name makes the whole call fail, even though the field before it exists.
        doc.ConvertFieldsParaXML(i, {"cProd_I02", "semCampo_I99"});
        ADD_FAILURE();
    } catch (const EzebDataSetFieldNotFoundException& e) {
        EXPECT_EQ(e.Message(), "Campo semCampo_I99 não encontrado");
    }
    // A group whose only value is "NULL" renders its wrapper alone.
    TXmlDataSetNFe& w = *ds.W();
    Set("vNF_W16", "NULL");
    w.SetTagXML("total");
    EXPECT_EQ(doc.ConvertDataSetParaXML(w), "<total></total>");
    // Without a tag there is no wrapper to write, so the same record gives an empty text.
    w.SetTagXML("");
    EXPECT_EQ(doc.ConvertDataSetParaXML(w), "");
}

}  // namespace
}  // namespace zeb::test
