// The national queries of the events component against the simulator over TLS: the NF-e
// download (what is written, in which form, and what is refused), the retired addressed-
// notes query (its checks, its envelopes, its logs), and the national keys of the shipped
// server lists in every section the component may read.
#include <gtest/gtest.h>

#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebIniFiles.h"
#include "tests/e2e/NFeHost.h"
#include "tests/events/EventosTestSupport.h"

namespace zeb::test {
namespace {

using sefaz::TDownloadForm;

// A host whose two notes the simulator authorised, its events component configured by it.
class NFeEventosDFeTest : public ::testing::Test {
protected:
    // The two notes are numbered 80 and 81, so their keys are k1 and k2. The downloads folder is
    // set on the main component before AtualizaDadosNFeEventos hands its settings to the events
    // component.
    NFeEventosDFeTest() {
        host.NFe.SetDiretorioDownloads(host.Dir / "Downloads/");
        // The notes are signed, sent as lot 1, and then asked about by the receipt number found in
        // the answer. A key outside this batch, such as NFeKey(99), stays unknown to the
        // simulator.
        host.NFe.ConsultarRecibo(
            ObterNumRecibo(host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(2, 80)), false)));
        host.NFe.AtualizaDadosNFeEventos();
        // Names pile up over the whole test, because nothing clears the list between downloads. A
        // count checked late in a test is therefore the sum of all its calls.
        Ev().OnDownloadNFe = [this](const std::string& f) { Anunciados.push_back(f); };
    }
    TzebNFeEventos& Ev() { return host.NFe.GetNFeEventos(); }
    // The list is returned by value, so a request taken with back() must be copied out of it: a
    // reference would dangle once the statement ends. back() also needs at least one request of
    // that service to have been sent.
    std::vector<TSefazRequest> Pedidos(TSefazService s) const { return host.Sim.Requests(s); }
    std::string Arquivo(const std::string& chave) const { return host.Dir / ("Downloads/" + chave + "-NFe.xml"); }
    // The recipient's check of a downloaded note: its schema and its note's signature.
    void ConfereNota(const std::string& chave) {
        const std::string doc = ReadFile(Arquivo(chave));
        ExpectSoundNFeProc(host, doc);
        EXPECT_TRUE(ContainsStr(doc, "<chNFe>" + chave + "</chNFe>"));
    }

    TNFeHost host;
    const std::string k1 = NFeKey(80), k2 = NFeKey(81);
    std::vector<std::string> Anunciados;
};

TEST_F(NFeEventosDFeTest, EachNoteReceivedIsWrittenAsItsNFeProcInEitherForm) {
    // One key the simulator authorised and one it does not know: "140" and "217".
    const std::string resposta = Ev().DownloadNFe(k1 + "," + NFeKey(99));
    // A copy, since the list it comes from is gone after this statement.
    const TSefazRequest pedido = Pedidos(TSefazService::Download).back();
    EXPECT_EQ(pedido.SchemaErrors, "");
    EXPECT_EQ(pedido.Section, "SP");
    EXPECT_EQ(pedido.HeaderCUF, "");
    EXPECT_TRUE(ContainsStr(pedido.Body, "<chNFe>" + k1 + "</chNFe><chNFe>" + NFeKey(99) + "</chNFe>"));
    // 139 is the status of the answer as a whole. A key the simulator does not know fails neither
    // the call nor the other note; it only leaves no file, as the exact folder listing below
    // shows.
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>139</cStat>"));
    EXPECT_EQ(SchemaCheck(pedido.Answer, "retDownloadNFe_v1.00.xsd"), "");
    EXPECT_EQ(host.Files("Downloads/"), std::vector<std::string>{k1 + "-NFe.xml"});
    ConfereNota(k1);
    EXPECT_EQ(Anunciados, std::vector<std::string>{Arquivo(k1)});
    EXPECT_TRUE(FileExists(host.Dir / "Log/1-down-env.xml"));
    // The request's log carries the number 1 before its name, while the answer's has nothing
    // before the dash.
    EXPECT_TRUE(FileExists(host.Dir / "Log/-down-ret.xml"));

    // The nfeProc as markup, and a zipped note that carries its own declaration; the
    // quotes of the comma text group, blanks separate.
    host.Sim.ScriptNextDownload(TDownloadForm::ProcNFe);
    Ev().DownloadNFe("\"" + k2 + "\"");
    EXPECT_EQ(SchemaCheck(Pedidos(TSefazService::Download).back().Answer, "retDownloadNFe_v1.00.xsd"), "");
    ConfereNota(k2);
    // Both files were written by the two downloads above. Without removing them, the checks after
    // the next download would pass on the old files even if it wrote nothing.
    DeleteFile(Arquivo(k1));
    DeleteFile(Arquivo(k2));
    host.Sim.ScriptNextDownload(TDownloadForm::ZipWithDeclaration);
    Ev().DownloadNFe(k1 + " " + k2);
    ConfereNota(k1);
    ConfereNota(k2);
    // One name from the first download, one from the second and two from the third: 1 + 1 + 2 = 4.
    // The unknown key of the first call was not announced.
    EXPECT_EQ(Anunciados.size(), 4u);
}

TEST_F(NFeEventosDFeTest, ANoteThatIsNotWhatWasAskedForIsNotWritten) {
    // An answer key not requested, one that is no access key, and the whole note zipped
    // (a form that is not read): each is skipped.
    const struct {
        // Forma is how the simulator packs the note and Chave is the key it puts in its answer.
        // The second key swaps the first six digits of k1 for the six characters of "../../", so
        // it still has 44 characters: a check of length alone would let it through and the file
        // name would climb out of the folder.
        TDownloadForm Forma;
        std::string Chave;
    } casos[] = {{TDownloadForm::Zip, k2}, {TDownloadForm::Zip, "../../" + k1.substr(6)},
                 {TDownloadForm::ProcNFeZip, ""}};
    for (const auto& c : casos) {
        // The script holds for the next download only, so each round sets its own.
        host.Sim.ScriptNextDownload(c.Forma, c.Chave);
        const std::string resposta = Ev().DownloadNFe(k1);
        // The answer still says 140, a note delivered, and is returned to the caller as it came.
        // Skipping a note shows only in the missing file and the missing event, which are checked
        // after the loop for all three cases together.
        EXPECT_TRUE(ContainsStr(resposta, "<cStat>140</cStat>")) << resposta;
    }
    EXPECT_EQ(host.Files("Downloads/"), std::vector<std::string>{});
    EXPECT_EQ(Anunciados, std::vector<std::string>{});
}

TEST_F(NFeEventosDFeTest, ADownloadsFolderThatCannotBeMadeFailsInsideBothGuards) {
    // A plain file stands where a folder is needed, so "arquivo/Downloads/" cannot be created
    // below it.
    WriteFile(host.Dir / "arquivo", "");
    Ev().SetDiretorioDownloads(host.Dir / "arquivo/Downloads/");
    const TRaised r = RaisedBy([&] { Ev().DownloadNFe(k1); });
    EXPECT_EQ(r.ClassName, "EzebNFeEventoDownloadNFeException");
    // The message nests: the outer guard quotes the text of the inner one, which quotes the
    // reason. Only the beginning is compared, as what follows the last colon depends on the path.
    // The class checked above is the outer guard's.
    EXPECT_TRUE(StartsStr("Um problema foi encontrado durante o Download da NFe: \"Um problema foi encontrado "
                          "durante da descompactação das NFe: \"Não foi possível criar a pasta de downloads: ",
                          r.Message))
        << r.Message;
    EXPECT_EQ(Anunciados, std::vector<std::string>{});
}

TEST_F(NFeEventosDFeTest, DownloadChecksComeBeforeAnyRequest) {
    // Ten keys, numbered 100 to 109, with a comma before each but the first so that the list has
    // no empty entry.
    std::string dez;
    for (int i = 0; i < 10; ++i) dez += (i ? "," : "") + NFeKey(100 + i);
    // Ten keys plus k1 make eleven, one over the limit. k2 without its first digit has 43 digits
    // and fails on length; with an "X" in that place it has 44 characters again, so only the check
    // for digits can refuse it. In the third case the valid k1 comes first, which shows that the
    // check goes on past a good key.
    const struct {
        std::string Chaves, Classe, Mensagem;
    } casos[] = {
        {"  ", "EzebNFeEventosChaveInvalidException", "Nenhuma Chave de NF-e foi informada."},
        {dez + "," + k1, "EzebNFeEventoDownloadLimitNotasException",
         "São permitidas no máximo 10 notas por solicitação de download."},
        {k1 + "," + k2.substr(1), "EzebNFeEventosChaveInvalidException",
         "A Chave \"" + k2.substr(1) + "\" é inválida. Deve conter exatamente 44 dígitos"},
        {"X" + k2.substr(1), "EzebNFeEventosChaveInvalidException",
         "A Chave \"X" + k2.substr(1) + "\" é inválida. Deve conter apenas números"},
    };
    for (const auto& c : casos) {
        const TRaised r = RaisedBy([&] { Ev().DownloadNFe(c.Chaves); });
        EXPECT_EQ(r.ClassName, c.Classe);
        EXPECT_EQ(r.Message, c.Mensagem);
    }
    EXPECT_EQ(Pedidos(TSefazService::Download).size(), 0u);
    // Ten keys are one request, its schema satisfied.
    Ev().DownloadNFe(dez);
    // ASSERT rather than EXPECT: the lines below call back(), which is undefined on an empty list.
    ASSERT_EQ(Pedidos(TSefazService::Download).size(), 1u);
    EXPECT_EQ(Pedidos(TSefazService::Download).back().SchemaErrors, "");
    EXPECT_EQ(Count(Pedidos(TSefazService::Download).back().Body, "<chNFe>"), 10);
}

TEST_F(NFeEventosDFeTest, TheIssuerDocumentIsCheckedByItsLength) {
    // Each document differs from a valid one only in its last check digit: 11222333000181 is the
    // valid CNPJ and 11144477735 the valid CPF. Fourteen digits are judged as a CNPJ and eleven as
    // a CPF, which decides the message.
    const struct {
        std::string Documento, Mensagem;
    } casos[] = {{"11222333000182", "CNPJ é inválido."}, {"11144477736", "CPF é inválido."}};
    for (const auto& c : casos) {
        Ev().SeCNPJ(c.Documento);
        // Both calls run while the list is built, so each document is tried on the download and on
        // the addressed-notes query before the results are compared.
        for (const TRaised& r : {RaisedBy([&] { Ev().DownloadNFe(k1); }),
                                 RaisedBy([&] { Ev().ConsultarNFeDestinadas(0, 0, ""); })}) {
            EXPECT_EQ(r.ClassName, "EzebNFeEventosCNPJInvalidException");
            EXPECT_EQ(r.Message, c.Mensagem);
        }
    }
    // A valid CPF passes the checks; both services' schemas know only a CNPJ and refuse it
    // inside the guards, before anything is sent.
    Ev().SeCNPJ("11144477735");
    // The two calls run here, as the array is filled, so the valid CPF must already be set. Unlike
    // the check digit failures above, these arrive wrapped in each method's own guard text.
    const struct {
        TRaised Falha;
        std::string Classe, Prefixo;
    } guardas[] = {
        {RaisedBy([&] { Ev().ConsultarNFeDestinadas(0, 0, ""); }), "EzebNFeEventosException",
         "Um problema foi encontrado durante a Consulta de NF Destinadas: \""},
        {RaisedBy([&] { Ev().DownloadNFe(k1); }), "EzebNFeEventoDownloadNFeException",
         "Um problema foi encontrado durante o Download da NFe: \""},
    };
    for (const auto& g : guardas) {
        EXPECT_EQ(g.Falha.ClassName, g.Classe);
        EXPECT_TRUE(StartsStr(g.Prefixo, g.Falha.Message)) << g.Falha.Message;
        EXPECT_TRUE(ContainsStr(g.Falha.Message, "CPF")) << g.Falha.Message;
    }
    // The sum covers the whole test: neither the wrong documents nor the valid CPF led to a
    // request.
    EXPECT_EQ(Pedidos(TSefazService::AddressedNotes).size() + Pedidos(TSefazService::Download).size(), 0u);
}

TEST_F(NFeEventosDFeTest, AddressedNotesChecksThenTheRequestInTheEnvelopeOfItsForm) {
    // indNFe is tried just outside both ends of its range, 0 to 2, as the call further down is
    // accepted with 2. A ultNSU of 16 digits is one over the limit of 15, while "12a" is short
    // enough and fails on its letter.
    const struct {
        int IndNFe, IndEmi;
        std::string UltNSU, Classe, Mensagem;
    } casos[] = {
        {3, 0, "0", "EzebNFeEventosIndNFeInvalidException", "Indicador de NF-e (indNFe) da Consulta é inválido."},
        {-1, 0, "0", "EzebNFeEventosIndNFeInvalidException", "Indicador de NF-e (indNFe) da Consulta é inválido."},
        {0, -1, "0", "EzebNFeEventosIndEmiInvalidException", "Indicador do Emissor (indEmi) da NF-e é inválido."},
        {0, 0, "12a", "EzebNFeEventosUltNSUInvalidException", "Último NSU (ultNSU) deve conter apenas números."},
        {0, 0, std::string(16, '1'), "EzebNFeEventosUltNSUInvalidException",
         "Último NSU (ultNSU) deve conter apenas no máximo 15 dígitos."},
    };
    for (const auto& c : casos) {
        const TRaised r = RaisedBy([&] { Ev().ConsultarNFeDestinadas(c.IndNFe, c.IndEmi, c.UltNSU); });
        EXPECT_EQ(r.ClassName, c.Classe) << c.IndNFe << " " << c.IndEmi << " " << c.UltNSU;
        EXPECT_EQ(r.Message, c.Mensagem);
    }
    EXPECT_EQ(Pedidos(TSefazService::AddressedNotes).size(), 0u);

    // vm60: the request alone in the body of the form without header; an empty ultNSU asks
    // from "0"; the exchange is logged as "cons-env"/"cons-ret".
    const std::string resposta = Ev().ConsultarNFeDestinadas(2, 1, " ");
    TSefazRequest pedido = Pedidos(TSefazService::AddressedNotes).back();
    EXPECT_EQ(pedido.SchemaErrors, "");
    EXPECT_EQ(pedido.Section, "SP");
    EXPECT_EQ(pedido.HeaderCUF, "");
    // The request element must follow nfeDadosMsg directly, with no other wrapper between them.
    EXPECT_TRUE(ContainsStr(pedido.Envelope, "<soap:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/"
                                             "wsdl/NfeConsultaDest\"><consNFeDest"));
    EXPECT_TRUE(ContainsStr(pedido.Body, "<indNFe>2</indNFe><indEmi>1</indEmi><ultNSU>0</ultNSU>"));
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>137</cStat>"));
    // The reply has more around the element, so it is cut out before the schema check. 17 is the
    // length of "</retConsNFeDest>", added so that the closing tag is kept.
    EXPECT_EQ(SchemaCheck(resposta.substr(resposta.find("<retConsNFeDest"),
                                          resposta.find("</retConsNFeDest>") + 17 - resposta.find("<retConsNFeDest")),
                          "retconsNFeDest_v1.01.xsd"),
              "");
    EXPECT_TRUE(FileExists(host.Dir / "Log/1-cons-env.xml"));
    EXPECT_TRUE(FileExists(host.Dir / "Log/-cons-ret.xml"));

    // The national environment's own forms name its code in their header.
    Ev().ConfigurarWsNacional();
    Ev().ConsultarNFeDestinadas(0, 0, "");
    pedido = Pedidos(TSefazService::AddressedNotes).back();
    EXPECT_EQ(pedido.Section, "AN");
    EXPECT_EQ(pedido.HeaderCUF, "91");
    EXPECT_EQ(pedido.SchemaErrors, "");
    Ev().DownloadNFe(k1);
    EXPECT_EQ(Pedidos(TSefazService::Download).back().HeaderCUF, "91");
    EXPECT_EQ(Pedidos(TSefazService::Download).back().SchemaErrors, "");
}

TEST_F(NFeEventosDFeTest, BelowVm60TheEnvelopesNameTheStateAndTheRequestsKeepTheirSchemas) {
    // The older version is set on the events component itself, after the fixture has configured it
    // at vm60. Both envelopes then carry the state's code 35 in a header, while the request inside
    // must still satisfy its schema.
    Ev().SetVersaoManual(vm50a);
    Ev().DownloadNFe(k1);
    Ev().ConsultarNFeDestinadas(0, 0, "");
    for (TSefazService s : {TSefazService::Download, TSefazService::AddressedNotes}) {
        const TSefazRequest pedido = Pedidos(s).back();
        EXPECT_EQ(pedido.HeaderCUF, "35");
        EXPECT_EQ(pedido.SchemaErrors, "");
        EXPECT_TRUE(ContainsStr(pedido.Body, "<CNPJ>11222333000181</CNPJ>")) << pedido.Body;
    }
    // The answer to the older envelope is also unpacked and written.
    EXPECT_TRUE(FileExists(Arquivo(k1)));
    // The distribution's action below vm60 is the bare service namespace.
    Ev().ConsultarDistribuicaoDFe("35", "11222333000181", "000000000000000", nkUltimo, "");
    EXPECT_EQ(Pedidos(TSefazService::Distribution).back().Action,
              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe");
    EXPECT_EQ(Pedidos(TSefazService::Distribution).back().SchemaErrors, "");
}

TEST_F(NFeEventosDFeTest, TheTwoDistributionKeysNameTheSameService) {
    // Only one of the two keys is taken out of the list. ConsultarDFePorSoap then finds no
    // address, while DistribuicaoDFePorSoap sends the same request through the other key and
    // reaches the distribution service.
    host.Sim.OmitServerListKey("nfeConsultaDFe");
    const std::string pedido = "<distDFeInt xmlns=\"" + kNFeNs +
                               "\" versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>11222333000181</CNPJ>"
                               "<distNSU><ultNSU>000000000000000</ultNSU></distNSU></distDFeInt>";
    EXPECT_EQ(RaisedBy([&] { Ev().ConsultarDFePorSoap(pedido); }).ClassName, "EzebEventosAddressException");
    EXPECT_TRUE(ContainsStr(Ev().DistribuicaoDFePorSoap(pedido), "<cStat>138</cStat>"));
    EXPECT_EQ(Pedidos(TSefazService::Distribution).back().SchemaErrors, "");
}

// Every section the events component may read of both shipped lists (the issuer's state, the
// two contingency authorisers and, after ConfigurarWsNacional, "AN") holds every key it looks
// up there.
TEST(ShippedServerLists, EverySectionHoldsTheKeysTheEventsComponentLooksUp) {
    const char* const chaves[] = {"nfeRecepcaoEvento4", "nfeConsultaDFe", "nfeDistDFeInteresse", "nfeConsultaNFDest",
                                  "NFeDownloadNf"};
    // Thirty sections: the 27 states, the two contingency authorisers and "AN". With five keys and
    // two environments this makes 300 lookups; no request is sent.
    const char* const secoes[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA",
                                  "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RJ", "RN",
                                  "RS", "RO", "RR", "SC", "SP", "SE", "TO", "SVCAN", "SVCRS", "AN"};
    TNFeHost host;
    host.NFe.AtualizaDadosNFeEventos();
    TzebNFeEventos& ev = host.NFe.GetNFeEventos();
    // The shipped lists replace those the host set up, so this has to come after
    // AtualizaDadosNFeEventos.
    ev.SetArquivoServidoresProd(SourceDir() + "servers/nfeServidoresProd.ini");
    ev.SetArquivoServidoresHom(SourceDir() + "servers/nfeServidoresHom.ini");
    for (TAmbienteKind ambiente : {akProducao, akHomologacao}) {
        ev.SetAmbiente(ambiente);
        // Each name becomes a std::string, so that the comparisons with "SVCAN" and "SVCRS" below
        // compare text and not pointers.
        for (const std::string secao : secoes) {
            // The mode is set in every round. "AN" follows "SVCRS" in the list and would otherwise
            // be looked up in the contingency mode left by the round before.
            ev.SetModoOperacao(secao == "SVCAN" ? moSVCAN : secao == "SVCRS" ? moSVCRS : moNormal);
            ev.SetUFWS(secao);
            for (const char* chave : chaves) {
                std::string endereco;
                // If the lookup raises, the address stays empty, so both checks below fail and
                // print the environment or section and the key concerned.
                const TRaised r = RaisedBy([&] { endereco = ev.ObterEnderecoWS(chave); });
                EXPECT_EQ(r.Message, "") << ambiente << " " << secao << " " << chave;
                EXPECT_TRUE(StartsStr("https://", endereco)) << secao << " " << chave << ": " << endereco;
            }
        }
    }
}

}  // namespace
}  // namespace zeb::test
