// Voiding a range of note numbers as a host does it against the simulator: the Id, the
// signed request, its logs and the recipient file of an accepted voiding; and the checks
// of the range that stop a voiding before anything is signed or posted.
#include <gtest/gtest.h>

#include "platform/runtime/zebDateUtils.h"
#include "tests/e2e/NFeHost.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

// Calls InutilizarNF with a complete set of valid arguments held in a TVoiding, of which each test
// changes only the fields it is about. The component writes the Id it calculated back into the
// struct, and the tests compare it with the recorded request and the files. Two names result from
// one voiding: the logs use the values as the host typed them, the recipient file the padded Id.
// The last test also calls the Id calculation on its own, under two layouts.
const std::string kCNPJ = "11222333000181";
const std::string kJustificativa = "Falha no sistema de emissao da empresa";

// The component accepts years up to the current one and names that year in its message, so the
// tests take it from the clock too.
std::string AnoAtual() { return FormatDateTime("yy", Now()); }

// The voiding of series 1, numbers 10 to 20, of model 55 in the current year.
struct TVoiding {
    std::string Ano = AnoAtual(), CNPJCPF = kCNPJ, Modelo = "55", Serie = "1", Ini = "10",
                Fin = "20", Justificativa = kJustificativa;
    // InutilizarNF overwrites this argument. The starting text would show up in the comparisons of
    // the Id if it were used or left in place.
    std::string Id = "texto que o componente ignora";
    std::string Run(TzebNFe& nfe) {
        return nfe.InutilizarNF(Id, Ano, CNPJCPF, Modelo, Serie, Ini, Fin, Justificativa);
    }
    // The fields stay unpadded and there is no state code: for year 26 the defaults give
    // 26112223330001815511020.
    std::string LogId() const { return Ano + CNPJCPF + Modelo + Serie + Ini + Fin; }
};

TEST(FurtherVoiding, AcceptedRangeIsSignedLoggedAndGetsItsRecipientFile) {
    TNFeHost host;
    TVoiding v;
    const std::string resposta = v.Run(host.NFe);

    EXPECT_EQ(GetValueTag("cStat", resposta), "102") << resposta;
    // State 35, year, CNPJ, model, series padded to 3 and both numbers padded to 9: 2 + 2 + 14 + 2
    // + 3 + 9 + 9 = 41 digits.
    EXPECT_EQ(v.Id, "35" + v.Ano + kCNPJ + "55" + "001" + "000000010" + "000000020");
    EXPECT_EQ(v.Id.size(), 41u);
    const auto pedidos = host.Sim.Requests(TSefazService::Voiding);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Section, "SP");
    EXPECT_EQ(pedidos[0].SchemaErrors, "");
    EXPECT_EQ(GetValueTag("xJust", pedidos[0].Body), kJustificativa);
    EXPECT_EQ(host.Files("Log/"),
              (std::vector<std::string>{v.LogId() + "-inu.xml", v.LogId() + "-ped-inu.xml"}));
    // In the XML the Id carries the prefix ID, since an attribute of the XML type ID cannot begin
    // with a digit. The host gets the digits without it.
    EXPECT_NE(host.Read("Log/" + v.LogId() + "-ped-inu.xml").find("Id=\"ID" + v.Id + "\""),
              std::string::npos);

    ASSERT_EQ(host.Files("XmlDestinatario/"), std::vector<std::string>{v.Id + "-inut.xml"});
    const std::string dest = host.Read("XmlDestinatario/" + v.Id + "-inut.xml");
    EXPECT_EQ(SchemaCheck(dest, "procInutNFe_v4.00.xsd"), "");
    // The recipient must be able to verify the request inside this document, so its signature has
    // to survive being joined with the answer.
    EXPECT_EQ(sefaz::VerifySignatures(dest, {sefaz::SignaturePath("inutNFe")}, TestPki().File("ca.pem"),
                                      host.Dir.Path()),
              std::vector<bool>{true});
    // The equal protocol number ties the file to the answer of this very call.
    EXPECT_EQ(GetValueTag("nProt", dest), GetValueTag("nProt", resposta));
}

TEST(FurtherVoiding, RejectedRangeIsLoggedButGetsNoRecipientFile) {
    TNFeHost host;
    // This has to be set before Run. The refusal comes back as an ordinary answer with cStat 241,
    // not as an exception, so a host must read cStat.
    host.Sim.RejectNextNote("241", "Rejeição: Um número da faixa já foi utilizado");
    TVoiding v;
    const std::string resposta = v.Run(host.NFe);

    EXPECT_EQ(GetValueTag("cStat", resposta), "241") << resposta;
    EXPECT_EQ(host.Files("Log/"),
              (std::vector<std::string>{v.LogId() + "-inu.xml", v.LogId() + "-ped-inu.xml"}));
    // The recipient file belongs to accepted voidings alone. Files also gives an empty list when
    // the folder does not exist.
    EXPECT_EQ(host.Files("XmlDestinatario/"), std::vector<std::string>{});
}

TEST(FurtherVoiding, ARequestOfACPFIsPostedWithoutSchemaValidation) {
    // No schema for the voiding: a CNPJ's request cannot be validated, a CPF's is not asked to.
    const std::string mapping = "[ValidarXML]\nSTATUS=consStatServ_v4.00.xsd\n";
    // The mapping names a schema for STATUS only, while the host has validation before sending
    // switched on.
    TNFeHost host(true, &mapping);
    TVoiding cnpj;
    const TRaised r = RaisedBy([&] { cnpj.Run(host.NFe); });
    EXPECT_EQ(r.ClassName, "EzebSchemaValidationException");
    EXPECT_NE(r.Message.find("INUTILIZACAO"), std::string::npos) << r.Message;
    EXPECT_TRUE(host.Sim.Requests().empty());

    TVoiding cpf;
    cpf.CNPJCPF = "12345678909";
    cpf.Run(host.NFe);
    // The Id pads the CPF with 000 to the 14 digits of a CNPJ, but the CPF element of the request
    // keeps its 11 digits, as checked below.
    EXPECT_EQ(cpf.Id, "35" + cpf.Ano + "000" + cpf.CNPJCPF + "55001000000010000000020");
    const auto pedidos = host.Sim.Requests(TSefazService::Voiding);
    // One request in total: the CNPJ's voiding on the same host was stopped before posting.
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(GetValueTag("CPF", pedidos[0].Body), cpf.CNPJCPF);
}

TEST(FurtherVoiding, RangeChecksStopTheVoidingBeforeAnythingIsPosted) {
    const std::string ano = AnoAtual();
    struct TCaso {
        std::function<void(TVoiding&)> Mudar;
        const char* Classe;
        std::string Mensagem;
    };
    const std::string digitos = "deve conter somente dígitos";
    // Several cases sit just past a limit or pass one check to reach the next. Year 6 lies within
    // 06 to the current year as a number but lacks its second digit, so another exception class
    // reports it. The value -1222333000181 has 14 characters and +10 reads as an integer, yet a
    // sign is not a digit. Catorze letras has 14 characters, one too few. From 1 to 10002 the
    // difference is 10001, one above the limit.
    const TCaso casos[] = {
        {[](TVoiding& v) { v.Serie = ""; }, "EzebNFeCheckParams",
         "Os Campos: Ano de inutilização = " + ano + " \rCNPJ/CPF do Emitente = " + kCNPJ +
             " \rCódigo do Modelo do Documento Fiscal = 55 \rSérie do Documento Fiscal = \r"
             "Número da Nota Fiscal Inicial = 10\rNúmero da Nota Fiscal Final = 20\rsão campos "
             "obrigatórios para o cálculo da chave de inutilização."},
        {[](TVoiding& v) { v.Ano = "2x"; }, "EzebNFeCheckParams",
         "O Ano da Inutilização \"2x\" deve ser um número Inteiro."},
        {[](TVoiding& v) { v.Ano = "2024"; }, "EzebNFeCheckParams",
         "O Ano da Inutilização deve ser entre 06 e " + ano},
        {[](TVoiding& v) { v.Ano = "05"; }, "EzebNFeCheckParams",
         "O Ano da Inutilização deve ser entre 06 e " + ano},
        {[](TVoiding& v) { v.Ano = "6"; }, "EzebNFeIDInutilizacao",
         "O Ano informado na Inutilização deve possuir exatamente 2 dígitos."},
        {[](TVoiding& v) { v.Serie = "1a"; }, "EzebNFeCheckParams",
         "A Série do Documento Fiscal \"1a\" deve ser um número Inteiro."},
        {[](TVoiding& v) { v.Serie = "1000"; }, "EzebCheckParams",
         "A Série do Documento Fiscal não pode ser maior que 999"},
        {[](TVoiding& v) { v.CNPJCPF = "1122233300018"; }, "EzebNFeCheckParams",
         "O CNPJ/CPF do Emitente \"1122233300018\" " + digitos + ": 11 (CPF) ou 14 (CNPJ)."},
        {[](TVoiding& v) { v.CNPJCPF = "-1222333000181"; }, "EzebNFeCheckParams",
         "O CNPJ/CPF do Emitente \"-1222333000181\" " + digitos + ": 11 (CPF) ou 14 (CNPJ)."},
        {[](TVoiding& v) { v.Modelo = "5"; }, "EzebNFeCheckParams",
         "O Código do Modelo do Documento Fiscal \"5\" " + digitos + ": de 2 a 2."},
        {[](TVoiding& v) { v.Ini = "+10"; }, "EzebNFeCheckParams",
         "O Número da Nota Fiscal Inicial \"+10\" " + digitos + ": de 1 a 9."},
        {[](TVoiding& v) { v.Fin = "1234567890"; }, "EzebNFeCheckParams",
         "O Número da Nota Fiscal Final \"1234567890\" " + digitos + ": de 1 a 9."},
        {[](TVoiding& v) { v.Justificativa = "Catorze letras"; }, "EzebNFeCheckParams",
         "Justificativa deve conter no mínimo 15 caracteres: Catorze letras"},
        {[](TVoiding& v) { v.Ini = "1", v.Fin = "10002"; }, "EzebNFeRuleException",
         "[I04]: 201 - Rejeição: Número máximo de numeração a inutilizar ultrapassou o limite "
         "(10000)."},
    };
    TNFeHost host;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Mensagem);
        // A fresh voiding for each case keeps the change of one from reaching the next; only the
        // host is shared.
        TVoiding v;
        c.Mudar(v);
        const TRaised r = RaisedBy([&] { v.Run(host.NFe); });
        EXPECT_EQ(r.ClassName, c.Classe);
        EXPECT_EQ(r.Message, c.Mensagem);
    }
    EXPECT_TRUE(host.Sim.Requests().empty());
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
}

TEST(FurtherVoiding, IdOfTheOlderLayoutsAndTheLimitOfTheRange) {
    TNFeHost host;
    const std::string faixa = kCNPJ + "55" + "001" + "000000010" + "000000020";
    // Under vm60 the year follows the state code, giving 41 digits. Under vm30 it is left out,
    // giving 39, and the one-digit year 6 is not refused as it is in the checks above.
    EXPECT_EQ(host.NFe.CalculaChaveInutilizacao("24", kCNPJ, "55", "1", "10", "20"), "3524" + faixa);
    host.NFe.SetVersaoManual(vm30);
    EXPECT_EQ(host.NFe.CalculaChaveInutilizacao("6", kCNPJ, "55", "1", "10", "20"), "35" + faixa);
    // The layout goes back to the host's starting one before a real voiding is posted.
    host.NFe.SetVersaoManual(vm60);

    TVoiding v;  // a difference of exactly 10000 is still one range
    // The limit applies to 10001 - 1 = 10000, so the range may hold 10001 numbers; ending at 10002
    // is refused.
    v.Ini = "1", v.Fin = "10001";
    EXPECT_EQ(GetValueTag("cStat", v.Run(host.NFe)), "102");
}

}  // namespace
}  // namespace zeb::test
