// A DF-e distribution answer unpacked into files by a host: keys and event types from the
// answer name files only when they are what they claim to be, and a document that inflates
// past the size cap is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/NFeHost.h"
#include "tests/support/zebSefazXml.h"

namespace zeb::test {
namespace {

const std::string kNs = " xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"";

std::string DocZip(const std::string& xml) {
    return "<docZip NSU=\"000000000000001\" schema=\"x\">" + sefaz::Base64Encode(sefaz::Gzip(xml)) +
           "</docZip>";
}

std::string Evento(const std::string& key, const std::string& tpEvento) {
    return "<procEventoNFe" + kNs + "><evento><infEvento><chNFe>" + key + "</chNFe><tpEvento>" +
           tpEvento + "</tpEvento></infEvento></evento></procEventoNFe>";
}

// Every file below the folder, relative to it, except the host's schemas and the
// component's own logs.
std::vector<std::string> AllFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string rel = e.path().lexically_relative(folder).string();
        if (e.is_regular_file() && !StartsStr("Esquemas/", rel) && !StartsStr("Log", rel))
            out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SendDFeAnswer, UnpackedDocumentsStayInTheirFolder) {
    TNFeHost host;
    const std::string k1 = NFeKey(1), k2 = NFeKey(2);
    const std::string bomba = "<resNFe" + kNs + "><chNFe>" + k2 + "</chNFe>" +
                              std::string(80u << 20, ' ') + "</resNFe>";
    const std::string docs =
        DocZip(BuildNFeProc(k1)) + DocZip("<resNFe" + kNs + "><chNFe>" + k2 + "</chNFe></resNFe>") +
        DocZip(Evento(k1, "110150")) + DocZip(Evento(k1, "110111")) +
        DocZip("<nfeProc" + kNs + "><chNFe>../../x</chNFe></nfeProc>") +
        DocZip(Evento(k1, "../../y")) + DocZip(bomba) +
        DocZip("<resNFe" + kNs + "><chNFe>" + NFeKey(3) + "</chNFe></resNFe>");
    const std::string resposta = "<retDistDFeInt" + kNs + "><cStat>138</cStat><loteDistDFeInt>" +
                                 docs + "</loteDistDFeInt></retDistDFeInt>";

    const TRaised r = RaisedBy([&] { host.NFe.TratarXMLRetornoDFe(resposta, host.Dir / "dfe"); });
    EXPECT_EQ(r.ClassName, "EzebNFeDescompactarXMLException");
    EXPECT_NE(r.Message.find("limit"), std::string::npos) << r.Message;

    // The documents beside the refused one are all written; nothing else anywhere.
    EXPECT_EQ(AllFiles(host.Dir.Path()),
              (std::vector<std::string>{"dfe/" + k1 + "-110150.xml",
                                        "dfe/" + k1 + "-caneve.xml", "dfe/" + k1 + "-nfe.xml",
                                        "dfe/Resumo/" + k2 + ".xml", "dfe/Resumo/" + NFeKey(3) + ".xml"}));
    EXPECT_EQ(host.Read("dfe/" + k1 + "-110150.xml"), Evento(k1, "110150") + "\r\n");

    // Another status than "138" writes nothing.
    TNFeHost outro;
    outro.NFe.TratarXMLRetornoDFe(StringReplace(resposta, "<cStat>138", "<cStat>137", 0), "");
    EXPECT_EQ(outro.Files("XmlDestinatario/DFe/"), std::vector<std::string>{});
}

}  // namespace
}  // namespace zeb::test
