// Printing a sent CL-e: the enviCLe sent to the simulator and its answer, joined and checked,
// their print data as the report engine receives it (a recording engine), and the CL-e
// layout rendered by the built-in engine and read back with pdftotext.
#include <gtest/gtest.h>

#include <memory>

#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLe.h"
#include "cle/zebCLeImpressao.h"
#include "cle/zebCleUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorReportPrint.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/report/zebTestReport.h"
#include "tests/support/zebCleFixture.h"
#include "tests/support/zebSefazSimulator.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

using velkor::TRecordedReport;
using velkor::TRecordingReportEngine;
using velkor::TScopedReportEngine;

const std::string kSource = ZEB_SOURCE_DIR;
const char* const kCampos[] = {"ChaveCLe",   "TraNome",   "TraCNPJ",   "TraCPF",       "Modalidade", "Situacao",
                               "Quantidade", "VeicPlaca", "VeicCarreta", "VeicCarreta2", "UFOrigDest", "DataEmi"};

// Builds a 44-digit access key: a fixed prefix of 25 digits, then n padded with zeros to 19.
// Chave(7) ends in eighteen zeros and a 7. No check digit is worked out, so two keys differ just
// in their tail, which makes their order easy to follow in the assertions.
std::string Chave(int n) {
    std::string num = std::to_string(n);
    return "3524011234567800019555001" + std::string(19 - num.size(), '0') + num;
}
// Joins Chave(1) to Chave(count) with commas, the list form MontarXmlCLe takes. The comma goes
// before every key but the first, so there is no trailing one; a count of 0 gives "".
std::string Chaves(int count) {
    std::string lista;
    for (int i = 1; i <= count; ++i) lista += (i > 1 ? "," : "") + Chave(i);
    return lista;
}

// The runs of exactly 44 digits of a text, in order.
std::vector<std::string> Chaves44(const std::string& texto) {
    std::vector<std::string> chaves;
    // The loop header has no increment: the last line of the body moves i, either past the digit
    // run just measured or by one character.
    for (size_t i = 0; i < texto.size();) {
        size_t j = i;
        while (j < texto.size() && texto[j] >= '0' && texto[j] <= '9') ++j;
        // The whole run is measured before its length is tested, so a run of 45 digits is passed
        // over instead of being cut down to a false key of 44.
        if (j - i == 44) chaves.push_back(texto.substr(i, 44));
        // When no digit stands at i, j equals i and the scan must step by one; without that branch
        // it would stay on the same character for good.
        i = j > i ? j : i + 1;
    }
    return chaves;
}

// The first word after a label of a text, "" when the label is missing.
std::string Depois(const std::string& texto, const std::string& rotulo) {
    const size_t p = texto.find(rotulo);
    if (p == std::string::npos) return "";
    // The form feed counts as white space here because pdftotext ends its pages with one, so a
    // value may be separated from its label or from the next text by it.
    const size_t ini = texto.find_first_not_of(" \t\r\n\f", p + rotulo.size());
    if (ini == std::string::npos) return "";
    // When the word runs to the end of the text, find_first_of gives npos; the subtraction then
    // leaves a huge count, which substr cuts to what remains.
    return texto.substr(ini, texto.find_first_of(" \t\r\n\f", ini) - ini);
}

// The shared fixture data goes in first and is then overridden. The name carries an ampersand so
// that escaping in the XML and unescaping in the print data both show up in the expected values.
void Transporte(TzebCle& c) {
    PreencherCle(c);
    c.Transportador().SetNome("Silva & Filhos");
    c.Modalidade().Rodoviario().SetPlacaVeiculo("ABC1234");
    c.Modalidade().Rodoviario().SetUFVeiculo("SP");
}

// Exposes the server object and the driver.
class TCleTeste : public TzebCle {
public:
    using TzebCle::GetGov;
    using TzebCle::GetImpressao;
};

// A road CL-e of three keys sent once to the simulator: the enviCLe and the answer.
struct TEnviada {
    // Env is the request exactly as it was passed to EnviarCLe, Ret the text that call returned;
    // the tests print this pair or variants edited from it.
    std::string Env, Ret;
};
const TEnviada& Enviada() {
    // A static local: the lambda runs at the first call and later calls in the process get the
    // same pair, so the TLS exchange with the simulator happens once for the tests that share it.
    static const TEnviada enviada = [] {
        TTempDir base("clebase");
        SetApplicationDir(base.Path());
        TCleUserStore store;
        TSefazSimulator sim;
        TEnviada e;
        {
            // The component lives in a block of its own, so it is destroyed before the application
            // directory is cleared and before the simulator, the store and the temporary folder
            // go.
            TCleTeste c;
            Transporte(c);
            c.SetArquivoServidoresHom(sim.CleServersFile());
            c.SetDiretorioLog(base / "Log/");
            c.SetValidarEsquemaAntesEnvio(true);
            // The simulator's own CA file has to be configured, as its server certificate is
            // checked against it during the TLS handshake.
            c.GetGov().Configure("CAFile", sim.CAFile());
            c.NomeCertificado().SetText(kCleSigner);
            // The document is kept before it is sent, so Env holds the same three keys that the
            // answer in Ret belongs to.
            e.Env = c.MontarXmlCLe(Chaves(3));
            e.Ret = c.EnviarCLe(e.Env);
        }
        SetApplicationDir("");
        return e;
    }();
    return enviada;
}

// A component with the shipped templates, in a base directory of its own, whose report
// actions a recording engine takes.
class CleImpressao : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before SetApplicationDir: the first call sets the application directory to a
        // folder of its own and ends by clearing it, which would undo the directory of this
        // fixture.
        Enviada();
        SetApplicationDir(fBase.Path());
        Transporte(fCle);
        // The pair is also stored as files, since the print methods are called with paths in some
        // tests and with the XML text in others.
        WriteFile(fBase / "env.xml", Enviada().Env);
        WriteFile(fBase / "ret.xml", Enviada().Ret);
    }
    // Runs while fBase still exists, as members are destroyed after TearDown; the process-wide
    // directory therefore does not keep pointing at a folder of a finished test.
    void TearDown() override { SetApplicationDir(""); }

    // Gives "" when no log was written, so a test can inspect the text without asking first
    // whether the file exists.
    std::string Log() const {
        return FileExists(fBase / "cle_exception.log") ? ReadFile(fBase / "cle_exception.log") : "";
    }
    // Clears the recorder first, so the returned list holds the reports of this one call. An empty
    // list means that the engine was not reached.
    std::vector<TRecordedReport> Exportar(const std::string& env, const std::string& ret) {
        fMotor->Clear();
        fCle.ExportarCLe(env, ret, fBase / "cle.pdf");
        return fMotor->Reports();
    }
    // Every value of both tables, row by row.
    static std::vector<std::vector<std::string>> Linhas(const TRecordedReport& r) {
        // Table and field names are left out, so two packets compare equal when their values, row
        // counts and row order agree. The sent CL-e gives four lines: one of twelve values from
        // Dados and three of one key from DadosChaves.
        std::vector<std::vector<std::string>> linhas;
        for (const char* tabela : {"Dados", "DadosChaves"}) {
            const velkor::TReportTable& t = r.Data.Table(tabela);
            for (size_t row = 0; row < t.RowCount(); ++row) {
                linhas.emplace_back();
                for (const std::string& f : t.FieldNames()) linhas.back().push_back(t.Value(row, f));
            }
        }
        return linhas;
    }
    // at(0) throws std::out_of_range when nothing was recorded, so a missing report ends the test
    // with an exception instead of reading past an empty vector.
    const velkor::TReportTable& Dados(const std::vector<TRecordedReport>& r) { return r.at(0).Data.Table("Dados"); }

    // The order of these members matters: fEscopo is initialised from fMotor and must follow it.
    // Destruction runs backwards, so the component goes first and the recording engine is still
    // installed at that moment.
    TTempDir fBase{"cleimpressao"};
    std::shared_ptr<TRecordingReportEngine> fMotor = std::make_shared<TRecordingReportEngine>();
    TScopedReportEngine fEscopo{fMotor};
    TCleTeste fCle;
};

TEST_F(CleImpressao, PrintDataOfTheSentCle) {
    const auto reports = Exportar(fBase / "env.xml", fBase / "ret.xml");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Action, "Export");
    const velkor::TReportTable& dados = Dados(reports);
    // Comparing the whole vector also fixes the order of the columns, not just their presence.
    EXPECT_EQ(dados.FieldNames(), std::vector<std::string>(std::begin(kCampos), std::end(kCampos)));
    ASSERT_EQ(dados.RowCount(), 1u);
    const std::string chvCLe = TzebCLeXMLUtils::GetValueTag("chvCLe", Enviada().Ret);
    // GetValueTag gives "" for a tag it does not find; without this check an empty ChaveCLe in the
    // print data would match an empty chvCLe and the comparison would prove nothing.
    ASSERT_EQ(chvCLe.size(), 44u);
    // Plate and UF are joined as "ABC1234 / SP", and so are the origin and destination. The name
    // is unescaped again, the quantity is the number of keys, and what the document leaves out,
    // such as the CPF of a carrier with a CNPJ, prints as an empty value.
    const std::vector<std::pair<std::string, std::string>> esperados = {
        {"ChaveCLe", chvCLe},           {"TraNome", "Silva & Filhos"}, {"TraCNPJ", "12345678000195"},
        {"TraCPF", ""},                 {"Modalidade", "RODOVIARIO"},   {"Situacao", "CL-e cadastrada com sucesso"},
        {"Quantidade", "3"},            {"VeicPlaca", "ABC1234 / SP"},  {"VeicCarreta", ""},
        {"VeicCarreta2", ""},           {"UFOrigDest", "SP / RJ"},      {"DataEmi", ""}};
    for (const auto& [campo, valor] : esperados) EXPECT_EQ(dados.Value(0, campo), valor) << campo;
    const velkor::TReportTable& chaves = reports[0].Data.Table("DadosChaves");
    EXPECT_EQ(chaves.FieldNames(), std::vector<std::string>{"ChaveAcesso"});
    ASSERT_EQ(chaves.RowCount(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(chaves.Value(i, "ChaveAcesso"), Chave(static_cast<int>(i) + 1));
    EXPECT_EQ(reports[0].Settings.SaveAs, fBase / "cle.pdf");
    EXPECT_EQ(reports[0].Settings.RTMFile, kSource + "/templates/Cle/Impressao/ModeloCLe.rtm");
    // rfind with position 0 can match at the very start alone, which makes it a prefix test. The
    // call was given a path, so this shows that the engine gets the content of the file and not
    // its name.
    EXPECT_EQ(reports[0].Settings.XML.rfind("<enviCLe", 0), 0u);
    // The datasets are emptied after the operation.
    EXPECT_EQ(fCle.GetImpressao().Dados().DataSource()->DataSet()->RecordCount(), 0);
    EXPECT_EQ(fCle.GetImpressao().Dados().DataSourceChave()->DataSet()->StoredRecordCount(), 0);
}

TEST_F(CleImpressao, EachCleOfABatchIsARowInOrder) {
    // Cuts off whatever stands before the root element, because a declaration in the middle of the
    // joined batch would not be well-formed.
    const std::string env = Enviada().Env.substr(Enviada().Env.find("<enviCLe"));
    // The second document gets another name and key 9 in place of key 2. The name is searched in
    // its escaped form, as it stands in the XML.
    const std::string outra = ReplaceAll(ReplaceAll(env, "Silva &amp; Filhos", "Outra"), Chave(2), Chave(9));
    // Guards the setup: if neither replacement found its text, the three documents would be equal
    // and their order could not be told from the result.
    ASSERT_NE(outra, env);
    TzebCLeDadosImpressao d;
    d.SetxmlEnv("<lote>" + env + outra + env + "</lote>");
    d.SetxmlRet(Enviada().Ret);
    d.PopulaDataSet();
    const TDataSet& dados = *d.DataSource()->DataSet();
    const int nome = dados.FieldByName("TraNome").Index();
    ASSERT_EQ(dados.StoredRecordCount(), 3);
    // The odd name sits in the middle, so rows that were reversed, merged or sorted by name would
    // not all match.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dados.StoredValue(i, nome).value_or(""), i == 1 ? "Outra" : "Silva & Filhos") << i;
    const TDataSet& chaves = *d.DataSourceChave()->DataSet();
    std::vector<std::string> lidas;
    for (int i = 0; i < chaves.StoredRecordCount(); ++i) lidas.push_back(chaves.StoredValue(i, 0).value_or(""));
    // The keys of the three documents follow one another in a single table of nine rows, and keys
    // 1 and 3 appear three times: repeats across documents are kept.
    EXPECT_EQ(lidas, (std::vector<std::string>{Chave(1), Chave(2), Chave(3), Chave(1), Chave(9), Chave(3), Chave(1),
                                               Chave(2), Chave(3)}));
}

TEST_F(CleImpressao, EveryFormOfTheSameCleGivesTheSamePacket) {
    // The batch template has a placeholder for the request; filling it gives the enviCLe inside
    // the wrapper that is used for the web service.
    const std::string lote = Format(fCle.LoadTemplate("cleCadastroLote.xml"), {Enviada().Env});
    WriteFile(fBase / "lote.xml", lote);
    // The file pair is the reference. Its values are copied out at once, so the later exports,
    // which clear the recorder, do not touch them.
    const auto esperado = Linhas(Exportar(fBase / "env.xml", fBase / "ret.xml").at(0));
    // In turn: plain text for both, the request inside its batch wrapper, paths to files, and a
    // request with an XML declaration beside an answer wrapped in CDATA.
    const std::vector<std::pair<std::string, std::string>> formas = {
        {Enviada().Env, Enviada().Ret}, {lote, Enviada().Ret}, {fBase / "lote.xml", fBase / "ret.xml"},
        {"<?xml version=\"1.0\"?>" + Enviada().Env, "<r><![CDATA[" + Enviada().Ret + "]]></r>"}};
    for (const auto& [env, ret] : formas) {
        const auto reports = Exportar(env, ret);
        ASSERT_EQ(reports.size(), 1u) << env;
        EXPECT_EQ(Linhas(reports[0]), esperado) << env;
    }
}

TEST_F(CleImpressao, ModesVehiclesAndForeignAnswer) {
    // The mode's element of the sent CL-e, and the three vehicle fields it gives.
    struct TCaso {
        // Md is the XML that replaces the content of mdTransp; the other members are the values
        // expected in the columns of the same names, where Placa, Carreta and Carreta2 stand for
        // the Veic fields.
        std::string Md, Modalidade, Placa, Carreta, Carreta2;
    };
    // The slash appears when both plate and UF are present; with one of them, that one stands
    // alone, as in "DEF5678", "MG" or "PR". The blanks around " ABC1234 " and "SP " are trimmed.
    // Another mode than road leaves the three vehicle fields empty, even though it has a UF and an
    // identification.
    const TCaso casos[] = {
        {"<rodoviario><pVeic> ABC1234 </pVeic><cUFVeic>SP </cUFVeic><pCarreta>DEF5678</pCarreta>"
         "<cUFCarreta2>MG</cUFCarreta2></rodoviario>",
         "RODOVIARIO", "ABC1234 / SP", "DEF5678", "MG"},
        {"<rodoviario><cUFVeic>PR</cUFVeic><pCarreta>GHI9012</pCarreta><cUFCarreta>RS</cUFCarreta></rodoviario>",
         "RODOVIARIO", "PR", "GHI9012 / RS", ""},
        {"<outro><modal>FERROVIARIO</modal><cUFTransp>SP</cUFTransp><idTransp>Trem 7</idTransp></outro>", "OUTRO",
         "", "", ""},
    };
    const std::string& enviada = Enviada().Env;
    const size_t ini = enviada.find("<mdTransp>"), fim = enviada.find("</mdTransp>");
    ASSERT_NE(fim, std::string::npos);
    for (const TCaso& c : casos) {
        // The text from fim on still begins with the closing mdTransp tag, so just the opening one
        // is written again.
        const std::string env = enviada.substr(0, ini) + "<mdTransp>" + c.Md + enviada.substr(fim);
        const velkor::TReportTable& dados = Dados(Exportar(env, Enviada().Ret));
        EXPECT_EQ(dados.Value(0, "Modalidade"), c.Modalidade) << c.Md;
        EXPECT_EQ(dados.Value(0, "VeicPlaca"), c.Placa) << c.Md;
        EXPECT_EQ(dados.Value(0, "VeicCarreta"), c.Carreta) << c.Md;
        EXPECT_EQ(dados.Value(0, "VeicCarreta2"), c.Carreta2) << c.Md;
    }
    // An issue date the host's document carries is printed as it stands.
    const std::string comData =
        StringReplace(Enviada().Env, "<cUFDestino>RJ</cUFDestino>", "<cUFDestino>RJ</cUFDestino><dEmi>2026-12-27</dEmi>", true);
    EXPECT_EQ(Dados(Exportar(comData, Enviada().Ret)).Value(0, "DataEmi"), "2026-12-27");

    // An answer outside the NF-e namespace is authorised by its text but not selected.
    const std::string alheia =
        StringReplace(Enviada().Ret, "xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "xmlns=\"urn:outro\"", true);
    const auto reports = Exportar(Enviada().Env, alheia);
    ASSERT_EQ(reports.size(), 1u);
    // The key and the status text come from the answer and stay empty when its elements are not
    // selected, while the quantity is counted in the request and is still 3.
    EXPECT_EQ(Dados(reports).Value(0, "ChaveCLe"), "");
    EXPECT_EQ(Dados(reports).Value(0, "Situacao"), "");
    EXPECT_EQ(Dados(reports).Value(0, "Quantidade"), "3");
}

TEST_F(CleImpressao, EntryPointsRefuseBeforeTheEngine) {
    const std::string ret = Enviada().Ret;
    const std::string cStat = "<cStat>129</cStat>";
    // Status 129 counts as authorised; 128 and a missing status are refused with one message. The
    // third case has both texts broken and names the request, so that one is checked first. In the
    // fourth the answer is cut short but still contains 129: being well-formed is required as
    // well.
    const std::vector<std::tuple<std::string, std::string, std::string>> casos = {
        {Enviada().Env, StringReplace(ret, cStat, "<cStat>128</cStat>", true), "A CLe não está Autorizada."},
        {Enviada().Env, StringReplace(ret, cStat, "", true), "A CLe não está Autorizada."},
        {"<enviCLe><CLe>", "<retCadCLe", "XML de envio inválido"},
        {Enviada().Env, "<retCadCLe><cStat>129</cStat>", "XML de retorno inválido"},
        {"", ret, "XML de envio inválido"},
    };
    // The four methods take different arguments, so each is wrapped in the same two-text signature
    // and goes through the same five cases.
    const std::vector<std::pair<const char*, std::function<void(const std::string&, const std::string&)>>> pontos = {
        {"Imprimir", [&](auto& e, auto& r) { fCle.ImprimirCLe(e, r, "fila"); }},
        {"Visualizar", [&](auto& e, auto& r) { fCle.VisualizarCLe(e, r); }},
        {"Editar", [&](auto& e, auto& r) { fCle.EditarModeloCLe(e, r); }},
        {"Exportar", [&](auto& e, auto& r) { fCle.ExportarCLe(e, r, fBase / "x.pdf"); }},
    };
    for (const auto& [nome, ponto] : pontos)
        for (const auto& [env, r, mensagem] : casos)
            EXPECT_EQ(Mensagem([&] { ponto(env, r); }), "EzebCLeException: " + mensagem) << nome << " " << env;
    // The recorder was not cleared in between, so this one check covers all twenty calls.
    EXPECT_TRUE(fMotor->Reports().empty());
}

TEST_F(CleImpressao, ModelFilesAndFailuresOfTheDriver) {
    // A blank model uses the default one, whatever the letter case of its folders on disk.
    ForceDirectories(fBase / "Modelos/IMPRESSAO");
    // The folder and the file name differ in case from Impressao/ModeloCLe.rtm, so on a
    // case-sensitive file system the model is found only by a search that ignores case.
    ASSERT_TRUE(CopyFile(kSource + "/templates/Cle/Impressao/ModeloCLe.rtm", fBase / "Modelos/IMPRESSAO/modelocle.rtm"));
    fCle.SetDiretorioTemplates(fBase / "Modelos");
    fCle.ImpressaoSettings().SetModeloRTM("   ");
    auto reports = Exportar(fBase / "env.xml", fBase / "ret.xml");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Settings.RTMFile, fBase / "Modelos/IMPRESSAO/modelocle.rtm");

    // A missing model: the root exception, one line in the log, the engine not reached.
    fCle.ImpressaoSettings().SetModeloRTM(fBase / "nada.rtm");
    // The caller sees the class EzebException while the log line names EzebCleReportException, so
    // the driver's exception is logged once and then raised again as the root type.
    EXPECT_EQ(Mensagem([&] { Exportar(fBase / "env.xml", fBase / "ret.xml"); }),
              "EzebException: Arquivo " + fBase / "nada.rtm" + " não encontrado.");
    // Trim drops the line break at the end, which could otherwise count as a second, empty item.
    EXPECT_EQ(Split(Trim(Log()), "\n").size(), 1u) << Log();
    EXPECT_NE(Log().find("EzebCleReportException"), std::string::npos) << Log();

    // A failing engine keeps the filled datasets; the next call empties them first.
    fCle.ImpressaoSettings().SetModeloRTM("");
    fCle.SetDiretorioTemplates(kSource + "/templates/Cle/");
    // The failure stays armed through the Clear at the start of Exportar; an empty text switches
    // it off further down.
    fMotor->FailWith("falha do motor");
    EXPECT_NE(Mensagem([&] { Exportar(fBase / "env.xml", fBase / "ret.xml"); }).find("falha do motor"),
              std::string::npos);
    EXPECT_EQ(fCle.GetImpressao().Dados().DataSourceChave()->DataSet()->StoredRecordCount(), 3);
    fMotor->FailWith("");
    reports = Exportar(fBase / "env.xml", fBase / "ret.xml");
    ASSERT_EQ(reports.size(), 1u);
    // Rows left from the failed call would show here as 2 and 6 instead of 1 and 3.
    EXPECT_EQ(reports[0].Data.Table("Dados").RowCount(), 1u);
    EXPECT_EQ(reports[0].Data.Table("DadosChaves").RowCount(), 3u);
}

TEST_F(CleImpressao, DriverSettingsPersistWhenAbsent) {
    // The same driver object that the component prints with, so settings made directly on it are
    // still there for the calls through fCle below.
    TzebCLeImpressao& driver = fCle.GetImpressao();
    const std::string modelo = "ArquivoRtm=" + kSource + "/templates/Cle/Impressao/ModeloCLe.rtm\r\n";
    driver.SetXML(Enviada().Env);
    driver.SetXMLRet(Enviada().Ret);
    driver.SetParams(modelo + "QtdeCopias=3\r\nImpressora=fila1\r\nSalvarComo=" + fBase / "a.pdf" +
                     "\r\nFormatoExportacao=2\r\n");
    driver.Exportar();
    driver.SetXML(Enviada().Env);
    // The printer is given but blank, and copies, target and format are absent: both count as "not
    // given", so 3, fila1, a.pdf and 2 from the first call remain.
    driver.SetParams(modelo + "Impressora=\r\n");
    driver.Imprimir();
    auto reports = fMotor->Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].Settings.Copies, 3);
    EXPECT_EQ(reports[1].Settings.PrinterName, "fila1");
    EXPECT_EQ(reports[1].Settings.SaveAs, fBase / "a.pdf");
    EXPECT_EQ(reports[1].Settings.ReportFormat, 2);
    EXPECT_EQ(reports[1].Settings.ReportDuplex, 0);

    // Through the component: an empty printer keeps the last one.
    fMotor->Clear();
    fCle.ImprimirCLe(Enviada().Env, Enviada().Ret, "fila2");
    fCle.ImprimirCLe(Enviada().Env, Enviada().Ret, "");
    reports = fMotor->Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].Settings.PrinterName, "fila2");
    // The component sends its own number of copies, 1 by default, which replaces the 3 the driver
    // had kept.
    EXPECT_EQ(reports[1].Settings.Copies, 1);

    // Failures: copies that are not a number, an empty XML; values cannot add parameter lines.
    driver.SetParams(modelo + "QtdeCopias=abc\r\n");
    EXPECT_EQ(Mensagem([&] { driver.Exportar(); }).rfind("EzebException: ", 0), 0u);
    // Puts valid parameters back, so the next failure can come from the empty XML alone.
    driver.SetParams(modelo);
    driver.SetXML("");
    EXPECT_EQ(Mensagem([&] { driver.Exportar(); }), "EzebException: XML para impressão da CLe está vazio.");
    fMotor->Clear();
    // The line break inside the printer name becomes one space. The text stays a single parameter,
    // and SaveAs keeps the a.pdf of the first driver call.
    fCle.ImprimirCLe(Enviada().Env, Enviada().Ret, "fila3\r\nSalvarComo=" + fBase / "outro.pdf");
    EXPECT_EQ(fMotor->Reports().at(0).Settings.PrinterName, "fila3 SalvarComo=" + fBase / "outro.pdf");
    EXPECT_EQ(fMotor->Reports().at(0).Settings.SaveAs, fBase / "a.pdf");
}

TEST_F(CleImpressao, ExportTargetFromTheHost) {
    // With neither a path nor a handler to ask for one, the export ends without an exception and
    // without a report.
    fCle.ExportarCLe(fBase / "env.xml", fBase / "ret.xml", "");
    EXPECT_TRUE(fMotor->Reports().empty());
    std::vector<std::string> pedidos;
    fCle.OnEscolherArquivoExportacao = [&](const std::string& ext, const std::string& filtro) {
        pedidos.push_back(ext + "|" + filtro);
        // The request is recorded before the size is tested, so the first call sees 1 and answers
        // "", as a user who cancels would; the second gives a path.
        return pedidos.size() == 1 ? std::string() : fBase / "escolhido.pdf";
    };
    fCle.ExportarCLe(fBase / "env.xml", fBase / "ret.xml", "");
    EXPECT_TRUE(fMotor->Reports().empty());
    fCle.ExportarCLe(fBase / "env.xml", fBase / "ret.xml", "");
    EXPECT_EQ(pedidos, (std::vector<std::string>(2, "pdf|Arquivo PDF (*.pdf)|*.pdf")));
    ASSERT_EQ(fMotor->Reports().size(), 1u);
    EXPECT_EQ(fMotor->Reports()[0].Settings.SaveAs, fBase / "escolhido.pdf");
    // The chosen path reached the engine, yet it was not written into the component's settings.
    EXPECT_EQ(fCle.ImpressaoSettings().SalvarComo(), "");
    fCle.ImpressaoSettings().SetModeloRTM("m.rtm");
    fCle.ImpressaoSettings().SetLogotipoEmitente("logo.png");
    // The empty SalvarComo gives no line, and the number of copies is listed although it was not
    // set here.
    EXPECT_EQ(fCle.ImpressaoSettings().GetParams(), "ModeloRTM=m.rtm\r\nLogotipoEmitente=logo.png\r\nQtdeCopias=1\r\n");
}

// ---- the built-in engine ----------------------------------------------------------------------

class CleImpressaoPdf : public CleImpressao {
protected:
    // Must be declared before fMotorReal, which takes it. Both are built after the members of the
    // base class, so the built-in engine takes over from the recording one and is withdrawn first.
    std::shared_ptr<TRecordingSink> fSink = std::make_shared<TRecordingSink>();
    TScopedReportEngine fMotorReal{std::make_shared<velkor::TBuiltInReportEngine>(fSink)};
};

TEST_F(CleImpressaoPdf, ExportedPdfShowsTheCle) {
    fCle.ExportarCLe(fBase / "env.xml", fBase / "ret.xml", fBase / "cle.pdf");
    const std::string texto = PdfText(fBase / "cle.pdf");
    for (const std::string& s : {std::string("Silva & Filhos"), std::string("12345678000195"),
                                 std::string("RODOVIARIO"), std::string("ABC1234 / SP"), std::string("SP / RJ"),
                                 std::string("CL-e cadastrada com sucesso"), Chave(1), Chave(2), Chave(3),
                                 TzebCLeXMLUtils::GetValueTag("chvCLe", Enviada().Ret)})
        EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
    // A lone "3" also occurs inside keys and numbers, so the quantity is read as the word after
    // its label instead of being searched for in the text.
    EXPECT_EQ(Depois(texto, "QUANTIDADE DE CHAVES"), "3") << texto;
    EXPECT_EQ(PdfInfo(fBase / "cle.pdf").Pages, 1);
}

TEST_F(CleImpressaoPdf, PrintPreviewAndEdit) {
    fCle.ImpressaoSettings().SetQtdeCopias(2);
    fCle.ImprimirCLe(fBase / "env.xml", fBase / "ret.xml", "fila");
    ASSERT_EQ(fSink->Jobs.size(), 1u);
    EXPECT_EQ(fSink->Jobs[0].first.Printer, "fila");
    EXPECT_EQ(fSink->Jobs[0].first.Copies, 2);
    // The second half of a job is the document itself, not a path: it starts with the PDF
    // signature.
    EXPECT_EQ(fSink->Jobs[0].second.rfind("%PDF", 0), 0u);

    std::string previa;
    // The hook receives the path of the preview file. It captures a local by reference, so it must
    // be removed again before this test ends.
    velkor::SetReportPreviewHook({[&](const std::string& pdf, const std::string&) { previa = pdf; }, ""});
    fCle.VisualizarCLe(fBase / "env.xml", fBase / "ret.xml");
    velkor::SetReportPreviewHook({});
    ASSERT_FALSE(previa.empty());
    EXPECT_NE(PdfText(previa).find(Chave(3)), std::string::npos);
    // The file outlives the preview call, which is why its text could be read above; the test
    // removes it itself.
    DeleteFile(previa);

    // The built-in engine has no model editor: the call ends in an exception that says so.
    const std::string edicao = Mensagem([&] { fCle.EditarModeloCLe(fBase / "env.xml", fBase / "ret.xml"); });
    EXPECT_EQ(edicao.rfind("EzebException: ", 0), 0u) << edicao;
    EXPECT_NE(edicao.find("não suportada"), std::string::npos) << edicao;
}

TEST_F(CleImpressaoPdf, KeysContinueOverPages) {
    // This request is built but not sent. It is printed with the answer of the three-key CL-e, as
    // the number of keys is not compared between the two.
    const std::string env = fCle.MontarXmlCLe(Chaves(120));
    fCle.ExportarCLe(env, Enviada().Ret, fBase / "cle120.pdf");
    const std::string chvCLe = TzebCLeXMLUtils::GetValueTag("chvCLe", Enviada().Ret);
    const int paginas = PdfInfo(fBase / "cle120.pdf").Pages;
    // Three pages give at least one page in the middle, with a break both before and after it.
    EXPECT_GE(paginas, 3);
    std::vector<std::string> lidas;
    const std::string texto = PdfText(fBase / "cle120.pdf");
    // The number of the CL-e also has 44 digits and would be taken for an access key, so it is
    // left out wherever it is printed.
    for (const std::string& lida : Chaves44(texto))
        if (lida != chvCLe) lidas.push_back(lida);
    std::vector<std::string> esperadas;
    for (int i = 1; i <= 120; ++i) esperadas.push_back(Chave(i));
    // Comparing the full lists shows that no key is lost, doubled or moved at a page break.
    EXPECT_EQ(lidas, esperadas);
    EXPECT_NE(PdfText(fBase / "cle120.pdf", paginas, paginas).find("(CONTINUAÇÃO)"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test
