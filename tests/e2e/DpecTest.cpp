// The DPEC contingency component against the simulator's national DPEC services: the
// declaration of a batch built, signed, checked by the project's schema, sent and queried
// over TLS with the client certificate; its failures and its configuration section.
#include <gtest/gtest.h>

#include <exception>

#include "core/zebNFeDPEC.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "printing/zebNFeDanfe.h"
#include "tests/e2e/NFeHost.h"
#include "tests/support/report/zebTestReport.h"

namespace zeb::test {
namespace {

// The tests follow a declaration through the component: Lote supplies two notes, MontarDPEC
// condenses them, AssinarDPEC signs the result, EnviarDPEC posts it, and ConsultarDPEC asks for it
// by note key or registration number. The fixture's host joins the component to the simulator and
// a temporary folder, so a step can be judged by its answer, by the request the simulator recorded
// and by the log files. Failures are compared by class, message and nested cause. Printing runs
// against a recording engine, which shows what would have been sent to the report.
const char* const kCPF = "12345678909";

// A note of the key with a recipient of that document (14 digits: CNPJ, else CPF) in RJ,
// and the issuer's IE.
std::string NotaComDestinatario(const std::string& chave, const std::string& documento, const std::string& ie) {
    std::string nota = BuildNFe(chave, 1, false);
    // The length alone decides: 14 characters give a CNPJ element, and kCPF with its 11 gives a
    // CPF element.
    const std::string tag = documento.size() == 14 ? "CNPJ" : "CPF";
    const std::string dest = "<dest><" + tag + ">" + documento + "</" + tag + "><xNome>DESTINATARIO</xNome>"
                             "<enderDest><xLgr>RUA B</xLgr><nro>2</nro><xBairro>CENTRO</xBairro><cMun>3304557</cMun>"
                             "<xMun>RIO DE JANEIRO</xMun><UF>RJ</UF></enderDest><indIEDest>9</indIEDest></dest>";
    // The 7 is the length of "</emit>", so the recipient lands right after the issuer, where the
    // note's schema expects it. This relies on BuildNFe's text containing that tag.
    nota.insert(nota.find("</emit>") + 7, dest);
    return StringReplace(nota, "<IE>123456789012</IE>", "<IE>" + ie + "</IE>", 0);
}

std::string ProjectSchema() { return SourceDir() + "schemas/vm50/DPEC/envDPEC_zeb_v1.01.xsd"; }

// xmllint's verdict with the project's schema: "" when valid.
std::string ProjectSchemaCheck(const std::string& xml) {
    std::string out;
    // The document goes in on standard input, which is what the final "-" names, and --nonet keeps
    // xmllint from fetching anything over the network.
    const int rc = RunProcess({"xmllint", "--noout", "--nonet", "--schema", ProjectSchema(), "-"}, &out, xml);
    return rc == 0 ? "" : out;
}

// What a call raised and the cause nested in it.
struct TFalhaAninhada {
    TRaised Externa, Causa;
};
// The exception is caught by reference because a copy as the base type would lose the nested
// cause. rethrow_if_nested throws only when there is a cause, so without one the inner call simply
// returns. An exception of a type outside Exception passes through to the test.
TFalhaAninhada FalhaAninhada(const std::function<void()>& f) {
    TFalhaAninhada r;
    try {
        f();
    } catch (const Exception& e) {
        r.Externa = {e.ClassName(), e.Message()};
        r.Causa = RaisedBy([&] { std::rethrow_if_nested(e); });
    }
    return r;
}

class Dpec : public ::testing::Test {
protected:
    // Runs before each test on a newly built host, so folders or settings changed by one test do
    // not reach another. Templates and schemas come from the source tree, so the tests judge the
    // files that are in the repository.
    void SetUp() override {
        host.UseExceptionLogFolder();
        host.NFe.SetArquivoServidoresHom(host.Sim.ServersFile(TSefazList::Dpec));
        host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
        host.NFe.SetDiretorioEsquemas(SourceDir() + "schemas/");
    }
    // The two notes differ on purpose: the first has a recipient with CNPJ, the second one with
    // CPF, so both branches of the summary are covered. Their IEs differ too, which shows whose
    // value ends up in the declaration.
    std::string Lote() const {
        return NotaComDestinatario(NFeKey(31), "99888777000166", "111111111111") +
               NotaComDestinatario(NFeKey(32), kCPF, "222222222222");
    }
    TNFeHostDe<TzebNFeDPEC> host;
};

TEST_F(Dpec, TheDeclarationOfABatchIsSignedSentAndQueried) {
    // Comes first because the templates and the schema used here are those of vm50; with another
    // default the later failures would be hard to read.
    ASSERT_EQ(host.NFe.VersaoManual(), vm50);
    const std::string dpec = host.NFe.MontarDPEC(Lote());
    EXPECT_EQ(Count(dpec, "<resNFe>"), 2);
    // The inner call narrows the search to the declarant's block. The batch carries 111111111111
    // and then 222222222222, so the IE expected here is that of the last note.
    EXPECT_EQ(GetValueTag("IE", GetValueTag("ideDec", dpec)), "222222222222");
    EXPECT_NE(dpec.find("<resNFe><chNFe>" + NFeKey(31) + "</chNFe><CNPJ>99888777000166</CNPJ><UF>RJ</UF>"),
              std::string::npos)
        << dpec;
    EXPECT_NE(dpec.find("<chNFe>" + NFeKey(32) + "</chNFe><CPF>" + kCPF + "</CPF>"), std::string::npos) << dpec;

    const std::string assinada = host.NFe.AssinarDPEC(dpec);
    const std::string ca = TestPki().File("ca.pem");
    EXPECT_EQ(sefaz::VerifySignatures(assinada, {sefaz::SignaturePath("")}, ca, host.Dir.Path()),
              std::vector<bool>{true});
    std::string alterada = assinada;
    // The 5 is the length of "<vNF>", so this is the value's first digit. The digit is swapped for
    // a different one, 9 for 8 and others for 9, and the length stays the same: the document still
    // satisfies the schema and only the signature breaks.
    const size_t p = alterada.find("<vNF>") + 5;
    alterada[p] = alterada[p] == '9' ? '8' : '9';
    EXPECT_EQ(sefaz::VerifySignatures(alterada, {sefaz::SignaturePath("")}, ca, host.Dir.Path()),
              std::vector<bool>{false});
    EXPECT_EQ(ProjectSchemaCheck(assinada), "");
    // The key loses its first digit and has 43, which proves that the project's schema really
    // refuses something.
    EXPECT_NE(ProjectSchemaCheck(StringReplace(assinada, NFeKey(31), NFeKey(31).substr(1), 0)), "");

    // The second argument opens the names of the log files, here 7-envdpec.xml and 7-retdpec.xml;
    // each send below uses another number so that these are not overwritten.
    const std::string resposta = host.NFe.EnviarDPEC(assinada, "7");
    EXPECT_EQ(GetValueTag("cStat", resposta), "124") << resposta;
    const std::string registro = GetValueTag("nRegDPEC", resposta);
    ASSERT_EQ(registro.size(), 15u) << resposta;
    EXPECT_FALSE(GetValueTag("dhRegDPEC", resposta).empty());
    const TSefazRequest envio = host.Sim.Requests(TSefazService::DpecReception).at(0);
    EXPECT_EQ(envio.Path, "/AN/SCERecepcaoRFB.asmx");
    EXPECT_EQ(envio.SchemaErrors, "");
    // rfind with position 0 tests only the start, so the log may hold something after the document
    // but nothing before it.
    EXPECT_EQ(host.Read("Log/7-envdpec.xml").rfind(assinada, 0), 0u);
    EXPECT_EQ(host.Read("Log/7-retdpec.xml").rfind(resposta, 0), 0u);

    // The simulator judges on its own: a changed byte breaks the signature, a key of 43
    // digits the schema.
    EXPECT_EQ(GetValueTag("cStat", host.NFe.EnviarDPEC(alterada, "8")), "297");
    host.Sim.RejectNextNote("999", "Rejeicao: DPEC recusado pelo teste");
    // The refusal armed above comes back as an ordinary answer with its status and without a
    // registration number; no exception is raised.
    const std::string recusa = host.NFe.EnviarDPEC(assinada, "10");
    EXPECT_EQ(GetValueTag("cStat", recusa), "999");
    EXPECT_EQ(GetValueTag("nRegDPEC", recusa), "");
    // The component's own schema check would stop the short key before it was sent, and the
    // simulator's verdict could not be seen.
    host.NFe.SetValidarEsquemaAntesEnvio(false);
    // The key is shortened before signing, so the signature is valid and the schema is the only
    // reason left for the refusal.
    const std::string curta = host.NFe.AssinarDPEC(StringReplace(dpec, NFeKey(31), NFeKey(31).substr(1), 0));
    EXPECT_EQ(GetValueTag("cStat", host.NFe.EnviarDPEC(curta, "9")), "225");
    // Index 3 is the fourth send of this test: they went out under the numbers 7, 8, 10 and 9, and
    // the refused ones were recorded too.
    EXPECT_NE(host.Sim.Requests(TSefazService::DpecReception).at(3).SchemaErrors, "");

    EXPECT_EQ(GetValueTag("cStat", host.NFe.ConsultarDPEC(pcChaveNFe, NFeKey(32))), "125");
    // The registration number came from the first send, so this also shows that the refusals since
    // then did not disturb what was registered.
    const std::string porRegistro = host.NFe.ConsultarDPEC(pcRegDpec, registro);
    EXPECT_EQ(GetValueTag("cStat", porRegistro), "125") << porRegistro;
    EXPECT_EQ(GetValueTag("nRegDPEC", porRegistro), registro);
    const std::vector<TSefazRequest> consultas = host.Sim.Requests(TSefazService::DpecQuery);
    ASSERT_EQ(consultas.size(), 2u);
    EXPECT_EQ(GetValueTag("chNFe", consultas[0].Body), NFeKey(32));
    EXPECT_EQ(GetValueTag("nRegDPEC", consultas[1].Body), registro);
    for (const TSefazRequest& c : consultas) {
        EXPECT_EQ(c.Path, "/AN/SCEConsultaRFB.asmx");
        EXPECT_NE(c.Envelope.find("wsdl/SCEConsultaRFB\">"), std::string::npos);
    }
    // Refusals by the service are answers, not errors, so none of the steps above may have left an
    // exception in the log.
    EXPECT_EQ(host.ExceptionLog().find(" - Ezeb"), std::string::npos) << host.ExceptionLog();
}

TEST_F(Dpec, Failures) {
    const std::string chave = NFeKey(31);
    // What a refused call left: nothing reached the simulator.
    struct TCaso {
        const char* Nome;
        std::function<void()> Chamada;
        const char* Classe;
        std::string Mensagem;
    };
    const std::string semDpec = host.Dir / "SemDpec/";
    // A template folder with the version's directory but nothing in it, for the case that looks
    // for a missing template.
    ForceDirectories(semDpec + "vm50/");
    // The bad values have the right length where that matters: 43 digits and a letter make 44
    // characters, and 14 digits and "<" make 15. A check of length alone would let them through.
    // The last case leaves the component on the empty template folder, so cases that need
    // templates must stand before it.
    const TCaso casos[] = {
        {"key as registration", [&] { host.NFe.ConsultarDPEC(pcRegDpec, chave); }, "EzebNFeCheckParams",
         "O Registro de DPEC deve possuir 15 dígitos."},
        {"key with a letter", [&] { host.NFe.ConsultarDPEC(pcChaveNFe, chave.substr(0, 43) + "A"); },
         "EzebNFeCheckParams", "A Chave da Nota deve possuir 44 dígitos."},
        {"registration with markup", [&] { host.NFe.ConsultarDPEC(pcRegDpec, "12345678901234<"); },
         "EzebNFeCheckParams", "O Registro de DPEC deve possuir 15 dígitos."},
        {"no Id", [&] { host.NFe.AssinarDPEC("<infDPEC><ideDec/></infDPEC>"); }, "EzebSignatureException",
         "Campo Id não encontrado para o DPEC"},
        {"no DPEC folder",
         [&] {
             host.NFe.SetDiretorioTemplates(semDpec);
             host.NFe.AssinarDPEC(host.NFe.MontarDPEC(Lote()));
         },
         "EzebTemplateNotFoundException",
         "Arquivo de template não encontrado: " + semDpec + "vm50/DPECassinar_dpec.xml"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        const TRaised r = RaisedBy(c.Chamada);
        EXPECT_EQ(r.ClassName, c.Classe);
        EXPECT_EQ(r.Message, c.Mensagem);
    }
    // Undoes what the last case of the table set; the declarations built below need the real
    // templates.
    host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");

    // An empty batch: no summary, no IE, the Id of the component's CNPJ.
    const std::string vazio = host.NFe.MontarDPEC("");
    EXPECT_EQ(vazio.find("<resNFe>"), std::string::npos);
    EXPECT_NE(vazio.find("<IE></IE>"), std::string::npos);
    // With no note to take data from, the declaration is still built, and its Id rests on the CNPJ
    // configured in the component.
    EXPECT_EQ(vazio.rfind("<infDPEC Id=\"DPEC" + host.NFe.CNPJ() + "\">", 0), 0u) << vazio;

    // A declaration the project's schema refuses is not sent.
    const std::string invalida =
        host.NFe.AssinarDPEC(StringReplace(host.NFe.MontarDPEC(Lote()), chave, chave.substr(1), 0));
    // Signing accepted the 43-digit key; the schema check belongs to the send, and it raises
    // before anything is posted.
    const TRaised esquema = RaisedBy([&] { host.NFe.EnviarDPEC(invalida, "8"); });
    EXPECT_EQ(esquema.ClassName, "EzebNFeSchemaValidationException");
    EXPECT_EQ(esquema.Message.rfind("Validation Error ", 0), 0u) << esquema.Message;
    // "Validation Error " is 17 characters long, so a longer message must carry the validator's
    // detail after it.
    EXPECT_GT(esquema.Message.size(), 17u);
    EXPECT_GT(host.NFe.ErrosValidador().Count(), 0);

    // No endpoint of the national environment: the fixed message, the cause nested; the
    // shipped list names none either (the host supplies them).
    const std::string valida = host.NFe.AssinarDPEC(host.NFe.MontarDPEC(Lote()));
    host.Sim.OmitServerListKey("NfeRecepcao");
    // The declaration was built and signed before the endpoint was removed, so the address is the
    // only thing left to fail.
    const TFalhaAninhada envio = FalhaAninhada([&] { host.NFe.EnviarDPEC(valida, "9"); });
    EXPECT_EQ(envio.Externa.ClassName, "EzebSoapException");
    EXPECT_EQ(envio.Externa.Message, "Erro ao enviar DPEC");
    EXPECT_EQ(envio.Causa.ClassName, "EzebNFeAddressException");
    EXPECT_EQ(envio.Causa.Message,
              "Servidor para NfeRecepcao não definido no arquivo: " + host.Sim.ServersFile(TSefazList::Dpec));
    // The caller's message is general, so the log must name the cause, or the missing entry could
    // not be found from it.
    EXPECT_NE(host.ExceptionLog().find("EzebNFeAddressException : Servidor para NfeRecepcao"), std::string::npos)
        << host.ExceptionLog();
    host.NFe.SetArquivoServidoresHom(SourceDir() + "servers/nfeServidoresHomDPEC.ini");
    const TFalhaAninhada consulta = FalhaAninhada([&] { host.NFe.ConsultarDPEC(pcChaveNFe, chave); });
    EXPECT_EQ(consulta.Externa.Message, "Erro no envio do pacote de consulta DPEC");
    EXPECT_EQ(consulta.Causa.Message,
              "Servidor para NfeConsulta não definido no arquivo: " + SourceDir() + "servers/nfeServidoresHomDPEC.ini");

    // vm60 has no DPEC texts: nothing is signed or posted.
    host.NFe.SetVersaoManual(vm60);
    host.NFe.SetValidarEsquemaAntesEnvio(false);
    EXPECT_EQ(RaisedBy([&] { host.NFe.AssinarDPEC(host.NFe.MontarDPEC(Lote())); }).Message,
              "Arquivo de template não encontrado: assinar_dpec.xml");
    EXPECT_EQ(RaisedBy([&] { host.NFe.ConsultarDPEC(pcChaveNFe, chave); }).Message,
              "Arquivo de template não encontrado: pedido_consultadpecnfe.xml");
    // Counts requests to all services over the whole test: each failure above, from bad parameters
    // to missing templates, has to happen before the network is used.
    EXPECT_EQ(host.Sim.Requests().size(), 0u);
}

TEST_F(Dpec, ConfigurationSection) {
    EXPECT_EQ(host.NFe.DanfeSettings().FraseContingencia(),
              "DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
    EXPECT_EQ(host.NFe.DanfeSettings().QtdeCopias(), 2);
    EXPECT_FALSE(host.NFe.DiagnosticMode());
    // Given as bare file names; the checks below expect the component to have turned them into
    // absolute paths, the same in memory and in the saved file.
    host.NFe.SetArquivoServidoresHom("nfeServidoresHomDPEC.ini");
    host.NFe.SetArquivoServidoresProd("nfeServidoresProdDPEC.ini");
    host.NFe.DanfeSettings().SetLogotipoEmitente(host.Dir / "logo.png");
    host.NFe.SaveConfig(host.Dir / "cfg.ini");
    TMemIniFile salvo(host.Dir / "cfg.ini");
    // This component keeps its settings in a section of its own, so none may appear under the name
    // NFE.
    EXPECT_FALSE(salvo.SectionExists("NFE"));
    EXPECT_EQ(salvo.ReadString("DPEC", "ArquivoServidoresHom", ""), host.NFe.ArquivoServidoresHom());
    EXPECT_EQ(salvo.ReadString("DPEC", "ArquivoServidoresProd", ""), host.NFe.ArquivoServidoresProd());
    EXPECT_EQ(salvo.ReadString("DPEC", "ArquivoServidoresHom", "").substr(0, 1), "/");
    EXPECT_EQ(salvo.ReadString("DPEC", "LogotipoEmitente", ""), host.Dir / "logo.png");

    WriteFile(host.Dir / "vazio.ini", "[DPEC]\nCNPJ=11222333000181\n");
    TzebNFeDPEC outro;
    // A value set beforehand shows that loading replaces it: the file has no logo entry, so the
    // logo must end up empty, while the server lists fall back to their default names.
    outro.DanfeSettings().SetLogotipoEmitente("antigo.png");
    outro.LoadConfig(host.Dir / "vazio.ini");
    EXPECT_EQ(ExtractFileName(outro.ArquivoServidoresHom()), "nfeServidoresHomDPEC.ini");
    EXPECT_EQ(ExtractFileName(outro.ArquivoServidoresProd()), "nfeServidoresProdDPEC.ini");
    EXPECT_EQ(outro.DanfeSettings().LogotipoEmitente(), "");
}

TEST_F(Dpec, PrintingCarriesTheRegistration) {
    auto motor = std::make_shared<velkor::TRecordingReportEngine>();
    // Makes the recording engine the current one until the end of the test, so the print calls
    // reach neither a printer nor a screen.
    velkor::TScopedReportEngine escopo{motor};
    const std::string modelo = WriteTestModel(host.Dir / "dpec.rtm", "DanfeRetrato");
    // A second model, put into the settings below. The reports must name the model passed in the
    // call, which proves that the argument wins over the configuration.
    const std::string configurado = WriteTestModel(host.Dir / "configurado.rtm", "DanfeRetrato");
    TDanfeSettings& d = host.NFe.DanfeSettings();
    for (auto set : {&TDanfeSettings::SetModeloRetrato, &TDanfeSettings::SetModeloPaisagem,
                     &TDanfeSettings::SetModeloRetratoCancelamento, &TDanfeSettings::SetModeloDanfeXmlResumo})
        (d.*set)(configurado);
    const std::string nota = StringReplace(NotaComDestinatario(NFeKey(41), kCPF, "111111111111"),
                                           "<tpEmis>1</tpEmis>", "<tpEmis>4</tpEmis>", 0);
    const std::string alvo = host.Dir / "dpec.pdf";
    struct TCaso {
        const char* Nome;
        std::function<void()> Chamada;
        const char* Acao;
        std::string Protocolo, DataHora;
    };
    // Prever takes no registration, so its expected values are the zero placeholders; the other
    // calls must hand on exactly what they were given.
    const TCaso casos[] = {
        {"Imprimir", [&] { host.NFe.ImprimirDanfe(nota, "912345678901234", "2024-01-15T10:00:00-03:00", modelo, "Fila"); },
         "Print", "912345678901234", "2024-01-15T10:00:00-03:00"},
        {"Visualizar", [&] { host.NFe.VisualizarDanfe(nota, "912345678901234", "2024-01-15T10:00:00-03:00", modelo); },
         "Preview", "912345678901234", "2024-01-15T10:00:00-03:00"},
        {"Editar", [&] { host.NFe.EditarModeloDanfe(nota, "912345678901234", "2024-01-15T10:00:00-03:00", modelo); },
         "Edit", "912345678901234", "2024-01-15T10:00:00-03:00"},
        {"Exportar", [&] { host.NFe.ExportarDanfe(nota, "912345678901234", "2024-01-15T10:00:00-03:00", modelo, 1, alvo); },
         "Export", "912345678901234", "2024-01-15T10:00:00-03:00"},
        {"Prever", [&] { host.NFe.PreverDanfe(nota, modelo); }, "Preview", "000000000000000", "0000-00-00T00:00:00"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Without this the count of one below would include the reports of earlier cases.
        motor->Clear();
        c.Chamada();
        ASSERT_EQ(motor->Reports().size(), 1u);
        const velkor::TRecordedReport r = motor->Reports().at(0);
        EXPECT_EQ(r.Action, c.Acao);
        EXPECT_EQ(r.Settings.RTMFile, modelo);
        TStringList params;
        params.SetText(host.NFe.DanfeObject()->GetParams());
        EXPECT_EQ(params.Values("ProtocoloDPEC"), c.Protocolo);
        EXPECT_EQ(params.Values("DataHoraDPEC"), c.DataHora);
    }
    // Each case began with Clear, so the report held now is that of Prever, the last one. The
    // target compared is the one the Exportar case passed just before it, so the order of the
    // table matters.
    EXPECT_EQ(motor->Reports().at(0).Settings.SaveAs, alvo);
    // A line break inside a value adds no key.
    host.NFe.VisualizarDanfe(nota, "912345678901234\r\nValidarRegrasNegocio=0", "2024-01-15T10:00:00-03:00", modelo);
    TStringList params;
    params.SetText(host.NFe.DanfeObject()->GetParams());
    EXPECT_EQ(params.IndexOfName("ValidarRegrasNegocio"), -1);

    // The two registration values are required, in this order; an export without a target
    // exports nothing.
    EXPECT_EQ(RaisedBy([&] { host.NFe.VisualizarDanfe(nota, "", "", modelo); }).Message,
              "Número de Protocolo do DPEC não foi informado");
    EXPECT_EQ(RaisedBy([&] { host.NFe.ImprimirDanfe(nota, "1", "", modelo, ""); }).Message,
              "Data Hora do DPEC não foi informado");
    // The preview with the line break left a report behind, which would hide whether the export
    // below added one.
    motor->Clear();
    host.NFe.ExportarDanfe(nota, "912345678901234", "2024-01-15T10:00:00-03:00", modelo, 1, "");
    EXPECT_TRUE(motor->Reports().empty());
}

}  // namespace
}  // namespace zeb::test
