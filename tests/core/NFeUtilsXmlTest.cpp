/*
 * Checks the helpers that look up elements and attributes in parsed XML, where namespaces and
 * well-formed input matter. Nota and Lote build a batch of two authorised notes, and the tests
 * fetch notes, ids and attributes from it. Fetching a note or its id answers bad input with an
 * empty string, while the attribute and event helpers raise, and both behaviours are pinned.
 */
#include <string>

#include "core/zebNFeUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeUtilsTest.h"

namespace zeb {
namespace {

using test::LogDir;
using test::RaisedBy;

// Two different keys, so that a result shows which note it came from.
const std::string kKey1 = "43171207364617000135550000000120141000120146";
const std::string kKey2 = "13181017921427000125650010000000309887251170";

std::string Nota(const std::string& key, const std::string& n) {
    // The note declares the namespace itself, so it can also be passed alone to getIDNotaXPath.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + key +
           "\" versao=\"4.00\"><ide><nNF>" + n + "</nNF></ide></infNFe><infNFeSupl><qrCode>q" +
           "</qrCode></infNFeSupl></NFe>";
}

// Two NFC-e notes, each with its infNFeSupl, as authorised documents in a batch.
std::string Lote() {
    std::string lote = "<lote>";
    for (const auto& [key, n] : {std::pair{kKey1, "1"}, std::pair{kKey2, "2"}})
        lote += "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
                Nota(key, n) + "<protNFe versao=\"4.00\"><infProt><chNFe>" + key +
                "</chNFe></infProt></protNFe></nfeProc>";
    return lote + "</lote>";
}

TEST(NFeUtilsXml, NotesOfABatch) {
    const std::string lote = Lote();
    EXPECT_EQ(TzebNFeXmlUtils::GetNumNotasXPath(lote), 2);
    EXPECT_EQ(TzebNFeXmlUtils::GetNumNotasXPath("<lote><infNFeSupl/></lote>"), 0);

    // The index starts at 0. With false just the infNFe element is returned, with true the whole
    // nfeProc including the protocol.
    const std::string segunda = TzebNFeXmlUtils::getNotaXPath(1, lote, false);
    EXPECT_TRUE(StartsStr("<infNFe", segunda)) << segunda;
    EXPECT_NE(segunda.find("<nNF>2</nNF>"), std::string::npos);
    EXPECT_EQ(segunda.find("infNFeSupl"), std::string::npos);
    const std::string aprovada = TzebNFeXmlUtils::getNotaXPath(0, lote, true);
    EXPECT_TRUE(StartsStr("<nfeProc", aprovada)) << aprovada;
    EXPECT_NE(aprovada.find("<chNFe>" + kKey1 + "</chNFe>"), std::string::npos);
    EXPECT_EQ(TzebNFeXmlUtils::getNotaXPath(2, lote, false), "");
    EXPECT_EQ(TzebNFeXmlUtils::getNotaXPath(0, "<not xml", false), "");

    // The flag decides whether the NFe prefix of the Id is kept.
    EXPECT_EQ(TzebNFeXmlUtils::getIDNotaXPath(Nota(kKey2, "2"), true), "NFe" + kKey2);
    EXPECT_EQ(TzebNFeXmlUtils::getIDNotaXPath(Nota(kKey2, "2"), false), kKey2);
    EXPECT_EQ(TzebNFeXmlUtils::getIDNotaXPath("<infNFe Id=\"NFe1\"/>", true), "");  // no namespace
    EXPECT_EQ(TzebNFeXmlUtils::getIDNotaXPath("<not xml", true), "");
}

TEST(NFeUtilsXml, Attributes) {
    const std::string lote = Lote();
    // Both notes match, and the first one in the document wins.
    EXPECT_EQ(TzebNFeXmlUtils::GetXMLAttribute(lote, "infNFe", "Id", LogDir()), "NFe" + kKey1);
    EXPECT_EQ(TzebNFeXmlUtils::GetXMLAttribute(lote, "protNFe", "versao", LogDir()), "4.00");
    // The element exists but lacks the attribute, which gives an empty string and no exception.
    EXPECT_EQ(TzebNFeXmlUtils::GetXMLAttribute(lote, "ide", "versao", LogDir()), "");
    // The quote and brackets are XPath syntax. Such a name must find nothing, not the Id of some
    // other element.
    EXPECT_EQ(TzebNFeXmlUtils::GetXMLAttribute(lote, "infNFe']|//*['", "Id", LogDir()), "");
    const test::TRaised raised =
        RaisedBy([] { TzebNFeXmlUtils::GetXMLAttribute("<a", "infNFe", "Id", LogDir()); });
    EXPECT_EQ(raised.ClassName, "EzebNFeException");
    EXPECT_EQ(raised.Message, "Problema ao localizar o atributo : Id  na tag: infNFe do Xml");
}

TEST(NFeUtilsXml, EventAnswerAndReference) {
    const std::string answer =
        "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>128</cStat>"
        "<retEvento versao=\"1.00\"><infEvento Id=\"ID1\"><cStat>135</cStat></infEvento>"
        "</retEvento></retEnvEvento>";
    const std::string ret = GetRetEvento(answer, LogDir());
    EXPECT_TRUE(StartsStr("<retEvento", ret)) << ret;
    // 135 shows that the outer cStat 128 is not part of the returned element.
    EXPECT_EQ(GetValueTag("cStat", ret), "135");
    const test::TRaised none = RaisedBy([] { GetRetEvento("<retEnvEvento/>", LogDir()); });
    EXPECT_EQ(none.ClassName, "EzebEventoRetException");
    EXPECT_EQ(none.Message, "Não foi possível encontrar a tag RetEvento do XML.");

    EXPECT_EQ(GetReferenceInfo(answer, LogDir()), "ID1");
    // The first Id counts even when it is empty, so the x of the inner element is not used.
    EXPECT_EQ(GetReferenceInfo("<a Id=\"\"><b Id=\"x\"/></a>", LogDir()), "");
    // Attribute names are case-sensitive, so id is not Id.
    const test::TRaised noId = RaisedBy([] { GetReferenceInfo("<a id=\"1\"/>", LogDir()); });
    EXPECT_EQ(noId.ClassName, "EzebNFeException");
    EXPECT_EQ(noId.Message, "Campo Id não encontrado para nota fiscal");

    // Markup stays as it is, and just the bare ampersand in the text is escaped.
    EXPECT_EQ(EscapeXml("<a>Tom & Jerry</a>"), "<a>Tom &amp; Jerry</a>");
}

}  // namespace
}  // namespace zeb
