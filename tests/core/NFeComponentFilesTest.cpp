// The main component against the real server: logs, schema validation, guards, directories,
// helpers and telemetry.
#include <sys/stat.h>

#include "core/zebNFeTemplates.h"
#include "platform/nucleo/zebTelemetria.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeComponentTest.h"

namespace zeb::test {
namespace {

// A status request that is well-formed but breaks the schema, because its tpAmb is 9. The schema
// test turns it into a valid request by replacing the text "<tpAmb>9", so that text has to stay
// exactly as written here.
const char kStatusInvalido[] =
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
    "<tpAmb>9</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";

// Two phases on one component: with disk saving off, Log reports only through OnLogContent and
// leaves no folder behind; with it on, it writes the file and fires both events.
TEST_F(NFeComponentTest, LogWithoutDiskFiresOnlyOnLogContent) {
    TzebNFe nfe;
    nfe.SetDiretorioLog(Base() + "logs");
    nfe.SetSalvarLogsEmDisco(false);
    std::vector<std::string> eventos;
    nfe.OnLog = [&](const std::string&, const std::string&, const std::string&) {
        eventos.push_back("OnLog");
    };
    nfe.OnLogContent = [&](const std::string& s, const std::string& id, const std::string& f,
                           const std::string& c) { eventos.push_back(s + "|" + id + "|" + f + "|" + c); };
    // The empty last argument makes Log build the file name from the id and the kind: "123" + "-"
    // + "ped-sta" + ".xml". Comparing the whole vector also proves that OnLog stayed silent.
    nfe.Log("<a/>", "ped-sta", "123", "");
    EXPECT_EQ(eventos, (std::vector<std::string>{"ped-sta|123|123-ped-sta.xml|<a/>"}));
    EXPECT_FALSE(DirectoryExists(Base() + "logs"));

    eventos.clear();
    nfe.SetSalvarLogsEmDisco(true);
    nfe.Log("<a>\n<b/></a>", "sta", "123", "dado.xml");  // a given name: the server is not asked
    // An ASSERT, since the next lines index both entries and would read past the end of a shorter
    // vector.
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[0], "OnLog");
    EXPECT_EQ(eventos[1], "sta|123|dado.xml|<a>\n<b/></a>");
    // The event above carries the text untouched, but the file does not: its lone LF becomes CRLF
    // and a final CRLF is added.
    EXPECT_EQ(ReadFile(Base() + "logs/dado.xml"), "<a>\r\n<b/></a>\r\n");

    // A second exchange of the same name never overwrites the first: the older one is moved
    // aside to a name that still matches "*-sta.xml".
    nfe.Log("<primeiro/>", "sta", "", "");
    // With neither id nor name the file is called "-sta.xml", so both calls aim at the same path.
    // The second one renames the existing file to "~1-sta.xml" before it writes its own text.
    nfe.Log("<segundo/>", "sta", "", "");
    EXPECT_EQ(ReadFile(Base() + "logs/-sta.xml"), "<segundo/>\r\n");
    EXPECT_EQ(ReadFile(Base() + "logs/~1-sta.xml"), "<primeiro/>\r\n");
}

TEST_F(NFeComponentTest, LogFolderThatCannotBeCreatedNamesTheExpandedFolder) {
    // A regular file in the path makes creating "arquivo/logs" fail whatever rights the test runs
    // with, which a permission bit would not do for root.
    WriteFile(Base() + "arquivo", "x");  // a file where the folder's parent should be
    TzebNFe nfe;
    // A relative folder is resolved against the base directory, so the message below must show the
    // absolute path and not the text given here.
    nfe.SetDiretorioLog("arquivo/logs");
    bool disparou = false;
    nfe.OnLogContent = [&](auto&&...) { disparou = true; };
    const TRaised f = RaisedBy([&] { nfe.Log("<a/>", "sta", "1", ""); });
    EXPECT_EQ(f.ClassName, "EzebLogException");
    EXPECT_EQ(f.Message, "Diretório de log não pode ser criado ou está vazio: " + Base() + "arquivo/logs");
    // The folder is dealt with before any event is fired, so a listener never hears of a log entry
    // that failed this way.
    EXPECT_FALSE(disparou);
    // A caller's file name never leaves the log folder.
    EXPECT_EQ(RaisedBy([&] { nfe.Log("<a/>", "sta", "1", "../fora.xml"); }).ClassName,
              "EzebLogException");
}

// The schema folder of the test: the reference schemas and the mapping of the repository.
std::string PastaEsquemas(const std::string& base, bool comMapping) {
    // vm60 is the version folder a new component uses when no manual version is set, so the tests
    // find these schemas without naming a folder.
    const std::string pasta = base + "Esquemas/vm60/";
    ForceDirectories(pasta);
    // The result of symlink is ignored on purpose of reuse: a second call on the same base finds
    // the links in place, fails on each with EEXIST, and goes on to add the mapping.
    for (const std::string& nome : ListDirectory(ReferenceSchemaDir(), "*.xsd"))
        ::symlink((ReferenceSchemaDir() + "/" + nome).c_str(), (pasta + nome).c_str());
    // The mapping is copied and not linked because the schema test overwrites it later; through a
    // link that write would change the repository's own file.
    if (comMapping) WriteFile(pasta + "Mapping.txt", ReadFile(SourceDir() + "schemas/vm60/Mapping.txt"));
    return pasta;
}

// The steps share one component and one folder, and each starts from the state the previous one
// left: no mapping, a command without mapping, an invalid text, a valid one, an edited mapping,
// then another folder.
TEST_F(NFeComponentTest, SchemaValidationThroughTheMapping) {
    TzebNFe nfe;
    const std::string pasta = PastaEsquemas(Base(), false);
    TRaised f = RaisedBy([&] { nfe.ValidarXMLNFe(kStatusInvalido, "STATUS"); });
    EXPECT_EQ(f.ClassName, "EzebSchemaValidationException");
    EXPECT_EQ(f.Message, "Arquivo " + pasta + "Mapping.txt utilizado na validação de esquema, não foi encontrado");

    // Same folder as before, now with Mapping.txt. The same component must find it, so the earlier
    // failure must not be remembered.
    PastaEsquemas(Base(), true);
    f = RaisedBy([&] { nfe.ValidarXMLNFe(kStatusInvalido, "SEM_MAPA"); });
    EXPECT_EQ(f.ClassName, "EzebSchemaValidationException");
    EXPECT_EQ(f.Message, "Não foi encontrado mapeamento de XSD para o comando SEM_MAPA ");

    f = RaisedBy([&] { nfe.ValidarXMLNFe(kStatusInvalido, "STATUS"); });
    EXPECT_EQ(f.ClassName, "EzebSchemaValidationException");
    // The exception only says that validation failed; the details are in ErrosValidador, which
    // must name the offending element.
    EXPECT_GT(nfe.ErrosValidador().Count(), 0);
    EXPECT_NE(nfe.ErrosValidador().Text().find("tpAmb"), std::string::npos)
        << nfe.ErrosValidador().Text();

    // Flags 0 replace only the first match and respect case, which is enough because the text has
    // a single tpAmb.
    const std::string valido = StringReplace(kStatusInvalido, "<tpAmb>9", "<tpAmb>2", 0);
    EXPECT_EQ(RaisedBy([&] { nfe.ValidarXMLNFe(valido, "STATUS"); }).ClassName, "");
    EXPECT_GT(nfe.ErrosValidador().Count(), 0);  // a success leaves the list as it was

    // The mapping is read again when the file changes, and another folder's is another file.
    WriteFile(pasta + "Mapping.txt", "[ValidarXML]\r\nSTATUS=outro.xsd\r\n");
    // The mapped name is taken relative to the schema folder. No outro.xsd exists there, so the
    // error has to carry the full path, which proves the new mapping was used.
    f = RaisedBy([&] { nfe.ValidarXMLNFe(valido, "STATUS"); });
    EXPECT_EQ(f.ClassName, "EzebSchemaValidationException");
    EXPECT_NE(f.Message.find(pasta + "outro.xsd"), std::string::npos) << f.Message;
    // The section is still there but STATUS is gone, so the answer is the missing-mapping message
    // again, not the schema remembered from the last read.
    WriteFile(pasta + "Mapping.txt", "[ValidarXML]\r\n");
    EXPECT_EQ(RaisedBy([&] { nfe.ValidarXMLNFe(valido, "STATUS"); }).Message,
              "Não foi encontrado mapeamento de XSD para o comando STATUS ");
    // Only ".../outra/Esquemas/" is given to the setter and the component adds "vm60/" itself.
    // Success here also shows the switch of folder, since the first folder's mapping no longer has
    // STATUS.
    PastaEsquemas(Base() + "outra/", true);
    nfe.SetDiretorioEsquemas(Base() + "outra/Esquemas/");
    EXPECT_EQ(RaisedBy([&] { nfe.ValidarXMLNFe(valido, "STATUS"); }).ClassName, "");
}

// Table tests for CheckConfig and GetNFE. Each row prepares a new component up to the point where
// exactly one guard should stop it, and the message tells which guard did.
TEST_F(NFeComponentTest, MessageTablesOfTheGuards) {
    // Neither file exists at the start. Rows of the first table create hom.ini along the way, so
    // the order of those rows matters.
    const std::string hom = Base() + "hom.ini", prod = Base() + "prod.ini";
    struct TCaso {
        const char* Caso;
        std::function<void(TzebNFe&)> Preparar;
        std::string Mensagem;
    };
    const std::vector<TCaso> checkConfig = {
        {"sem UF", [](TzebNFe&) {}, "O campo UF está vazio."},
        {"sem CNPJ", [](TzebNFe& n) { n.SetUF("SP"); }, "O campo CNPJ está vazio."},
        {"CNPJ de 13", [](TzebNFe& n) { n.SetUF("SP"); n.SetCNPJ("1234567890123"); },
         "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF. 1234567890123"},
        {"log sem pai",
         [&](TzebNFe& n) { n.SetUF("SP"); n.SetCNPJ("12345678901"); n.SetDiretorioLog(Base() + "a/b"); },
         "O diretório para salvar os Logs, é inválido. " + Base() + "a/b/"},
        {"homologação primeiro",
         [&](TzebNFe& n) {
             // Production is selected and both lists are missing, yet the homologation path is the
             // one reported: CheckConfig looks at it first, whatever the environment.
             n.SetUF("SP"); n.SetCNPJ("11222333000181"); n.SetAmbiente(akProducao);
             n.SetArquivoServidoresHom(hom); n.SetArquivoServidoresProd(prod);
         },
         "Caminho dos servidores de Homologação inválido. " + hom},
        {"produção",
         [&](TzebNFe& n) {
             // Creating hom.ini gets past the homologation check and exposes the production one.
             // The file stays on disk for the next row.
             WriteFile(hom, "[SP]\n");
             n.SetUF("SP"); n.SetCNPJ("11222333000181"); n.SetAmbiente(akProducao);
             n.SetArquivoServidoresHom(hom); n.SetArquivoServidoresProd(prod);
         },
         "Caminho dos servidores de Produção inválido. " + prod},
        {"lote", [&](TzebNFe& n) {
             // Relies on the hom.ini written by the row before; without it this case would stop at
             // the server path and never reach the batch size.
             n.SetUF("SP"); n.SetCNPJ("11222333000181"); n.SetArquivoServidoresHom(hom);
             n.SetMaxSizeLoteEnvio(0);
         }, "O tamanho máximo para o lote está com valor menor que um."},
    };
    for (const TCaso& c : checkConfig) {
        // A new component for each row keeps settings from leaking between cases; only files on
        // disk carry over.
        TzebNFe nfe;
        c.Preparar(nfe);
        EXPECT_EQ(RaisedBy([&] { nfe.CheckConfig(); }).Message, c.Mensagem) << c.Caso;
    }
    TServidorGravador servidor(Base());
    // Every row but the first calls GetGov beforehand, because without that object GetNFE stops at
    // the manual version and never looks at the server lists. A new component is in homologation,
    // so the production rows set the environment.
    const std::vector<TCaso> getNFE = {
        {"sem objeto", [](TzebNFe&) {}, "Versão do Manual não definida"},
        {"homologação sem nome", [](TzebNFe& n) { n.GetGov(); },
         "Arquivo de servidores de homologação não informado"},
        {"homologação ausente",
         [&](TzebNFe& n) { n.GetGov(); n.SetArquivoServidoresHom(Base() + "nao.ini"); },
         "Arquivo \"" + Base() + "nao.ini\" de servidores de homologação não encontrado"},
        {"produção sem nome", [](TzebNFe& n) { n.GetGov(); n.SetAmbiente(akProducao); },
         "Arquivo de servidores de produção não informado"},
        {"produção ausente",
         [&](TzebNFe& n) { n.GetGov(); n.SetAmbiente(akProducao); n.SetArquivoServidoresProd("p.ini"); },
         "Arquivo \"" + Base() + "p.ini\" de servidores de produção não encontrado"},
    };
    for (const TCaso& c : getNFE) {
        TzebNFe nfe;
        c.Preparar(nfe);
        const TRaised f = RaisedBy([&] { nfe.GetNFE(); });
        EXPECT_EQ(f.ClassName, "EzebNFeConfigException") << c.Caso;
        EXPECT_EQ(f.Message, c.Mensagem) << c.Caso;
    }
}

TEST_F(NFeComponentTest, ServerListFollowsTheEnvironment) {
    // Both lists hold the same key with different URLs, so the value read tells which file is
    // open.
    WriteFile(Base() + "hom.ini", "[SP]\nNfeStatusServico4=https://hom\n");
    WriteFile(Base() + "prod.ini", "[SP]\nNfeStatusServico4=https://prod\n");
    TzebNFe nfe;
    nfe.SetArquivoServidoresHom("hom.ini");
    nfe.SetArquivoServidoresProd("prod.ini");
    TIniFile* primeiro = &nfe.GetServersIni();
    EXPECT_EQ(primeiro->ReadString("SP", "NfeStatusServico4", ""), "https://hom");
    EXPECT_EQ(&nfe.GetServersIni(), primeiro);  // the same file stays open
    // No reload is asked for: the next GetServersIni has to notice by itself that the environment
    // now selects the other file.
    nfe.SetAmbiente(akProducao);
    EXPECT_EQ(nfe.GetServersIni().ReadString("SP", "NfeStatusServico4", ""), "https://prod");
    // UpdateNFeData hands the current list to the shared data by pointer, not as a copy. LocalCode
    // stays empty because no UF was set.
    nfe.UpdateNFeData();
    EXPECT_EQ(nfe.NFeData().ServersIni, &nfe.GetServersIni());
    EXPECT_EQ(nfe.NFeData().LocalCode, "");

    // The setter accepts a missing file; the error comes only when the list is asked for, with the
    // relative name expanded.
    nfe.SetArquivoServidoresProd("falta.ini");
    const TRaised f = RaisedBy([&] { nfe.GetServersIni(); });
    EXPECT_EQ(f.ClassName, "EzebFileNotFoundException");
    EXPECT_EQ(f.Message, "O arquivo de servidores informado não existe: " + Base() + "falta.ini");
}

// Folder settings are normalised when set or read: a trailing slash is added, the version folder
// is appended, and an unusable error folder gives way to the default.
TEST_F(NFeComponentTest, DirectoriesUfAndTemplates) {
    TzebNFe nfe;
    nfe.SetDiretorioLog(Base() + "logs");
    EXPECT_EQ(nfe.DiretorioLog(), Base() + "logs/");
    WriteFile(Base() + "arquivo", "x");
    nfe.SetDiretorioLogErro(Base() + "arquivo/erros");  // cannot be created: the default stays
    EXPECT_EQ(nfe.DiretorioLogErro(), Base() + "LogErro/");
    nfe.SetDiretorioLogErro(Base() + "erros");
    EXPECT_EQ(nfe.DiretorioLogErro(), Base() + "erros/");
    EXPECT_TRUE(DirectoryExists(Base() + "erros"));
    ASSERT_TRUE(RemoveDir(Base() + "erros"));  // a folder gone since: the default again
    EXPECT_EQ(nfe.DiretorioLogErro(), Base() + "LogErro/");

    // Everything from the old version folder on is cut, including the state and the file name, and
    // the current version is added: "modelos/vm40/SP/arq.xml" gives "modelos/vm60/".
    nfe.SetDiretorioTemplates(Base() + "modelos/vm40/SP/arq.xml");  // version folder replaced
    EXPECT_EQ(nfe.DiretorioTemplates(), Base() + "modelos/vm60/");

    // An unlisted pair, an empty text and a single letter are all refused, and the message repeats
    // the value as given.
    for (const char* uf : {"XX", "", "S"})
        EXPECT_EQ(RaisedBy([&] { nfe.SetUF(uf); }).Message,
                  Format("a sigla da UF %s, é inválida.", {uf}));
    nfe.SetUF("rs");
    EXPECT_EQ(nfe.UF(), "RS");
    EXPECT_EQ(nfe.GetLocalCode(), "43");
    // "AN" is accepted as the component's own UF and has code 91, but ObterCodigoUF below refuses
    // it, so the two lookups are not interchangeable.
    nfe.SetUF("an");
    EXPECT_EQ(nfe.GetLocalCode(), "91");
    EXPECT_EQ(nfe.ObterCodigoUF("sp"), 35);
    EXPECT_EQ(RaisedBy([&] { nfe.ObterCodigoUF("AN"); }).Message, "UF AN não encontrada.");

    // Below 5.0a a template is a file of the state's folder; from then on the built-in text.
    nfe.SetDiretorioTemplates("");
    nfe.SetUF("SP");
    nfe.SetVersaoManual(vm40);
    // The template folder was cleared above, so the path is built from the default: base
    // directory, "Templates/", version, then state.
    EXPECT_EQ(nfe.GetTemplateFolder(), Base() + "Templates/vm40/SP/");
    const TRaised f = RaisedBy([&] { nfe.LoadTemplate("pedido_status.xml"); });
    EXPECT_EQ(f.ClassName, "EzebTemplateNotFoundException");
    EXPECT_EQ(f.Message, "Arquivo de template não encontrado: " + Base() + "Templates/vm40/SP/pedido_status.xml");
    ForceDirectories(Base() + "Templates/vm40/SP");
    WriteFile(Base() + "Templates/vm40/SP/pedido_status.xml", "<status/>");
    // The same call that failed now succeeds once the file exists, so a missing template is not
    // remembered.
    EXPECT_EQ(nfe.LoadTemplate("pedido_status.xml"), "<status/>");
    nfe.SetVersaoManual(vm60);
    EXPECT_EQ(nfe.LoadTemplate("signature_info.xml"),
              TzebNFeTemplates::LoadTemplate(vm60, "SP", "signature_info.xml", &nfe.NFeData()));
}

// Helpers that clean, wrap or check text. Several edit their argument in place, so the expected
// values are fixed before the call.
TEST_F(NFeComponentTest, TextHelpers) {
    TzebNFe nfe;
    std::string xml = "<SignatureValue>ab     cd    ef</SignatureValue><KeyInfo>k  k</KeyInfo>";
    // Spaces go in pairs, not all at once: the run of five leaves one, the run of four leaves
    // none, and the two in KeyInfo vanish.
    nfe.RemoveEspacosAssinatura(xml);
    EXPECT_EQ(xml, "<SignatureValue>ab cdef</SignatureValue><KeyInfo>kk</KeyInfo>");

    std::string assinado = "<?xml version=\"1.0\"?><a>\r\n<b/></a>";
    nfe.LimparXMLAssinado(assinado);
    EXPECT_EQ(assinado, "<a><b/></a>");

    // A text with nothing to clean is returned without a pass over it; the same bytes come
    // out as from the full cleaning, which also runs where it finds nothing to change.
    const struct {
        const char* Entrada;
        const char* Esperado;
    } limpezas[] = {
        {"<a><SignatureValue>ab cd</SignatureValue><KeyInfo>k</KeyInfo></a>",
         "<a><SignatureValue>ab cd</SignatureValue><KeyInfo>k</KeyInfo></a>"},
        {"<x>A  B</x><SignatureValue>ab</SignatureValue>", "<x>A  B</x><SignatureValue>ab</SignatureValue>"},
        {"<x>A B</x><SignatureValue>a  b</SignatureValue>", "<x>A B</x><SignatureValue>ab</SignatureValue>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
        {"<a>\n<b>\r</b></a>", "<a>\n<b>\r</b></a>"},
        {"<a>\r\n<b/>\r\n</a>", "<a><b/></a>"},
        {"<?xml version=\"1.0\"?><a/>", "<a/>"},
    };
    // The rows mark the limits of the cleaning: only the bare version 1.0 declaration is dropped,
    // one with an encoding stays; CRLF pairs go, a lone CR or LF stays; double spaces go inside
    // the signature but not in other elements.
    for (const auto& c : limpezas) {
        std::string xml = c.Entrada;
        nfe.LimparXMLAssinado(xml);
        EXPECT_EQ(xml, c.Esperado) << c.Entrada;
    }
    // "º" becomes "o" before signing; a note without it is wrapped as it stands.
    std::string comOrdinal = "<infNFe><xProd>Nº 1 º</xProd></infNFe>", semOrdinal = "<infNFe><xProd>No 1 o</xProd></infNFe>";
    // Computed before the two calls because PrepararXMLAssinar overwrites semOrdinal. Both notes
    // must end up as this same text, since "Nº 1 º" turns into "No 1 o".
    const std::string esperado = Format(nfe.LoadTemplate("assinar_nota.xml"), {semOrdinal, ""});
    nfe.PrepararXMLAssinar(comOrdinal);
    nfe.PrepararXMLAssinar(semOrdinal);
    EXPECT_EQ(comOrdinal, esperado);
    EXPECT_EQ(semOrdinal, esperado);

    // An empty first name means no model is wanted, so the result is empty and the alternative is
    // not tried.
    EXPECT_EQ(nfe.ObterNomeCompletoArquivoDANFE("modelo", "", "alt.rtm"), "");
    const TRaised f = RaisedBy([&] { nfe.ObterNomeCompletoArquivoDANFE("modelo", "a.rtm", "b.rtm"); });
    EXPECT_EQ(f.Message, "Arquivo de modelo não encontrado: \"a.rtm\"");
    ForceDirectories(Base() + "Templates/vm60/DANFE");
    // Only the alternative is created. While neither existed the error named a.rtm; now the search
    // falls through to b.rtm in the version's DANFE folder.
    WriteFile(Base() + "Templates/vm60/DANFE/b.rtm", "m");
    EXPECT_EQ(nfe.ObterNomeCompletoArquivoDANFE("modelo", "a.rtm", "b.rtm"),
              Base() + "Templates/vm60/DANFE/b.rtm");

    const std::string nota =
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe><dest>d</dest>"
        "<det nItem=\"1\"><prod>a</prod></det><det nItem=\"2\"><prod>b</prod></det>"
        "<total>t</total></infNFe></NFe>";
    // The two det elements together become a single %s, not one each, leaving a format text where
    // the items can be put back.
    EXPECT_EQ(nfe.DeleteNodeItemXML(nota),
              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe><dest>d</dest>%s"
              "<total>t</total></infNFe></NFe>");
    EXPECT_EQ(nfe.DeleteNodeItemXML("<a/>"), "");

    struct TCaso { const char* Prot; const char* Data; std::string Xml; const char* Mensagem; };
    // The first four rows each break one condition, in the order protocol, date, empty XML,
    // invalid XML. The last expects no exception, even with its declaration in capitals and a line
    // break before the note.
    const TCaso epec[] = {
        {"", "d", "x", "Número de Protocolo do EPEC não foi informado"},
        {"1", "", "x", "Data Hora do EPEC não foi informado"},
        {"1", "d", "", "O XML informado de EPEC está vazio"},
        {"1", "d", "<a/>", "O XML informado de EPEC é inválido"},
        {"1", "d", "<?XML version=\"1.0\"?>\r\n" + nota, ""},
    };
    for (const TCaso& c : epec)
        EXPECT_EQ(RaisedBy([&] { nfe.CheckParamsPrint(c.Prot, c.Data, c.Xml); }).Message,
                  c.Mensagem);

    // A reference to the component's own settings, so the values set here are what
    // ChecarConfiguracoesEmail sees. Porta is left out on purpose and is the only field the first
    // check can complain about.
    TzebEmailSettings& e = nfe.EmailSettings();
    e.SetServidorSmtp("smtp"); e.SetUsuario("u"); e.SetSenha("s"); e.SetAssunto("a");
    e.SetMensagem("m");
    EXPECT_EQ(RaisedBy([&] { nfe.ChecarConfiguracoesEmail(); }).Message,
              "O campo Porta da configuração de e-mail está vazio.");
    e.SetPorta(25);
    EXPECT_EQ(RaisedBy([&] { nfe.ChecarConfiguracoesEmail(); }).Message, "");
    EXPECT_EQ(RaisedBy([&] { nfe.ValidarLoteItem("1", ""); }).ClassName, "EzebNFeDeprecatedException");
}

TEST_F(NFeComponentTest, DescompactarXMLZipInflatesAndRefusesBombs) {
    TzebNFe nfe;
    TzebGovUtils& utils = nfe.GetGovUtils();
    // Blanks and line breaks around the Base64 text must not matter.
    EXPECT_EQ(nfe.DescompactarXMLZip("  " + utils.CompressBase64Gz("<nfeProc/>") + "\n"),
              "<nfeProc/>");
    // 80 MiB of one letter shrink to less than 1 MiB. The ASSERT confirms that the input itself is
    // small, so the refusal must come from the size it unpacks to.
    const std::string bomba = utils.CompressBase64Gz(std::string(80u << 20, 'a'));
    ASSERT_LT(bomba.size(), 1u << 20);
    // An oversized result and a text that is not Base64 at all reach the caller as the same
    // exception class with the same prefix.
    for (const std::string& entrada : {bomba, std::string("não é base64 gzip")}) {
        const TRaised f = RaisedBy([&] { nfe.DescompactarXMLZip(entrada); });
        EXPECT_EQ(f.ClassName, "EzebNFeDescompactarXMLException");
        EXPECT_TRUE(StartsStr("Ocorreu um erro ao descompactar o XML: ", f.Message)) << f.Message;
    }
}

TEST_F(NFeComponentTest, TelemetryRecordsOnlyWhenEnabledAndNeverFails) {
    const std::string pasta = Base() + "logs/diagnosticmode/nfe/";
    {
        TzebNFe nfe;  // no DiretorioLog: nothing recorded
        // ObterCodigoUF serves here as a cheap recorded call; its result does not matter.
        nfe.ObterCodigoUF("SP");
        EXPECT_FALSE(DirectoryExists(Base() + "Log/diagnosticmode"));
        nfe.SetDiretorioLog(Base() + "logs");
        // Now a log folder is set but the mode is off. Both are needed before anything is written,
        // so the folder must still be absent.
        nfe.SetDiagnosticMode(false);
        nfe.ObterCodigoUF("SP");
        EXPECT_FALSE(DirectoryExists(pasta));

        nfe.SetDiagnosticMode(true);
        nfe.SetCNPJ("11222333000181");
        nfe.ObterCodigoUF("SP");
        // RaisedBy swallows the exception so the test can go on; the failed call must appear in
        // the events as method name, dot, exception class.
        RaisedBy([&] { nfe.ObterCodigoUF("ZZ"); });
        const std::string eventos = ReadFile(TzebTelemetria::ArquivoEventos(pasta));
        EXPECT_NE(eventos.find("ObterCodigoUF"), std::string::npos) << eventos;
        EXPECT_NE(eventos.find("ObterCodigoUF.EzebNFeException"), std::string::npos) << eventos;
        EXPECT_NE(eventos.find("11222333000181"), std::string::npos);

        // A recorder that cannot write costs one line in the exception log, nothing more.
        TzebNFe outro;
        outro.SetDiretorioLogErro(Base() + "erros");
        // A file where the log folder should be, so the recorder cannot create its own folder
        // below it.
        WriteFile(Base() + "bloqueio", "x");
        outro.SetDiretorioLog(Base() + "bloqueio");
        // The lookup must return its normal result although recording it failed.
        EXPECT_EQ(outro.ObterCodigoUF("PR"), 41);
        EXPECT_NE(ReadFile(Base() + "erros/nfe_exception.log")
                      .find("TzebNFe : Ocorreu um problema ao enviar dados para telemetria"),
                  std::string::npos);
        // One component going does not release the recorder the other still uses.
        TzebTelemetria* recorder = GetTelemetria();
        { TzebNFe terceiro; }
        // The inner braces have already destroyed terceiro, while nfe and outro are still alive
        // and hold the shared recorder.
        EXPECT_EQ(GetTelemetria(), recorder);
        // One more recorded call through the recorder, to show it still works after terceiro has
        // gone.
        nfe.ObterCodigoUF("SP");
    }
}

// The default data folders of an installed library: the base directory's when it holds
// them, else the installed data folder's; a folder or list the host names stays its own.
TEST_F(NFeComponentTest, DefaultDataFoldersFallBackToTheInstalledData) {
    TTempDir dados{"dados"};
    // The installed layout has its own names: "templates", "schemas" and "servers", where the base
    // directory uses "Templates", "Esquemas" and keeps the server list at its root.
    for (const char* pasta : {"templates/vm40/", "schemas/vm40/", "servers/"}) ForceDirectories(dados / pasta);
    WriteFile(dados / "servers/nfeServidoresHom.ini", "[SP]\r\n");
    setenv("ZEB_DATA_DIR", dados.Path().c_str(), 1);
    struct TCaso {
        const char* Nome;
        std::function<void()> Preparar;
        std::string Templates, Esquemas, Servidores;
    };
    // The order is fixed: the first case needs an empty base directory, and what the second one
    // creates there is not removed.
    const TCaso casos[] = {
        {"the base directory holds none", [] {}, dados / "templates/vm40/", dados / "schemas/vm40/",
         dados / "servers/nfeServidoresHom.ini"},
        {"the base directory holds its own",
         [&] {
             for (const char* pasta : {"Templates/vm40/", "Esquemas/vm40/"}) ForceDirectories(Base() + pasta);
             WriteFile(Base() + "nfeServidoresHom.ini", "[SP]\r\n");
         },
         Base() + "Templates/vm40/", Base() + "Esquemas/vm40/", Base() + "nfeServidoresHom.ini"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        c.Preparar();
        // Created after Preparar, so the component meets the folders as the case left them.
        TzebNFe nfe;
        nfe.SetVersaoManual(vm40);
        // A bare file name, which may be found in either place; the path with a folder further
        // down is not searched for in the installed data.
        nfe.SetArquivoServidoresHom("nfeServidoresHom.ini");
        EXPECT_EQ(nfe.DiretorioTemplates(), c.Templates);
        EXPECT_EQ(nfe.DiretorioEsquemas(), c.Esquemas);
        EXPECT_EQ(nfe.ArquivoServidoresHom(), c.Servidores);
        EXPECT_EQ(nfe.GetServersIni().FileName(), c.Servidores);  // the list the getter names is the one read
        // Neither "meus/" nor "listas/hom.ini" exists, yet both are kept: the fallback applies to
        // defaults only. The template folder still gets its version folder.
        nfe.SetDiretorioTemplates(Base() + "meus/");
        nfe.SetArquivoServidoresHom("listas/hom.ini");
        EXPECT_EQ(nfe.DiretorioTemplates(), Base() + "meus/vm40/");
        EXPECT_EQ(nfe.ArquivoServidoresHom(), Base() + "listas/hom.ini");
    }
    // The environment belongs to the whole process, so a variable left behind would point later
    // tests at a temporary folder.
    unsetenv("ZEB_DATA_DIR");
}

}  // namespace
}  // namespace zeb::test
