/*
 * Reduces XML texts to canonical form with libxml2 and compares the results as plain strings. A
 * failure comes back as a text starting with "<erro:", which the comparison has to tell from a
 * real document.
 */
#include "zebXmlCanonico.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>

namespace zeb::test {

std::string XmlCanonico(const std::string& aXml) {
    xmlDocPtr doc = xmlReadMemory(aXml.data(), static_cast<int>(aXml.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) return "<erro: documento inválido>";
    xmlChar* saida = nullptr;
    const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &saida);
    std::string canonico = n >= 0 && saida ? std::string(reinterpret_cast<char*>(saida), n)
                                           : "<erro: C14N falhou>";
    xmlFree(saida);
    xmlFreeDoc(doc);
    return canonico;
}

::testing::AssertionResult MesmoXmlCanonico(const std::string& aEsperado, const std::string& aObtido) {
    const std::string esperado = XmlCanonico(aEsperado);
    const std::string obtido = XmlCanonico(aObtido);
    // Two unreadable documents give the same error text, so equality alone would pass them; the
    // prefix test turns that into a failure.
    if (esperado == obtido && esperado.rfind("<erro:", 0) != 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\nesperado: " << esperado << "\nobtido:   " << obtido;
}

}  // namespace zeb::test
