/*
 * Builds export requests for the PDF tests and takes apart the text read back. A test composes a
 * note with ComItens, passes its XML to ExportaDanfe and hands the returned path to the PDF
 * readers; Codigos and Grupos then give the strings to compare.
 */
#include "DanfePdfTestSupport.h"

#include <sstream>

#include "support/zebTestSupport.h"

namespace zeb::test {

std::string ModeloDanfe(const std::string& aArquivo) {
    return std::string(ZEB_SOURCE_DIR) + "/templates/vm60/Danfe/" + aArquivo;
}

TPassos ComItens(const std::string& aNumero, int aItens, const TPassos& aExtra) {
    TPassos n = notas::Cabecalho(aNumero);
    for (int i = 1; i <= aItens; ++i) n = n + notas::Item(std::to_string(i), {});
    return n + aExtra;
}

std::string ExportaDanfe(const std::string& aPdf, const std::string& aXml, const std::string& aParams) {
    TzebNFeDanfe danfe;
    danfe.SetVersao(vm60);
    danfe.SetXML(aXml);
    danfe.SetParams("SalvarComo=" + aPdf + "\r\nFormatoExportacao=1\r\n" +
                    "FraseHomologacao=SEM VALOR FISCAL\r\nFraseContingencia=DANFE em Contingência\r\n" + aParams);
    danfe.Exportar();
    return aPdf;
}

std::vector<std::string> Codigos(const std::string& aTexto) {
    std::vector<std::string> r;
    std::istringstream palavras(aTexto);
    // "P12" counts as a code; "PRODUTOS" and a lone "P" do not, since digits alone must follow the
    // P.
    for (std::string p; palavras >> p;)
        if (p.size() > 1 && p[0] == 'P' && p.find_first_not_of("0123456789", 1) == std::string::npos) r.push_back(p);
    return r;
}

std::string Grupos(const std::string& aChave) {
    std::string r;
    for (size_t i = 0; i < aChave.size(); i += 4) r += (i ? " " : "") + aChave.substr(i, 4);
    return r;
}

}  // namespace zeb::test
