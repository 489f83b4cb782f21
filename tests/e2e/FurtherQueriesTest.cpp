// The taxpayer-registry and GTIN queries as a host makes them against the simulator, the
// checks of what they are given, and the key operations of the component.
#include <gtest/gtest.h>

#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

// Each test builds a fresh host, calls the component's methods directly and then reads up to three
// places: the returned XML, the requests the simulator recorded and the file names under Log/.
// Refused input goes through RaisedBy, which hands back the class and message of the exception for
// comparison. Settings, logs and recorded requests belong to the host, so nothing passes from one
// test to the next, but inside a test they add up over a loop of cases.
TEST(FurtherQueries, RegistryQueryOfEachDocumentTypeIsAnsweredAndLogged) {
    struct TCaso {
        const char* Documento;
        const char* Tipo;
    };
    // Tipo serves twice: as the argument of the query and as the name of the tag in which the
    // answer must repeat the document.
    const TCaso casos[] = {{"11222333000181", "CNPJ"}, {"12345678909", "CPF"}, {"123456789012", "IE"}};
    TNFeHost host;
    std::vector<std::string> logs;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Tipo);
        // With an empty UF the query goes to the host's own state, which is why each request is
        // expected in section SP below.
        const std::string resposta = host.NFe.ConsultarCadastro(c.Documento, c.Tipo, "");
        EXPECT_EQ(GetValueTag("cStat", resposta), "111") << resposta;
        EXPECT_EQ(GetValueTag(c.Tipo, resposta), c.Documento);
        logs.push_back(std::string(c.Documento) + "-cad.xml");
        logs.push_back(std::string(c.Documento) + "-ped-cad.xml");
    }
    const auto pedidos = host.Sim.Requests(TSefazService::Registry);
    ASSERT_EQ(pedidos.size(), 3u);
    for (const TSefazRequest& p : pedidos) {
        EXPECT_EQ(p.Section, "SP");
        EXPECT_EQ(p.SchemaErrors, "");
    }
    // Files returns its names sorted, so the expected ones are sorted too. The order of the cases
    // would not do: 123456789012 sorts before 12345678909, because they first differ at the
    // eleventh character, 1 against 9.
    std::sort(logs.begin(), logs.end());
    EXPECT_EQ(host.Files("Log/"), logs);
}

TEST(FurtherQueries, RegistryQueryOfAnotherStateGoesToItsEndpointAndLeavesTheSettings) {
    TNFeHost host;
    const std::string resposta = host.NFe.ConsultarCadastro("11222333000181", "CNPJ", "RJ");
    EXPECT_EQ(GetValueTag("UF", resposta), "RJ");
    EXPECT_EQ(host.Sim.Requests(TSefazService::Registry).at(0).Section, "RJ");
    // Asking RJ must not leave the component switched to RJ: the state, its code (35 is SP) and
    // the layout version have to be the host's own again, or its next call would work with another
    // state's settings.
    EXPECT_EQ(host.NFe.NFeData().UF, "SP");
    EXPECT_EQ(host.NFe.NFeData().LocalCode, "35");
    EXPECT_EQ(host.NFe.NFeData().VersaoManual, vm60);
}

TEST(FurtherQueries, AStateWithoutRegistryServiceIsNamed) {
    TNFeHost host;
    TStringList linhas;
    linhas.SetText(ReadFile(host.Sim.ServersFile()));
    // The loop runs from the end because Delete moves the later lines up; going forwards, the line
    // after a deleted one would be skipped. The service disappears from every section of the list,
    // not just from RJ's.
    for (int i = linhas.Count() - 1; i >= 0; --i)
        if (StartsStr("CadConsulta", linhas[i])) linhas.Delete(i);
    const std::string lista = host.Dir / "servidores-sem-cadastro.ini";
    WriteFile(lista, linhas.Text());
    host.NFe.SetArquivoServidoresHom(lista);

    const TRaised r = RaisedBy([&] { host.NFe.ConsultarCadastro("11222333000181", "CNPJ", "RJ"); });
    EXPECT_EQ(r.ClassName, "EzebNFeException");
    EXPECT_EQ(r.Message, "A UF RJ não possui serviço definido para ConsultarCadastro.");
    // The state is put back even when the query fails for want of an endpoint.
    EXPECT_EQ(host.NFe.NFeData().UF, "SP");
    EXPECT_TRUE(host.Sim.Requests().empty());
}

TEST(FurtherQueries, RegistryQueryChecksItsDocument) {
    struct TCaso {
        const char* Documento;
        const char* Tipo;
        const char* Mensagem;
    };
    // The type is matched with its case, so cnpj is refused. Length alone does not decide:
    // 1122233300018x has the 14 characters of a CNPJ but ends in a letter. An IE has two messages,
    // one for fewer than 3 characters and one for a non-digit or more than 14. Since the document
    // begins the names of the log files, the digits rule also keeps a path such as ../../../a out
    // of them.
    const TCaso casos[] = {
        {"11222333000181", "cnpj", "Tipo de Documento: cnpj inválido. Informe: [CNPJ, CPF ou IE]"},
        {"123", "CNPJ", "O CNPJ 123 deve conter exatamente 14 dígitos."},
        {"1122233300018x", "CNPJ", "O CNPJ 1122233300018x deve conter exatamente 14 dígitos."},
        {"123456789012", "CPF", "O CPF 123456789012 deve conter exatamente 11 dígitos."},
        {"../../../a", "CPF", "O CPF ../../../a deve conter exatamente 11 dígitos."},
        {"12", "IE", "A Inscrição Estadual 12 deve conter pelo menos 3 dígitos."},
        {"12.345", "IE", "A Inscrição Estadual 12.345 deve conter somente dígitos, no máximo 14."},
        {"123456789012345", "IE",
         "A Inscrição Estadual 123456789012345 deve conter somente dígitos, no máximo 14."},
    };
    TNFeHost host;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Mensagem);
        // RJ differs from the host's SP, so a state that was not restored would show in the check
        // of UF below.
        const TRaised r = RaisedBy([&] { host.NFe.ConsultarCadastro(c.Documento, c.Tipo, "RJ"); });
        EXPECT_EQ(r.ClassName, "EzebCheckParams");
        EXPECT_EQ(r.Message, c.Mensagem);
        EXPECT_EQ(host.NFe.NFeData().UF, "SP");  // put back after the failure too
    }
    EXPECT_TRUE(host.Sim.Requests().empty());
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
}

TEST(FurtherQueries, GtinQueryIsAnsweredAndLogged) {
    TNFeHost host;
    const std::string resposta = host.NFe.ConsultarGTIN("7891000315507");
    EXPECT_EQ(GetValueTag("cStat", resposta), "9490") << resposta;
    EXPECT_EQ(GetValueTag("GTIN", resposta), "7891000315507");
    const auto pedidos = host.Sim.Requests(TSefazService::Gtin);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].SchemaErrors, "");
    EXPECT_EQ(host.Files("Log/"),
              (std::vector<std::string>{"7891000315507-gtin.xml", "7891000315507-ped-gtin.xml"}));
}

TEST(FurtherQueries, GtinQueryTakesOnlyAGtin) {
    TNFeHost host;
    // The first three fail on length, with 0, 7 and 9 characters. The last two have the permitted
    // lengths 13 and 14 and are refused for their characters alone.
    for (const char* gtin : {"", "1234567", "123456789", "789100031550a", "../../78910003"}) {
        SCOPED_TRACE(gtin);
        const TRaised r = RaisedBy([&] { host.NFe.ConsultarGTIN(gtin); });
        EXPECT_EQ(r.ClassName, "EzebNFeCheckParams");
        EXPECT_EQ(r.Message, "O GTIN " + std::string(gtin) + " deve conter somente dígitos: 8, 12, 13 ou 14.");
    }
    EXPECT_TRUE(host.Sim.Requests().empty());
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
}

TEST(FurtherQueries, KeysIdsAndTheTemplateVersion) {
    TNFeHost host;
    // The parts are padded and joined as 35, 2603, the CNPJ, 55, 001, 000000123, 1 and 00004567,
    // which makes 43 digits. The call takes the numeric code before the emission type, whereas the
    // key holds them the other way round.
    const std::string chave = host.NFe.CalculaChaveNFe("2026-03-15T10:00:00-03:00", "35", "11222333000181",
                                                      "55", "1", "123", "4567", "1");
    EXPECT_EQ(chave.substr(0, 43), "35260311222333000181550010000001231" "00004567");
    // The 44th digit is the check digit, left out of the comparison above and verified here.
    EXPECT_TRUE(ValidaAutenticidadeDV(chave, vm60, ""));
    const std::string cpf = host.NFe.CalculaChaveNFe("2026-03-15", "35", "12345678909", "55", "1", "1", "1", "1");
    // The issuer's field starts after the state and the year and month (2 + 4 digits) and is 14
    // wide, so a CPF gets three leading zeros.
    EXPECT_EQ(cpf.substr(6, 14), "00012345678909");

    EXPECT_EQ(host.NFe.GerarIdCCe(chave, 1), "ID110110" + chave + "01");
    // The sequence is padded to two digits but not cut: 1 gives 01, while 100 keeps all three.
    EXPECT_EQ(host.NFe.GerarIdCCe(chave, 100), "ID110110" + chave + "100");
    EXPECT_EQ(host.NFe.GetVersaoNota(), "4.00");
    host.NFe.SetVersaoManual(vm50a);
    EXPECT_EQ(host.NFe.GetVersaoNota(), "3.10");
}

TEST(FurtherQueries, RefusedKeysAndObsoleteOperations) {
    TNFeHost host;
    const std::string chave = NFeKey(1);
    // Dropping the first digit leaves 43 characters; adding an x makes 44 again, so that key is
    // refused for its letter and not its length. Sequences start at 1, and the day-first date is
    // refused where the ISO forms of the previous test are taken.
    ExpectRaises({
        {[&] { host.NFe.GerarIdCCe(chave.substr(1), 1); }, "EzebNFeGerarIdCCeException",
         "Chave inválida para Gerar ID da CCe."},
        {[&] { host.NFe.GerarIdCCe(chave.substr(1) + "x", 1); }, "EzebNFeGerarIdCCeException",
         "Chave inválida para Gerar ID da CCe."},
        {[&] { host.NFe.GerarIdCCe(chave, 0); }, "EzebNFeGerarIdCCeException",
         "Sequência Evento inválida para Gerar ID da CCe."},
        {[&] { host.NFe.CalculaChaveNFe("15/03/2026", "35", "11222333000181", "55", "1", "1", "1", "1"); },
         "EzebNFeCheckParams", nullptr},
        {[&] { host.NFe.GerarNotasAleatorias(1, "11222333000181"); }, "EzebNFeDeprecatedException",
         "O método GerarNotasAleatorias está obsoleto."},
        {[&] { host.NFe.ConsultarNFeDestinadas(0, 0, "0"); }, "EzebNFeDeprecatedException",
         "O método ConsultarNFeDestinadas está obsoleto. Utilize: ConsultarDistribuicaoDFe"},
    });
}

}  // namespace
}  // namespace zeb::test
