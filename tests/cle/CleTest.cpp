// The CL-e component: its exception log, its XML helpers, the request it builds (checked
// against the project's schema with xmllint) and the send against the tax-authority
// simulator over TLS with a client certificate of the user's folder store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <thread>

#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLe.h"
#include "cle/zebCLeException.h"
#include "cle/zebCleUtils.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/support/zebCleFixture.h"
#include "tests/support/zebSefazSimulator.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

namespace cle = zebCLeException;

const std::string kSource = ZEB_SOURCE_DIR;
const std::string& kSigner = kCleSigner;
// Both keys have 44 digits and differ from each other, so a list of the two passes the checks of
// length, digits and repeats.
const std::string kChave1 = "35240112345678000195550010000000011000000010";
const std::string kChave2 = "35240112345678000195550010000000021000000025";

// The base directory of the design, in a folder of its own.
struct TBase {
    // Dir is declared first, so it exists when the constructor body reads its path, and it is
    // destroyed after the destructor body has cleared the application directory.
    TTempDir Dir{"clebase"};
    TBase() { SetApplicationDir(Dir.Path()); }
    ~TBase() { SetApplicationDir(""); }
    std::string Log() const { return FileExists(Dir / "cle_exception.log") ? ReadFile(Dir / "cle_exception.log") : ""; }
};

// Exposes the protected steps the tests drive.
class TCleTeste : public TzebCle {
public:
    using TzebCle::GetGov;
};

void Preencher(TzebCle& c) { PreencherCle(c); }

// xmllint's verdict on a document against the CL-e schema: "" when valid.
std::string Esquema(const TTempDir& dir, const std::string& xml) {
    // Every call overwrites the same cle.xml, so the folder holds the document checked last.
    WriteFile(dir / "cle.xml", xml);
    std::string out;
    int rc = RunProcess({"xmllint", "--noout", "--schema", kSource + "/schemas/Cle/enviCLe_zeb_v1.00.xsd",
                         dir / "cle.xml"}, &out);
    // The exit code decides, not the output: whatever xmllint prints about a valid document is
    // dropped, and for an invalid one its messages become the text shown by the failing assertion.
    return rc == 0 ? "" : out;
}

// ---- exceptions and helpers -------------------------------------------------------------------

TEST(CleExcecoes, LineFormsAndUnwritableLog) {
    TBase base;
    // The handlers do nothing, so the lines found in the log further down can come from raising
    // the exceptions alone.
    try {
        throw EzebCLeException("Lista de chaves está vazia");
    } catch (const EzebCLeException&) {
    }
    try {
        // The second argument fills the %s of the message; the log below shows the finished text
        // "Falha X".
        throw cle::EzebCertStoreException("Falha %s", {"X"});
    } catch (const cle::EzebCertStoreException& e) {
        EXPECT_EQ(e.ClassName(), "EzebCertStoreException");
    }
    try {
        // The root class is the exception to the rule: raising it writes no line, which is checked
        // below by searching for its text.
        throw cle::EzebException("sem linha");
    } catch (const cle::EzebException&) {
    }
    const std::string log = base.Log();
    // The two forms differ by one blank: EzebCLeException has two after the hyphen, the other
    // class has one. Anything that parses the log has to accept both.
    EXPECT_NE(log.find(" -  EzebCLeException : Lista de chaves está vazia\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" - EzebCertStoreException : Falha X\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("sem linha"), std::string::npos);
    EXPECT_EQ(log.substr(0, 1), "[");

    // A base directory nobody can write still delivers the intended exception.
    SetApplicationDir("/proc/zeb-nao-existe/");
    EXPECT_EQ(Mensagem([] { throw cle::EzebTemplateNotFoundException("faltou"); }),
              "EzebTemplateNotFoundException: faltou");
}

TEST(CleExcecoes, ConcurrentRaisersLeaveWholeLines) {
    TBase base;
    // Eight threads raise 200 exceptions apiece on one log file, so 1600 lines are expected. A
    // lost write would lower the count, and a torn one would fail the check of the line's start
    // and end.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            // The try statement is the whole body of the loop, so the exception is caught within
            // each round and does not leave the thread, which would end the process.
            for (int i = 0; i < 200; ++i) try {
                    throw EzebCLeAddressException("Servidor para %s não definido no arquivo: %s", {"CleCadastro", "x.ini"});
                } catch (const EzebCLeAddressException&) {
                }
        });
    // The log may be read only after the join, when no writer is left.
    for (auto& t : threads) t.join();
    TStringList lines;
    lines.SetText(base.Log());
    ASSERT_EQ(lines.Count(), 1600);
    // ASSERT stops at the first broken line and prints it, where EXPECT could repeat the failure
    // up to 1600 times.
    for (const std::string& l : lines.Items())
        ASSERT_TRUE(l.starts_with("[") &&
                    l.ends_with(" - EzebCLeAddressException : Servidor para CleCadastro não definido no arquivo: x.ini"))
            << l;
}

TEST(CleUtils, TextsAndSelections) {
    using U = TzebCLeXMLUtils;
    // The name is matched without regard to case. An unknown or empty name is not an error but
    // falls back to ckFile, as the next two lines show.
    EXPECT_EQ(zebCleUtils::StrToTipoCertificado("smartcard"), ckSmartCard);
    EXPECT_EQ(zebCleUtils::StrToTipoCertificado("nada"), ckFile);
    EXPECT_EQ(zebCleUtils::StrToTipoCertificado(""), ckFile);
    EXPECT_EQ(zebCleUtils::TipoCertificadoToString(ckLocalMachine), "LOCALMACHINE");
    // The lookup works on the plain tag: a missing tag gives "", and so does one that carries an
    // attribute. Callers cannot tell these from an empty element.
    EXPECT_EQ(U::GetValueTag("cStat", "<r><cStat>129</cStat></r>"), "129");
    EXPECT_EQ(U::GetValueTag("xMotivo", "<r><cStat>129</cStat></r>"), "");
    EXPECT_EQ(U::GetValueTag("cStat", "<r><cStat a=\"1\">129</cStat></r>"), "");
    EXPECT_EQ(U::EscapeXml("&<"), "&amp;&lt;");
    // One level is undone per call: the ampersand is decoded, but the "&lt;" this produces is not
    // decoded again. Replacing &amp; before &lt; would give "<" here.
    EXPECT_EQ(U::UnEscapeXml("&amp;lt;"), "&lt;");
    EXPECT_EQ(U::UnEscapeXml(U::EscapeXml("a&b<c>\"d'")), "a&b<c>\"d'");
    const std::string doc = "<retCadCLe><cStat>129</cStat></retCadCLe>";
    // Content in CDATA or in escaped form comes back as the inner document. Real markup inside the
    // wrapper is returned unchanged, wrapper included, so the caller has to cope with both shapes.
    EXPECT_EQ(U::ExtractEscapedContent("<r><![CDATA[" + doc + "]]></r>"), doc);
    EXPECT_EQ(U::ExtractEscapedContent("<r>" + U::EscapeXml(doc) + "</r>"), doc);
    EXPECT_EQ(U::ExtractEscapedContent("<r>" + doc + "</r>"), "<r>" + doc + "</r>");

    const std::string lote = "<enviCLe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><CLe><chvAcesso>" + kChave1 +
                             "</chvAcesso></CLe></enviCLe>";
    // The index counts from 0, so 1 is past the single CL-e of this batch and gives "" instead of
    // an exception.
    EXPECT_EQ(U::getNotaXPath(1, "chvAcesso", lote), "");
    EXPECT_NE(U::getNotaXPath(0, "chvAcesso", lote).find(kChave1), std::string::npos);
    // The second argument has to be a plain element name; text that would extend the XPath
    // expression selects nothing.
    EXPECT_EQ(U::getNotaXPath(0, "chvAcesso or 1=1", lote), "");
    EXPECT_EQ(U::GetNumNotas(lote), 1);
    // Text that is not XML counts as zero documents and raises nothing.
    EXPECT_EQ(U::GetNumNotas("isto não é xml"), 0);
    EXPECT_EQ(U::RemoveHeaderXml("<?xml version=\"1.0\"?><a><b/></a>"), "<a><b/></a>");
}

TEST(CleUtils, CertificateNameFiresOnWholeTextOnly) {
    TzebCertStringCLe list;
    std::vector<std::string> seen;
    // The handler fires for SetText but not for Add, Delete or Clear, so the code behind it does
    // not react to edits of single lines.
    list.OnSetText = [&](const std::string& t) { seen.push_back(t); };
    list.SetText("NOME A");
    list.Add("NOME B");
    list.Delete(0);
    list.Clear();
    EXPECT_EQ(seen, std::vector<std::string>{"NOME A"});
}

// ---- building ---------------------------------------------------------------------------------

struct TCasoMontagem {
    const char* Caso;
    // Changes the prepared component before the build. It is null for the cases that differ in the
    // key list alone.
    std::function<void(TzebCle&)> Ajuste;
    // The list exactly as a user could give it, with blanks, quotes or empty items.
    std::string Chaves;
    std::string Mensagem;  // "" when the CL-e is built
};

TEST(CleMontagem, ChecksInOrder) {
    TBase base;
    // One digit short of a key, so it passes the digits check and fails on its length.
    const std::string k43 = kChave1.substr(0, 43);
    // Some rows break two rules to fix which is reported. CPF "1a" beside a CNPJ names the double
    // party, not the bad CPF. "12a" fails on digits before length. A short fourth key wins over
    // the repeat of key 1. Empty items raise no error but keep their position, so the key after
    // ",," is the third. A blank separates keys as a comma does, and quotes around a key are
    // dropped.
    const std::vector<TCasoMontagem> casos = {
        {"blank list", nullptr, "  ", "Lista de chaves está vazia"},
        {"only commas", nullptr, " , ,, ", "Lista de chaves não contém nenhuma chave"},
        {"no party", [](TzebCle& c) { c.Transportador().SetCNPJ(""); }, kChave1,
         "Favor preencher o CPF ou o CNPJ do Transportador"},
        {"both parties", [](TzebCle& c) { c.Transportador().SetCPF("1a"); }, kChave1,
         "Favor preencher somente o CPF ou o CNPJ do Transportador"},
        {"short CPF", [](TzebCle& c) { c.Transportador().SetCNPJ(""), c.Transportador().SetCPF("123"); }, kChave1,
         "CPF do Transportador deve conter 11 dígitos"},
        {"CPF letters", [](TzebCle& c) { c.Transportador().SetCNPJ(""), c.Transportador().SetCPF("1234567890a"); },
         kChave1, "CPF do Transportador deve conter apenas números"},
        {"CNPJ letters", [](TzebCle& c) { c.Transportador().SetCNPJ("1234567800019X"); }, kChave1,
         "CNPJ do Transportador deve conter apenas números"},
        {"short CNPJ", [](TzebCle& c) { c.Transportador().SetCNPJ("123"); }, kChave1,
         "CNPJ do Transportador deve conter 14 dígitos"},
        {"no name", [](TzebCle& c) { c.Transportador().SetNome("   "); }, kChave1,
         "Favor preencher o Nome do Transportador"},
        {"both modes", [](TzebCle& c) { c.Modalidade().Outro().SetModalidade("F"); }, kChave1,
         "Favor preencher os dados apenas da modalidade Rodoviário ou apenas da modalidade Outros"},
        {"no mode", [](TzebCle& c) { c.Modalidade().SetRodoviario({}); }, kChave1,
         "Favor preencher os dados da modalidade Rodoviário ou da modalidade Outros"},
        {"only trailer UF", [](TzebCle& c) { c.Modalidade().SetRodoviario({}), c.Modalidade().Rodoviario().SetUFCarreta("SP"); },
         kChave1, "Favor preencher o campo de Placa do Veículo"},
        {"plate hyphen", [](TzebCle& c) { c.Modalidade().Rodoviario().SetPlacaVeiculo("ABC-1234"); }, kChave1,
         "Placa do veículo é inválida"},
        {"plate of 9", [](TzebCle& c) { c.Modalidade().Rodoviario().SetPlacaVeiculo("ABC123456"); }, kChave1,
         "Placa do veículo é inválida"},
        {"vehicle UF", [](TzebCle& c) { c.Modalidade().Rodoviario().SetUFVeiculo("XX"); }, kChave1,
         "UF do veículo é inválida"},
        {"trailer plate", [](TzebCle& c) { c.Modalidade().Rodoviario().SetPlacaCarreta("A_1"); }, kChave1,
         "Placa da carreta é inválida"},
        {"second trailer UF", [](TzebCle& c) { c.Modalidade().Rodoviario().SetUFCarreta2("ZZ"); }, kChave1,
         "UF da segunda carreta é inválida"},
        {"other mode code", [](TzebCle& c) { c.Modalidade().SetRodoviario({}), c.Modalidade().Outro().SetModalidade("X"); },
         kChave1, "Modalidade de transporte é inválida"},
        {"other mode ident", [](TzebCle& c) {
             // The fixture data describes a road transport, so that part must be emptied first;
             // with both modes filled, the build would stop at the check for two modes.
             c.Modalidade().SetRodoviario({});
             // A valid code in lower case, and a valid UF below it, let the checks go on to the
             // identification, the one field still missing.
             c.Modalidade().Outro().SetModalidade("ae");
             c.Modalidade().Outro().SetUFTransporte("AM");
         }, kChave1, "Favor preencher o campo de Identificação do transporte"},
        {"origin", [](TzebCle& c) { c.SetUFOrigem("EX"); }, kChave1, "UF de origem é inválida"},
        {"destination", [](TzebCle& c) { c.SetUFDestino(""); }, kChave1, "UF de destino é inválida"},
        {"empty item counted", nullptr, kChave1 + ",," + k43, "A 3ª chave do lote não está com 44 caracteres"},
        {"first of 43", nullptr, k43, "A 1ª chave do lote não está com 44 caracteres"},
        {"digits before length", nullptr, kChave1 + ",12a", "A 2ª chave do lote deve conter apenas números"},
        {"duplicates after all keys", nullptr, kChave1 + "," + kChave2 + "," + kChave1 + "," + k43,
         "A 4ª chave do lote não está com 44 caracteres"},
        {"duplicates", nullptr, kChave1 + " " + kChave2 + "," + kChave1,
         "Não foi possível montar o XML: Contém chaves repetidas no lote"},
        {"quoted item", nullptr, "\"" + kChave1 + "\"," + kChave2, ""},
        {"lower-case plate and origin", [](TzebCle& c) { c.SetUFOrigem(" sp "); }, kChave1, ""},
    };
    for (const TCasoMontagem& caso : casos) {
        // A new component for each case, so one adjustment cannot carry over into the next.
        TzebCle c;
        Preencher(c);
        // Calling an empty std::function would throw std::bad_function_call, hence the test.
        if (caso.Ajuste) caso.Ajuste(c);
        std::string xml;
        // Mensagem gives "" when nothing is raised, otherwise the class name, a colon and the
        // message, so the comparison below checks the class as well as the text.
        const std::string erro = Mensagem([&] { xml = c.MontarXmlCLe(caso.Chaves); });
        if (caso.Mensagem.empty()) {
            EXPECT_EQ(erro, "") << caso.Caso;
            // Building without an exception is not enough: the result must also pass the project's
            // schema.
            EXPECT_EQ(Esquema(base.Dir, xml), "") << caso.Caso << "\n" << xml;
        } else {
            EXPECT_EQ(erro, "EzebCLeException: " + caso.Mensagem) << caso.Caso;
        }
    }
}

TEST(CleMontagem, DocumentsOfBothModesAndFreeText) {
    TBase base;
    TzebCle c;
    Preencher(c);
    // Blanks and lower case are tidied for plates: " xyz9a87 " is written as XYZ9A87.
    c.Modalidade().Rodoviario().SetPlacaCarreta(" xyz9a87 ");
    // Unlike a plate, the origin keeps its case: "sp" passes the UF check, stands as "sp" in the
    // document and is accepted by the schema.
    c.SetUFOrigem("sp");
    std::string road = c.MontarXmlCLe(kChave1 + "," + kChave2);
    EXPECT_EQ(Esquema(base.Dir, road), "") << road;
    // Longer fragments also prove what is absent between two tags: the trailer plate is followed
    // directly by the end of rodoviario, so an empty trailer UF leaves no element behind. The two
    // keys stand side by side in the order given.
    for (const std::string& part : std::vector<std::string>{"<CNPJ>12345678000195</CNPJ>", "<pVeic>ABC1D23</pVeic><cUFVeic>SP</cUFVeic>",
                             "<pCarreta>XYZ9A87</pCarreta></rodoviario>", "<cUFOrigem>sp</cUFOrigem>",
                             "<chvAcesso>" + kChave1 + "</chvAcesso><chvAcesso>" + kChave2 + "</chvAcesso>"})
        EXPECT_NE(road.find(part), std::string::npos) << part;
    // An optional text that was not filled leaves out its element instead of writing an empty one.
    EXPECT_EQ(road.find("xFant"), std::string::npos);
    EXPECT_NE(road.find("<tpAmb>2</tpAmb>"), std::string::npos);

    // Clears the destination and the transport data but keeps the origin. The carrier's CNPJ and
    // the road data must be gone too, or the CPF and the other mode set below would be refused as
    // double entries.
    c.LimparDados();
    EXPECT_EQ(c.UFDestino(), "");
    EXPECT_EQ(c.UFOrigem(), "sp");
    c.SetUFDestino("RJ");
    c.Transportador().SetCPF("12345678909");
    c.Transportador().SetNome("Silva & Filhos");
    c.Transportador().SetFantasia("Silva & Filhos");
    // Code and UF are given in lower case on purpose; the document built from them still has to
    // satisfy the schema.
    c.Modalidade().Outro().SetModalidade("aq");
    c.Modalidade().Outro().SetUFTransporte("am");
    c.Modalidade().Outro().SetIdentMeioTransporte("Balsa <Rio Negro>");
    // The environment changes tpAmb from the 2 seen in the first document to 1.
    c.SetAmbiente(akProducao);
    std::string other = c.MontarXmlCLe(kChave1);
    EXPECT_EQ(Esquema(base.Dir, other), "") << other;
    EXPECT_NE(other.find("<xNome>Silva &amp; Filhos</xNome><xFant>Silva &amp; Filhos</xFant>"), std::string::npos);
    // Free text is escaped when it enters the template; unescaped, the angle brackets of this name
    // would read as an element.
    EXPECT_NE(other.find("<idTransp>Balsa &lt;Rio Negro&gt;</idTransp>"), std::string::npos);
    EXPECT_NE(other.find("<tpAmb>1</tpAmb>"), std::string::npos);
    EXPECT_EQ(other.find("rodoviario"), std::string::npos);
}

TEST(CleMontagem, MissingTemplate) {
    TBase base;
    TzebCle c;
    Preencher(c);
    // The base directory holds no templates. The message joins folder and file name directly, so
    // the path has to end in a separator.
    c.SetDiretorioTemplates(base.Dir.Path());
    EXPECT_EQ(Mensagem([&] { c.MontarXmlCLe(kChave1); }),
              "EzebTemplateNotFoundException: Arquivo de template não encontrado: " + base.Dir.Path() + "EnviCle.xml");
}

// ---- sending ----------------------------------------------------------------------------------

// A component set up against the simulator with the signer of the user's folder store,
// chosen by its name alone.
class CleEnvio : public ::testing::Test {
protected:
    // The application directory is already set at this point, by the constructor of fBase.
    void SetUp() override {
        Preencher(fCle);
        // The list of servers for the test environment leads to the simulator, matching the tpAmb
        // 2 that the component writes by default.
        fCle.SetArquivoServidoresHom(fSim.CleServersFile());
        fCle.SetDiretorioLog(fBase.Dir / "Log/");
        fCle.SetValidarEsquemaAntesEnvio(true);
        // Makes the client accept the certificate of the simulator; without it the TLS handshake
        // would fail before any request is made.
        fCle.GetGov().Configure("CAFile", fSim.CAFile());
        fCle.NomeCertificado().SetText(kSigner);
        // Keeps the four arguments of each log event in order, so tests read them by index: 0 is
        // the kind of log, 1 the identifier, 2 the file name and 3 the content.
        fCle.OnLog = [this](const std::string& n, const std::string& id, const std::string& f, const std::string& c) {
            fLogs.push_back({n, id, f, c});
        };
    }
    // The clock belongs to the process, and one test moves it to 2100. Resetting it here works
    // even when that test stops early.
    void TearDown() override { SetClock({}); }
    // The document is built anew at every call, so a failure seen through Enviar can come from the
    // build as well as from the send.
    std::string Enviar() { return fCle.EnviarCLe(fCle.MontarXmlCLe(kChave1 + "," + kChave2)); }

    // Members are destroyed in reverse, so the component goes before the simulator, the
    // certificate store and the base directory it works with.
    TBase fBase;
    TCleUserStore fStore;
    TSefazSimulator fSim;
    TCleTeste fCle;
    std::vector<std::vector<std::string>> fLogs;
};

TEST_F(CleEnvio, SendsOverTlsWithTheStoreCertificate) {
    const std::string answer = Enviar();
    auto calls = fSim.Requests(TSefazService::Cle);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Action, "http://www.portalfiscal.inf.br/nfe/wsdl/CleCadastro/cleCadastroLote");
    // The simulator reports the subject of the certificate it received, which proves that the
    // client presented the one chosen by name.
    EXPECT_NE(calls[0].ClientSubject.find("EMPRESA TESTE"), std::string::npos) << calls[0].ClientSubject;
    EXPECT_EQ(calls[0].SchemaErrors, "");
    EXPECT_EQ(calls[0].Section, "SP");
    // The caller gets the inner document as the simulator wrote it, with the envelope around it
    // removed.
    EXPECT_EQ(answer, calls[0].Answer);
    EXPECT_EQ(answer.rfind("<retCadCLe", 0), 0u) << answer;
    EXPECT_NE(answer.find("<cStat>129</cStat>"), std::string::npos);
    EXPECT_NE(answer.find("<chvCLe>"), std::string::npos);

    std::vector<std::string> files = ListDirectory(fBase.Dir / "Log/", "*");
    // The file name is the identifier followed by "-env-cle.xml" or "-rec.xml". The identifier is
    // empty here, so the names begin with the hyphen and a second send would use the same names.
    EXPECT_EQ(files, (std::vector<std::string>{"-env-cle.xml", "-rec.xml"}));
    ASSERT_EQ(fLogs.size(), 2u);
    EXPECT_EQ(fLogs[0][0], "env-cle");
    EXPECT_EQ(fLogs[0][1], "");
    EXPECT_EQ(fLogs[0][2], "-env-cle.xml");
    // The logged content is the whole batch message with its wrapper, not the bare enviCLe that
    // was passed to the call.
    EXPECT_EQ(fLogs[0][3].rfind("<cleCadastroLote", 0), 0u) << fLogs[0][3];
    EXPECT_EQ(fLogs[1][0], "rec");
}

TEST_F(CleEnvio, AnswerForms) {
    fSim.SetCleAnswerForm(sefaz::TCleAnswerForm::Escaped);
    const std::string escaped = Enviar();
    // The simulator keeps the earlier calls too, so back() is the one just made.
    EXPECT_EQ(escaped, fSim.Requests(TSefazService::Cle).back().Answer);
    fSim.SetCleAnswerForm(sefaz::TCleAnswerForm::Markup);
    const std::string markup = Enviar();
    // An answer sent as real markup comes back with its response wrapper, so here the retCadCLe is
    // contained in the text and not equal to it.
    EXPECT_NE(markup.find("<cleCadastroLoteResponse"), std::string::npos) << markup;
    EXPECT_NE(markup.find(fSim.Requests(TSefazService::Cle).back().Answer), std::string::npos);
}

TEST_F(CleEnvio, FailuresGiveTheirExceptions) {
    // An HTTP failure: the request log stays and the cause travels nested.
    WriteFile(fBase.Dir / "lista.ini", "[SP]\nCleCadastro=" + fSim.Server().Url("/SP/Nada.asmx") + "\n");
    fCle.SetArquivoServidoresHom(fBase.Dir / "lista.ini");
    try {
        Enviar();
        FAIL() << "no failure";
    } catch (const EzebCLeAddressException& e) {
        EXPECT_EQ(e.Message(), "Erro ao enviar Cle ao WebService");
        try {
            // Does nothing when the exception carries no cause, so the FAIL after it is reached in
            // exactly that case.
            std::rethrow_if_nested(e);
            FAIL() << "no cause";
        } catch (const std::exception& cause) {
            EXPECT_NE(std::string(cause.what()).find("404"), std::string::npos) << cause.what();
        }
    }
    // The request is logged before it is transmitted, so it can still be inspected after a failed
    // send.
    EXPECT_TRUE(FileExists(fBase.Dir / "Log/-env-cle.xml"));

    // The list is valid but has no SP section. The address under RJ is not used as a replacement.
    WriteFile(fBase.Dir / "semsp.ini", "[RJ]\nCleCadastro=https://127.0.0.1:1/\n");
    fCle.SetArquivoServidoresHom(fBase.Dir / "semsp.ini");
    EXPECT_EQ(Mensagem([&] { Enviar(); }), "EzebCLeAddressException: Servidor para CleCadastro não definido no arquivo: " +
                                               fBase.Dir / "semsp.ini");
    fCle.SetArquivoServidoresHom(fBase.Dir / "nenhum.ini");
    EXPECT_EQ(Mensagem([&] { Enviar(); }),
              "EzebFileNotFoundException: O arquivo de servidores informado não existe: " + fBase.Dir / "nenhum.ini");

    // The server list is still the missing file from the step above, yet the schema error is the
    // one reported: the document is validated before the address is looked up.
    fCle.SetDiretorioEsquemas(fBase.Dir.Path());
    EXPECT_EQ(Mensagem([&] { Enviar(); }), "EzebSchemaValidationException: Arquivo " + fBase.Dir / "Mapping.txt" +
                                               " utilizado na validação de esquema, não foi encontrado");
    // The earlier settings stay wrong, so an expired certificate being reported shows that it is
    // checked before schema and address.
    SetClock([] { return EncodeDate(2100, 1, 1); });
    const std::string expired = Mensagem([&] { Enviar(); });
    EXPECT_EQ(expired.rfind("EzebCertStoreException: ", 0), 0u) << expired;
    EXPECT_NE(expired.find("expired"), std::string::npos) << expired;
    // Even with the expired certificate an empty text gets its own message, so this check comes
    // before the others.
    EXPECT_EQ(Mensagem([&] { fCle.EnviarCLe(""); }), "EzebCLeException: Falha ao enviar CL-e, Xml vazio.");
}

TEST_F(CleEnvio, InvalidDocumentKeepsTheValidatorErrors) {
    std::string xml = fCle.MontarXmlCLe(kChave1);
    // The document is altered after the build, since the component itself writes 1 or 2; the value
    // 3 is refused by the schema.
    xml = ReplaceAll(xml, "<tpAmb>2</tpAmb>", "<tpAmb>3</tpAmb>");
    EXPECT_EQ(Mensagem([&] { fCle.EnviarCLe(xml); }).rfind("EzebSchemaValidationException: ", 0), 0u);
    // The exception ends the send, but the validator's messages stay in the component for the host
    // to read.
    EXPECT_GT(fCle.ErrosValidador().Count(), 0);
    // The refusal happens before any transmission: the simulator has seen no call.
    EXPECT_TRUE(fSim.Requests(TSefazService::Cle).empty());
}

}  // namespace
}  // namespace zeb::test
