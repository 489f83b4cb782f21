/*
 * Replays field and record steps on a note for the typed model's tests, and checks code tables
 * against the official schema files. The schema half turns a slash path into an XPath, collects
 * the matching attribute values with libxml2 and compares each code with the enumerations and
 * patterns found. No parsed schema is kept, so each query parses its file again.
 */
#include "TipadoTestSupport.h"

#include <algorithm>

#include <libxml/parser.h>
#include <libxml/xmlregexp.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "support/zebTestSupport.h"

namespace zeb::test {


// Fields go to the process-wide current document but "+" steps open records on aNota's own, so
// aNota must be the current note. A "+" step has to come before the fields of the record it opens.
void PreencherComSetCampo(TzebNFeDataSetsTipado& aComp, NotaFiscal& aNota, const TPassos& aPassos) {
    for (const auto& [campo, valor] : aPassos) {
        if (campo != "+")
            aComp.SetCampo(campo, valor);
        else if (valor == "ITEM")
            aNota.Documento().IncluirItem();
        else
            aNota.Documento().IncluirPart(valor);
    }
}

namespace {

// The string values of an XPath over the schema file.
std::vector<std::string> Valores(const std::string& aArquivo, const std::string& aXPath) {
    std::vector<std::string> valores;
    const std::string texto = ReadFile(ReferenceSchemaDir() + aArquivo);
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
    // An unparsable file gives the same empty list as an XPath without matches.
    if (!doc) return valores;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
    if (xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST aXPath.c_str(), ctx)) {
        for (int i = 0; r->nodesetval && i < r->nodesetval->nodeNr; ++i) {
            xmlChar* v = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
            valores.emplace_back(reinterpret_cast<char*>(v));
            xmlFree(v);
        }
        xmlXPathFreeObject(r);
    }
    // The context points into the document, so it is freed first.
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return valores;
}

// "ide/tpNF" as the XPath of the elements of those names, one below the other.
std::string CaminhoXPath(const std::string& aCaminho) {
    std::string xpath;
    // For "ide/tpNF" the pieces are [0,3) and [4,8); the last piece sets j to the size, 8, so i
    // becomes 9 and the loop ends.
    for (size_t i = 0, j; i <= aCaminho.size(); i = j + 1) {
        j = aCaminho.find('/', i);
        if (j == std::string::npos) j = aCaminho.size();
        xpath += "//xs:element[@name='" + aCaminho.substr(i, j - i) + "']";
    }
    return xpath;
}

// The schema's own regular expressions (libxml2's engine: the whole text must match).
bool CasaPadrao(const std::string& aPadrao, const std::string& aTexto) {
    xmlRegexpPtr re = xmlRegexpCompile(BAD_CAST aPadrao.c_str());
    if (!re) return false;
    // Only 1 is a match: 0 means no match and negative values are errors.
    const bool casa = xmlRegexpExec(re, BAD_CAST aTexto.c_str()) == 1;
    xmlRegFreeRegexp(re);
    return casa;
}

}  // namespace

std::set<std::string> EnumeracaoDoEsquema(const std::string& aCaminho) {
    // The parentheses make [1] pick the first match in the whole document, not the first under
    // each parent.
    const std::string xpath = "(" + CaminhoXPath(aCaminho) + ")[1]";
    std::set<std::string> valores;
    for (auto& v : Valores("leiauteNFe_v4.00.xsd", xpath + "//xs:enumeration/@value")) valores.insert(v);
    // A named type may be declared in either file, so both are searched; a built-in such as
    // xs:string finds no simpleType and adds nothing.
    for (const auto& tipo : Valores("leiauteNFe_v4.00.xsd", xpath + "/@type"))
        for (const char* arquivo : {"leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd"})
            for (auto& v : Valores(arquivo, "//xs:simpleType[@name='" + tipo + "']//xs:enumeration/@value"))
                valores.insert(v);
    return valores;
}

// Reads only patterns written below the element itself; its named type is not followed.
std::vector<std::string> PadroesDoEsquema(const std::string& aCaminho) {
    return Valores("leiauteNFe_v4.00.xsd", "(" + CaminhoXPath(aCaminho) + ")[1]//xs:pattern/@value");
}

std::vector<std::string> CodigosForaDoEsquema(std::span<const TTabelaEsquema> aTabelas) {
    std::vector<std::string> fora;
    for (const auto& t : aTabelas) {
        const auto admitidos = EnumeracaoDoEsquema(t.Elemento);
        const auto padroes = PadroesDoEsquema(t.Elemento);
        // Such a table gets this line and then one more for each non-empty code, since nothing can
        // admit them.
        if (admitidos.empty() && padroes.empty()) fora.push_back(std::string(t.Nome) + ": no restriction in the schema");
        for (const TCodigo& c : t.Tabela) {
            const bool casa = std::any_of(padroes.begin(), padroes.end(), [&](const std::string& p) {
                return CasaPadrao(p, c.Codigo);
            });
            if (*c.Codigo && !admitidos.count(c.Codigo) && !casa)
                fora.push_back(std::string(t.Nome) + "=" + c.Codigo);
        }
    }
    return fora;
}

// Without a CR LF, find gives npos and the whole text is returned.
std::string PrimeiroInfNFe(const std::string& aLote) { return aLote.substr(0, aLote.find("\r\n")); }

}  // namespace zeb::test
