/*
 * Exercises XML parsing and XPath selection, through free functions and through the objects that
 * wrap them. A query returns text or markup depending on its boolean flag, and selected markup is
 * fed back in to show that it parses alone and keeps its namespace. Parses can be reused through a
 * hand-on and a cache, and the queries of a thread share one context, so several tests run queries
 * in a set order and check that nothing passes from one to the next. No match is an ordinary
 * false, while bad XML, an unknown prefix or a malformed path raises EServerError.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/NFeFixtures.h"
#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorGovUtils.h"
#include "platform/velkor/VelkorServer.h"
#include "platform/velkor/VelkorXml.h"
#include "support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
// Namespace declarations are handed to a query as the xmlns attributes an element would carry;
// this one binds the prefix nfx.
const std::string kNfx = "xmlns:nfx=\"" + kNs + "\"";

TEST(VelkorXml, EntityDeclarationsAreRefusedBeforeAnythingIsReadOrExpanded) {
    test::TTempDir dir;
    test::WriteFile(dir / "secret.txt", "TOP-SECRET");
    std::string lol = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    // Each of the ten entities b to k first gets ten ampersands as a placeholder for the next loop
    // to fill. Expanded in full, "a" is 10 characters and each level multiplies by ten, so &k;
    // would come to 10^11 characters.
    for (char c = 'b'; c <= 'k'; ++c)
        lol += std::string("<!ENTITY ") + c + " \"" + std::string(10, '&') + "\">";
    for (char c = 'b'; c <= 'k'; ++c)  // each entity ten references to the one before
        for (size_t p = lol.find(std::string("<!ENTITY ") + c); p != std::string::npos;) {
            std::string refs;
            for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
            // The search for the placeholder starts at p, this entity's own declaration, so "b"
            // gets &a; ten times, "c" gets &b; and so on up to "k".
            lol.replace(lol.find(std::string(10, '&'), p), 10, refs);
            break;
        }
    const std::string hostile[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir / "secret.txt" + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dir / "secret.txt" + "\"> %p;]><r/>",
        lol + "]><r>&k;</r>",
    };
    for (const std::string& xml : hostile) {
        // The clock covers both the validity check and the query, so neither may expand the
        // entities.
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(IsValidXml(xml));
        try {
            std::string value;
            XPathSelectSingleNode(xml, "/r", value, "", true);
            ADD_FAILURE() << "accepted: " << xml.substr(0, 60);
        } catch (const EServerError& e) {
            // The message has to name the entity: a failure for another reason, such as a file
            // that cannot be opened, would not show that the declaration itself was refused.
            EXPECT_NE(std::string(e.what()).find("entity"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("TOP-SECRET"), std::string::npos);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(VelkorXml, SelectedMarkupDeclaresItsNamespaceAndParsesAlone) {
    std::string key = test::NFeKey(3);
    std::string lote = test::BuildEnviNFe({test::BuildNFe(key), test::BuildNFe(test::NFeKey(4))});
    // Three ways to reach the same element: a declared prefix, a default namespace that applies to
    // unprefixed names, and local-name() with nothing declared. The markup must be the same
    // whichever was used.
    struct TCase {
        const char* Path;
        std::string Decl;
    } cases[] = {{".//nfx:infNFe", kNfx}, {"//infNFe", "xmlns=\"" + kNs + "\""},
                 {"//*[local-name()=\"infNFe\"]", ""}};
    for (const TCase& c : cases) {
        std::string markup;
        ASSERT_TRUE(XPathSelectSingleNode(lote, c.Path, markup, c.Decl, false)) << c.Path;
        // rfind with position 0 is a "starts with" test: the declaration must stand on the
        // selected element itself, or the markup could not be parsed alone in the same namespace.
        EXPECT_EQ(markup.rfind("<infNFe xmlns=\"" + kNs + "\"", 0), 0u) << markup.substr(0, 80);
        EXPECT_EQ(markup.find("nfx"), std::string::npos);
        EXPECT_EQ(GetXMLNamespace(markup), kNs);
        // Index 0 is the Id although xmlns is written before it: a namespace declaration is not
        // counted as an attribute.
        EXPECT_EQ(GetXMLAttributeByIndex(markup, c.Decl, 0), "NFe" + key);
    }
    std::vector<std::string> ids;
    ASSERT_TRUE(XPathSelectNodes(lote, "//nfx:infNFe/@Id", ids, kNfx, true));
    EXPECT_EQ(ids, (std::vector<std::string>{"NFe" + key, "NFe" + test::NFeKey(4)}));
    // Default namespace and operators in one path: names after operators are names again.
    std::string n;
    // The default namespace must reach det and nNF but not count, div or and. With two det in the
    // batch, 2 div 2 = 1 holds, and the boolean result arrives as the text "true".
    EXPECT_TRUE(XPathSelectSingleNode(lote, "count(//det) div 2 = 1 and //nNF", n,
                                      "xmlns=\"" + kNs + "\"", true));
    EXPECT_EQ(n, "true");
    // A path that matches nothing returns false; the undeclared prefix x in the next check is an
    // error instead.
    EXPECT_FALSE(XPathSelectSingleNode(lote, "//nfx:nada", n, kNfx, false));
    EXPECT_THROW(XPathSelectSingleNode(lote, "//x:nada", n, kNfx, false), EServerError);
}

TEST(VelkorXml, AFailedNodeQueryLeavesNoNodesOfAnEarlierOne) {
    const std::string xml = "<r><a>1</a><a>2</a></r>";
    // Three kinds of failure, each a text and a path: XML that is not well formed, an undeclared
    // prefix and a path that does not parse.
    const char* const falhas[][2] = {{"<r><a>", "//a"}, {"<r/>", "//x:a"}, {"<r/>", "//a["}};
    TVelkorGovUtils server;
    for (const auto& [texto, caminho] : falhas) {
        SCOPED_TRACE(std::string(texto) + " " + caminho);
        std::vector<std::string> nodes;
        // Fills the list first, so that finding it empty after the failure proves it was cleared
        // and not merely never filled.
        ASSERT_TRUE(XPathSelectNodes(xml, "//a", nodes, "", true));
        EXPECT_THROW(XPathSelectNodes(texto, caminho, nodes, "", true), EServerError);
        EXPECT_TRUE(nodes.empty());

        // The server's own method fills a TStringList instead of a vector and must keep the same
        // rule.
        TStringList lista;
        ASSERT_TRUE(server.XPathSelectNodes(xml, "//a", lista, "", true));
        ASSERT_EQ(lista.Count(), 2);
        EXPECT_THROW(server.XPathSelectNodes(texto, caminho, lista, "", true), EServerError);
        EXPECT_EQ(lista.Count(), 0);
    }
}

// The queries of a thread share one XPath context: each starts as on a new one, whatever
// the query before it declared, selected or failed on, and on whichever document.
TEST(VelkorXml, AQueryKeepsNothingOfTheQueryBeforeIt) {
    const std::string um = "<a:r xmlns:a=\"urn:um\"><a:x>1</a:x></a:r>";
    const std::string dois = "<r xmlns=\"urn:dois\"><x>2</x><x>3</x></r>";
    const std::string decl = "xmlns:a=\"urn:um\"";
    std::string v;
    // The second round starts after the last query of the first, so the opening query is checked
    // on a used context too.
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        ASSERT_TRUE(XPathSelectSingleNode(um, "/a:r/a:x", v, decl, true));
        EXPECT_EQ(v, "1");
        // The prefix declared by the query before is unknown to this one.
        EXPECT_THROW(XPathSelectSingleNode(um, "/a:r/a:x", v, "", true), EServerError);
        // A default namespace declared for one query only.
        std::vector<std::string> nodes;
        ASSERT_TRUE(XPathSelectNodes(dois, "/r/x", nodes, "xmlns=\"urn:dois\"", true));
        EXPECT_EQ(nodes, (std::vector<std::string>{"2", "3"}));
        // Without the declaration, /r/x means elements in no namespace, and those of this document
        // are in urn:dois.
        EXPECT_FALSE(XPathSelectNodes(dois, "/r/x", nodes, "", true));
        // A query that fails leaves nothing for the next.
        EXPECT_THROW(XPathSelectSingleNode(dois, "//x[", v, "", true), EServerError);
        ASSERT_TRUE(XPathSelectSingleNode(dois, "count(//*[local-name()='x'])", v, "", true));
        EXPECT_EQ(v, "2");
        // Relative paths start at the document of this query.
        ASSERT_TRUE(XPathSelectSingleNode(um, "name(*)", v, "", true));
        // name() gives the name with the prefix the document writes, so this query needs no
        // declaration of "a".
        EXPECT_EQ(v, "a:r");
    }
    // Another thread's queries have a context of their own.
    std::string outra;
    // Joined at once, so outra is complete before it is read and the captured references stay
    // valid.
    std::thread([&] { XPathSelectSingleNode(um, "string(/a:r)", outra, decl, true); }).join();
    EXPECT_EQ(outra, "1");
}

// A parse handed on serves the next reader of the very same text, once; any other text is
// parsed anew, and a large one is never kept.
TEST(VelkorXml, AHandedOnParseServesOnlyItsOwnTextAndOnlyOnce) {
    const std::string a = "<r><v>a</v></r>", b = "<r><v>b</v></r>";
    HandOnParsedXml(a, ParseXml(a));
    EXPECT_EQ(TakeHandedOnXml(b), nullptr);
    EXPECT_EQ(TakeHandedOnXml(a), nullptr);  // the hand-on ended with the reader before
    HandOnParsedXml(a, ParseXml(a));
    TXmlDocPtr doc = TakeHandedOnXml(a);
    // Must stop here on null, as the next line reads the root element through doc.
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(doc.get())->name), "r");

    TXPathCache cache;
    std::string v;
    for (const std::string& texto : {b, a}) {
        // The parse on hand is of a in both rounds. In the first the query is on b and must still
        // answer "b", not the value from the waiting parse.
        HandOnParsedXml(a, ParseXml(a));
        cache.Add(texto);
        ASSERT_TRUE(XPathSelectSingleNode(texto, "/r/v", v, "", true, &cache));
        EXPECT_EQ(v, texto == a ? "a" : "b");
    }
    // 2u << 20 is 2,097,152 characters of text, before the two tags.
    const std::string grande = "<r>" + std::string(2u << 20, 'x') + "</r>";
    HandOnParsedXml(grande, ParseXml(grande));
    EXPECT_EQ(TakeHandedOnXml(grande), nullptr);
}

TEST(VelkorXml, MarkupOfANamespaceWithSpecialCharactersParsesToTheSameNamespace) {
    // The namespace is declared on the selected element or on its parent, as default or with a
    // prefix. Tab, line feed and carriage return must be written back as character references: raw
    // in an attribute, they would be read again as blanks.
    const std::string cases[] = {
        "<b xmlns=\"u&lt;\"/>",
        "<r><b xmlns=\"a&amp;b\">t</b></r>",
        "<r><p:b xmlns:p=\"q&quot;'&lt;&gt;\"/></r>",
        "<r><b xmlns=\"urn:\xC3\xA7&#x9;&#10;&#13;x\"/></r>",
        "<r xmlns:p=\"&lt;outer&gt;\"><p:b><p:c/></p:b></r>",
    };
    const std::string path = "//*[local-name()='b']";
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        std::string uri, again;
        ASSERT_TRUE(XPathSelectSingleNode(xml, "namespace-uri(" + path + ")", uri, "", true));
        std::vector<std::string> nodes;
        ASSERT_TRUE(XPathSelectNodes(xml, path, nodes, "", false));
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_TRUE(IsValidXml(nodes[0])) << nodes[0];
        // Compares the decoded namespace names, so it does not matter which escapes the markup
        // chose.
        ASSERT_TRUE(XPathSelectSingleNode(nodes[0], "namespace-uri(/*)", again, "", true));
        EXPECT_EQ(again, uri) << nodes[0];
        std::vector<std::string> twice;
        ASSERT_TRUE(XPathSelectNodes(nodes[0], "/*", twice, "", false));
        // Selecting the root of the markup again must return the same text: a second pass adds and
        // drops nothing.
        EXPECT_EQ(twice, nodes);
    }
    std::string uri;
    // With the flag false, uri receives the element's markup here, not a namespace name.
    ASSERT_TRUE(XPathSelectSingleNode("<b xmlns=\"u&lt;\"/>", "/*", uri, "", false));
    EXPECT_EQ(GetXMLNamespace(uri), "u<");
}

TEST(VelkorXml, AnInnerDefaultNamespaceKeepsItsUnprefixedNames) {
    // A service answer: the result element and the answer inside it each declare their own
    // default namespace. The markup must keep plain names for plain-text readers.
    const std::string wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";
    const std::string reply =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<nfeResultMsg xmlns=\"" + wsdl + "\"><retConsStatServ xmlns=\"" + kNs +
        "\" versao=\"4.00\"><cStat>107</cStat></retConsStatServ></nfeResultMsg>"
        "</soap:Body></soap:Envelope>";
    std::string markup;
    ASSERT_TRUE(XPathSelectSingleNode(reply, "//*[local-name()=\"nfeResultMsg\"]", markup, "",
                                      false));
    // The whole text is compared: both xmlns stay where they were, and the soap prefix, in scope
    // but unused by these elements, is not copied in.
    EXPECT_EQ(markup, "<nfeResultMsg xmlns=\"" + wsdl + "\"><retConsStatServ xmlns=\"" + kNs +
                          "\" versao=\"4.00\"><cStat>107</cStat></retConsStatServ></nfeResultMsg>");
}

TEST(VelkorXml, GetValueTagFindsDocZipWithAttributesInsideASoapEnvelope) {
    std::string answer =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<nfeDistDFeInteresseResponse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
        "<nfeDistDFeInteresseResult><retDistDFeInt xmlns=\"" + kNs + "\" versao=\"1.01\">"
        "<cStat>138</cStat><docZip NSU=\"1\">outside</docZip><loteDistDFeInt>"
        "<docZip NSU=\"000000000000201\" schema=\"procNFe_v4.00.xsd\">H4sIAAA=</docZip>"
        "<docZip NSU=\"000000000000202\" schema=\"resEvento_v1.01.xsd\">H4sIBBB=</docZip>"
        "</loteDistDFeInt></retDistDFeInt></nfeDistDFeInteresseResult>"
        "</nfeDistDFeInteresseResponse></soap:Body></soap:Envelope>";
    TGovUtilsCore utils;
    utils.PreAddXPathCache(answer);
    // The index counts only the docZip inside the named parent. The one with NSU 1 stands before
    // loteDistDFeInt, so index 0 here is 201, while without a parent index 0 is "outside".
    EXPECT_EQ(utils.GetValueTag("docZip", answer, "loteDistDFeInt", 0), "H4sIAAA=");
    EXPECT_EQ(utils.GetValueTag("docZip", answer, "loteDistDFeInt", 1), "H4sIBBB=");
    // An index past the last match gives an empty text, not an error.
    EXPECT_EQ(utils.GetValueTag("docZip", answer, "loteDistDFeInt", 2), "");
    EXPECT_EQ(utils.GetValueTag("docZip", answer, "", 0), "outside");
    EXPECT_EQ(utils.GetValueTag("cStat", answer, "", 0), "138");
    utils.RemovePreAddedXPathCache(answer);
    utils.RemovePreAddedXPathCache(answer);  // never raises
    // Text that does not parse must not raise here either.
    utils.PreAddXPathCache("not xml");
    EXPECT_EQ(utils.GetXMLNamespace(answer), "http://www.w3.org/2003/05/soap-envelope");
}

}  // namespace
}  // namespace zeb::velkor
