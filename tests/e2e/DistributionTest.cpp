// DF-e distribution through the main component, as a host uses it, against the simulator
// over TLS: the request goes to the issuer's own section, the key form writes the note the
// national environment sends (as it sent it), the NSU form brings back the notes and events
// the simulator took, and what a damaged answer or a bad key would write is refused.
#include <gtest/gtest.h>

#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "tests/e2e/NFeHost.h"
#include "tests/support/zebSefazXml.h"

namespace zeb::test {
namespace {

const std::string kCnpj = "11222333000181";

class DistributionTest : public ::testing::Test {
protected:
    DistributionTest() {
        host.NFe.SetDiretorioDownloads(host.Dir / "Downloads/");
        const std::string resposta = host.NFe.ConsultarRecibo(
            ObterNumRecibo(host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(1, 70)), false)));
        Protocolo = TzebEventosXMLUtils::GetValueTag("nProt", resposta);
    }
    std::vector<TSefazRequest> Consultas() const { return host.Sim.Requests(TSefazService::Distribution); }
    std::string Baixado() const { return host.Dir / ("Downloads/" + kChave + "-nfe.xml"); }

    TNFeHost host;
    const std::string kChave = NFeKey(70);
    std::string Protocolo;
};

// The answer document inside the SOAP reply.
std::string Documento(const std::string& resposta, const std::string& nome) {
    const size_t inicio = resposta.find("<" + nome);
    const size_t fim = resposta.find("</" + nome + ">");
    return inicio == std::string::npos || fim == std::string::npos
               ? ""
               : resposta.substr(inicio, fim + nome.size() + 3 - inicio);
}

// What `base64 -d | gzip -d` makes of the text.
std::string Inflado(const std::string& docZip) {
    std::string saida;
    EXPECT_EQ(RunProcess({"sh", "-c", "base64 -d | gzip -d"}, &saida, docZip), 0) << saida;
    return saida;
}

TEST_F(DistributionTest, TheKeyFormWritesTheNoteAsTheNationalEnvironmentSentIt) {
    const std::string resposta = host.NFe.ConsultarDistribuicaoDFeChave("35", kCnpj, kChave);
    ASSERT_EQ(Consultas().size(), 1u);
    const TSefazRequest pedido = Consultas().back();
    EXPECT_EQ(pedido.Section, "SP");
    EXPECT_EQ(pedido.Path, "/SP/NFeDistribuicaoDFe.asmx");
    EXPECT_EQ(pedido.Action, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");
    EXPECT_EQ(pedido.SchemaErrors, "");
    EXPECT_NE(pedido.Body.find("<consChNFe><chNFe>" + kChave + "</chNFe></consChNFe>"), std::string::npos);
    EXPECT_EQ(TzebEventosXMLUtils::GetValueTag("cStat", resposta), "138");

    const std::string escrito = ReadFile(Baixado());
    const std::string docZip = Documento(resposta, "docZip");
    EXPECT_EQ(escrito, Inflado(docZip.substr(docZip.find('>') + 1, docZip.rfind('<') - docZip.find('>') - 1)));
    ExpectSoundNFeProc(host, escrito);
    EXPECT_NE(escrito.find(Protocolo), std::string::npos);
    EXPECT_TRUE(FileExists(host.Dir / "Log/1-env-dfe.xml"));
    EXPECT_TRUE(FileExists(host.Dir / "Log/-ret-dfe.xml"));

    // A key the national environment does not know: "137", nothing written.
    const std::string outra = NFeKey(71);
    const std::string vazia = host.NFe.ConsultarDistribuicaoDFeChave("35", kCnpj, outra);
    EXPECT_EQ(TzebEventosXMLUtils::GetValueTag("cStat", vazia), "137");
    EXPECT_EQ(host.Files("Downloads/"), std::vector<std::string>{kChave + "-nfe.xml"});
}

TEST_F(DistributionTest, TheNsuFormBringsBackTheNoteItsSummaryAndItsCancellation) {
    host.NFe.CancelarNFeEvento(kChave, Protocolo, "Erro de digitacao na nota", "", 1, "", "");
    const std::string resposta = host.NFe.ConsultarDistribuicaoDFe("35", kCnpj, "000000000000000", nkUltimo);
    EXPECT_EQ(Consultas().back().SchemaErrors, "");
    EXPECT_EQ(Consultas().back().Section, "SP");
    EXPECT_EQ(SchemaCheck(Documento(resposta, "retDistDFeInt"), "retDistDFeInt_v1.01.xsd"), "");
    // The key form writes nothing for the NSU form.
    EXPECT_EQ(host.Files("Downloads/"), std::vector<std::string>{});

    host.NFe.TratarXMLRetornoDFe(resposta, host.Dir / "dfe");
    EXPECT_EQ(SchemaCheck(host.Read("dfe/" + kChave + "-nfe.xml"), "procNFe_v4.00.xsd"), "");
    EXPECT_EQ(SchemaCheck(host.Read("dfe/Resumo/" + kChave + ".xml"), "resNFe_v1.01.xsd"), "");
    const std::string cancelamento = host.Read("dfe/" + kChave + "-caneve.xml");
    EXPECT_EQ(SchemaCheck(cancelamento, "procEventoNFe_v1.00.xsd"), "");
    EXPECT_NE(cancelamento.find("<tpEvento>110111</tpEvento>"), std::string::npos);

    // After the last NSU nothing is left.
    const std::string ultimo = TzebEventosXMLUtils::GetValueTag("ultNSU", resposta);
    const std::string depois = host.NFe.ConsultarDistribuicaoDFe("35", kCnpj, ultimo, nkUltimo);
    EXPECT_EQ(TzebEventosXMLUtils::GetValueTag("cStat", depois), "137");
    // One NSU brings back that document.
    const std::string um = host.NFe.ConsultarDistribuicaoDFe("35", kCnpj, ultimo, nkEspecifico);
    EXPECT_EQ(Count(um, "<docZip"), 1) << um;
    EXPECT_NE(um.find("NSU=\"" + ultimo + "\""), std::string::npos);
}

TEST_F(DistributionTest, ADamagedOrOversizedDocumentFailsAndWritesNothing) {
    host.UseExceptionLogFolder();
    const std::string bomba = sefaz::Base64Encode(sefaz::Gzip(std::string(80u << 20, ' ')));
    for (const std::string& docZip : {std::string("bm90IGd6aXA="), bomba}) {
        host.Sim.SetNextDocZip(docZip);
        const TRaised r = RaisedBy([&] { host.NFe.ConsultarDistribuicaoDFeChave("35", kCnpj, kChave); });
        EXPECT_EQ(r.ClassName, "EzebNFeEventosException");
        EXPECT_TRUE(StartsStr("Um problema foi encontrado durante a Consulta de Distribuição DF-e: \"", r.Message))
            << r.Message;
        EXPECT_EQ(host.Files("Downloads/"), std::vector<std::string>{});
    }
}

TEST_F(DistributionTest, ChecksComeFirstInTheirOrder) {
    const std::string chaveCaminho = "../" + std::string(41, 'a');
    struct TCaso {
        std::string UF, Documento, NSU, Chave, Classe, Mensagem;
    } casos[] = {
        {"3", kCnpj, "0", "", "EzebNFeDFeUFInvalidaException", "Código da UF deve ter dois digitos."},
        {" 35", kCnpj, "0", "", "EzebNFeDFeUFInvalidaException", "Código da UF deve conter somente números."},
        {"35", kCnpj, "", "", "EzebNFeDFeNSUInvalidaException", "NSU deve conter 15 dígitos."},
        {"35", kCnpj, "00000000000000A", "", "EzebNFeDFeNSUInvalidaException", "NSU deve conter somente números."},
        {"35", "1122233300018", "0", "", "EzebNFeDFeCNPJInvalidoException",
         "Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos."},
        {"35", "11222333000182", "0", "", "EzebNFeDFeCNPJInvalidoException", "CNPJ é inválido."},
        {"35", "11144477736", "0", "", "EzebNFeDFeCPFInvalidoException", "CPF é inválido."},
        {"35", kCnpj, "0", kChave.substr(1), "EzebNFeDFeChaveInvalidaException",
         "Chave da consulta precisa ter 44 digitos"},
        // A key names the file: one that is not all digits is refused by the same check.
        {"35", kCnpj, "0", chaveCaminho, "EzebNFeDFeChaveInvalidaException", "Chave da consulta precisa ter 44 digitos"},
    };
    for (const TCaso& c : casos) {
        const TRaised r = RaisedBy([&] {
            host.NFe.AtualizaDadosNFeEventos();
            host.NFe.GetNFeEventos().ConsultarDistribuicaoDFe(c.UF, c.Documento, c.NSU, nkConsChNFe, c.Chave);
        });
        EXPECT_EQ(r.ClassName, c.Classe) << c.UF << "|" << c.NSU << "|" << c.Chave;
        EXPECT_EQ(r.Message, c.Mensagem);
    }
    EXPECT_EQ(Consultas().size(), 0u);
    // The main component's key form refuses it the same way.
    EXPECT_EQ(RaisedBy([&] { host.NFe.ConsultarDistribuicaoDFeChave("35", kCnpj, chaveCaminho); }).ClassName,
              "EzebNFeDFeChaveInvalidaException");
    EXPECT_EQ(Consultas().size(), 0u);

    // NSU "0" skips the NSU checks and asks from the start, sent as the 15 digits the
    // service takes; a valid CPF of 11 digits passes.
    const std::string cpf = host.NFe.ConsultarDistribuicaoDFe("35", "11144477735", "0", nkUltimo);
    EXPECT_EQ(TzebEventosXMLUtils::GetValueTag("cStat", cpf), "138");
    EXPECT_NE(Consultas().back().Body.find("<ultNSU>000000000000000</ultNSU>"), std::string::npos);
    EXPECT_NE(Consultas().back().Body.find("<CPF>11144477735</CPF>"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test
