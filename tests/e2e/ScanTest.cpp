// The SCAN contingency component against the simulator's national services of layout 2.00:
// the note is rewritten to series 900 and emission type 3 with a new key, signed, sent and
// authorised at section "AN" of the SCAN server list.
#include <gtest/gtest.h>

#include "core/zebNFeSCAN.h"
#include "events/zebNFeEventos.h"
#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

TEST(Scan, ANoteIssuedInContingencyIsAuthorisedByTheNationalEnvironment) {
    TNFeHostDe<TzebNFeSCAN> host;
    host.UseExceptionLogFolder();
    host.NFe.SetArquivoServidoresHom(host.Sim.ServersFile(TSefazList::Scan));
    host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
    host.NFe.SetDiretorioEsquemas(EsquemasDaCamada(host.Dir.Path(), "vm50"));
    ASSERT_EQ(host.NFe.VersaoManual(), vm50);

    EXPECT_EQ(GetValueTag("cStat", host.NFe.StatusDoServico()), "107");
    const TSefazRequest status = host.Sim.Requests(TSefazService::Status).at(0);
    EXPECT_EQ(status.Path, "/AN/NfeStatusServico2.asmx");
    EXPECT_EQ(status.HeaderCUF, "35");  // the component's UF, SP
    EXPECT_EQ(GetValueTag("cUF", status.Body), "35");

    const std::string antiga = NFeKey(91);
    const std::string assinada = host.NFe.AssinarNota(BuildContingencyNFe(antiga));
    const std::string envio = host.NFe.EnviarNF("1", assinada, false);
    ASSERT_EQ(GetValueTag("cStat", envio), "103") << envio;
    const std::string recibo = host.NFe.ConsultarRecibo(ObterNumRecibo(envio));
    EXPECT_EQ(GetValueTag("cStat", recibo), "104") << recibo;
    // The simulator verified the signature on its own: 100, not 297.
    EXPECT_EQ(GetValueTagFilho("infProt", "cStat", recibo), "100") << recibo;

    const TSefazRequest lote = host.Sim.Requests(TSefazService::Authorisation).at(0);
    EXPECT_EQ(lote.Path, "/AN/NfeRecepcao2.asmx");
    EXPECT_EQ(lote.Answer.find("Fault"), std::string::npos) << lote.Answer;
    const std::string chave = ObterNotaID(lote.Body);
    ASSERT_EQ(chave.size(), 44u) << lote.Body;
    EXPECT_NE(chave, antiga);
    EXPECT_EQ(chave.substr(6, 14), host.NFe.CNPJ());
    EXPECT_EQ(chave.substr(22, 3), "900");
    EXPECT_EQ(chave.substr(34, 1), "3");
    EXPECT_EQ(chave[43], KeyCheckDigit(chave.substr(0, 43)));
    const std::string ide = GetValueTag("ide", lote.Body);
    EXPECT_EQ(GetValueTag("serie", ide), "900");
    EXPECT_EQ(GetValueTag("tpEmis", ide), "3");
    EXPECT_EQ(GetValueTag("cDV", ide), chave.substr(43));
    EXPECT_EQ(GetValueTagFilho("refNF", "serie", lote.Body), "1");
    EXPECT_EQ(host.Sim.Requests(TSefazService::ReceiptQuery).at(0).Path, "/AN/NfeRetRecepcao2.asmx");
    EXPECT_TRUE(FileExists(host.Dir / ("XmlDestinatario/" + chave + "-nfe.xml")));

    host.NFe.AtualizaDadosNFeEventos();
    EXPECT_EQ(host.NFe.GetNFeEventos().UFWS(), "AN");
    EXPECT_EQ(host.ExceptionLog().find(" - Ezeb"), std::string::npos) << host.ExceptionLog();
}

}  // namespace
}  // namespace zeb::test
