// The requests of the older manual versions (3.0, 4.0, 5.0), built from the shipped
// template folders and answered by the simulator's services of those layouts.
#include <gtest/gtest.h>

#include "tests/e2e/NFeHost.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

const std::string kCNPJ = "11222333000181";

// The blank after the name keeps a longer element name from matching, and an element without
// attributes gives an empty result.
std::string Versao(const std::string& xml, const std::string& elemento) {
    const size_t inicio = xml.find("<" + elemento + " ");
    if (inicio == std::string::npos) return "";
    const size_t v = xml.find("versao=\"", inicio);
    // The attribute has to stand before the first > of that start tag, or the versao of an inner
    // element would be taken for it. The 8 skips versao=" itself, so enviNFe versao="1.10" gives
    // 1.10; a version is taken to be four characters long.
    return v == std::string::npos || v > xml.find('>', inicio) ? "" : xml.substr(v + 8, 4);
}

TEST(OlderLayouts, EveryRequestOfManualVersions30To50GoesThroughTheSimulator) {
    struct TCaso {
        TVersaoManual Versao;
        const char* Pasta;
        const char* Lote;  // layout of the batch and of the recipient file
        const char* Inut;  // layout of the voiding
    };
    // Only vm30 has different layouts for batch and voiding, 1.10 and 1.07, so it is the case that
    // shows whether each request takes its own.
    const TCaso casos[] = {
        {vm30, "vm30", "1.10", "1.07"},
        {vm40, "vm40", "2.00", "2.00"},
        {vm50, "vm50", "2.00", "2.00"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Pasta);
        // A new host for each version: the request count and the at(0) lookups below need a
        // simulator that has seen no other version's requests.
        TNFeHost host;
        host.UseExceptionLogFolder();
        host.NFe.SetVersaoManual(c.Versao);
        host.NFe.SetArquivoServidoresHom(host.Sim.LegacyServersFile());
        host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
        host.NFe.SetDiretorioEsquemas(EsquemasDaCamada(host.Dir.Path(), c.Pasta));

        EXPECT_EQ(host.NFe.GetVersaoNota(), c.Lote);
        EXPECT_EQ(GetValueTag("cStat", host.NFe.StatusDoServico()), "107");
        const std::string chave = NFeKey(90);
        const std::string envio = host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(1, 90)), false);
        EXPECT_EQ(GetValueTag("cStat", envio), "103") << envio;
        EXPECT_EQ(GetValueTag("cStat", host.NFe.ConsultarRecibo(ObterNumRecibo(envio))), "104");
        EXPECT_EQ(GetValueTag("cStat", host.NFe.ConsultarNF(chave)), "100");
        // The call has to fill id, since the name of the -inut.xml file is built from it further
        // down.
        std::string id;
        EXPECT_EQ(GetValueTag("cStat", host.NFe.InutilizarNF(id, "24", kCNPJ, "55", "1", "10", "20",
                                                             "Numeracao pulada por falha do sistema")),
                  "102");
        EXPECT_EQ(GetValueTag("cStat", host.NFe.ConsultarCadastro(kCNPJ, "CNPJ", "SP")), "111");

        // Each request went to the service of its layout and passed its checks there.
        const std::vector<TSefazRequest> pedidos = host.Sim.Requests();
        // One request per call above: status, send, receipt, note, voiding and registration. A
        // wrong count ends the whole test, so the later versions do not run.
        ASSERT_EQ(pedidos.size(), 6u);
        for (const TSefazRequest& p : pedidos) {
            SCOPED_TRACE(p.Path);
            EXPECT_NE(p.Path.find("2.asmx"), std::string::npos);
            EXPECT_EQ(p.SchemaErrors, "");
            EXPECT_EQ(p.Answer.find("Fault"), std::string::npos) << p.Answer;
        }
        EXPECT_EQ(Versao(host.Sim.Requests(TSefazService::Authorisation).at(0).Body, "enviNFe"), c.Lote);
        EXPECT_EQ(Versao(host.Sim.Requests(TSefazService::Voiding).at(0).Body, "inutNFe"), c.Inut);

        // The recipient files of the note and of the voided range, in their layouts.
        const std::string nota = host.Read("XmlDestinatario/" + chave + "-nfe.xml");
        EXPECT_EQ(Versao(nota, "nfeProc"), c.Lote);
        // The signature is checked on the file as read back, so a change to the signed part while
        // the protocol was added would show here.
        EXPECT_EQ(sefaz::VerifySignatures(nota, {sefaz::SignaturePath("NFe")}, TestPki().File("ca.pem"),
                                          host.Dir.Path()),
                  std::vector<bool>{true});
        EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", nota), "100");
        const std::string inut = host.Read("XmlDestinatario/" + id + "-inut.xml");
        EXPECT_EQ(Versao(inut, "ProcInutNFe"), c.Inut);
        EXPECT_EQ(sefaz::VerifySignatures(inut, {sefaz::SignaturePath("inutNFe")}, TestPki().File("ca.pem"),
                                          host.Dir.Path()),
                  std::vector<bool>{true});
        // A failure around a recipient file can leave the returned answer looking normal, so the
        // log is searched as well.
        EXPECT_EQ(host.ExceptionLog().find(" - Ezeb"), std::string::npos) << host.ExceptionLog();
    }
}

}  // namespace
}  // namespace zeb::test
