// The local stand-in of the validator control: the official-schema audit, its two answer
// forms, what it cannot do here, its configuration file and its result page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/objects/zebComServ.h"
#include "platform/ormitex/OrmitexControl.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorSecrets.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestSchemas.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

// Each call creates a control of its own, which the configuration test needs to tell loaded
// settings from those set earlier.
std::shared_ptr<IzebOrmitex> Controle() { return QueryInterface<IzebOrmitex>(CreateComObject(CLASS_zebOrmitex)); }

// Returns the message of an EServerError, or an empty string when nothing was thrown. Other
// exception types pass through and fail the test.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const EServerError& e) {
        return e.Message();
    }
    return "";
}

// Gives each test a new control that already points at a folder of schemas, since ValidarXml
// audits against the schemas found there.
class OrmitexControl : public ::testing::Test {
protected:
    void SetUp() override {
        fControle = Controle();
        fControle->SetProperty(DISPID_Ormitex_DiretorioEsquemas, MakeSchemaFolder(fDir.Path()));
    }
    // Declared before the control, so the control is released before the folder object is
    // destroyed.
    TTempDir fDir{"ormitex"};
    std::shared_ptr<IzebOrmitex> fControle;
};

TEST_F(OrmitexControl, TextAnswerAndCount) {
    const std::string nota = BuildNFe(NFeKey(1));
    EXPECT_EQ(fControle->ValidarXml(nota, "|"), "");
    EXPECT_EQ(std::get<std::string>(fControle->GetProperty(DISPID_Ormitex_TotalRejeicao)), "0");

    // Two separate values outside the schema, in mod and tpAmb, so the answer must hold two
    // entries and the count must be 2.
    std::string errada = ReplaceAll(ReplaceAll(nota, "<mod>55</mod>", "<mod>99</mod>"), "<tpAmb>2</tpAmb>", "<tpAmb>9</tpAmb>");
    const std::string texto = fControle->ValidarXml(errada, "|");
    EXPECT_EQ(texto, "225 - Rejeição: Falha no Schema XML da NFe|225 - Rejeição: Falha no Schema XML da NFe");
    EXPECT_EQ(std::get<std::string>(fControle->GetProperty(DISPID_Ormitex_TotalRejeicao)), "2");
    // An empty separator stands for CR LF between the entries.
    EXPECT_EQ(fControle->ValidarXml(errada, ""), ReplaceAll(texto, "|", "\r\n"));

    // An external entity is refused at parsing: one entry, and no file is read.
    const std::string entidade = "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                 "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">&x;</NFe>";
    // With this property at -1 an entry also carries the parser's detail in parentheses, which the
    // entries above lack.
    fControle->SetProperty(DISPID_Ormitex_ExibirRegrasValidacao, -1);
    const std::string resposta = fControle->ValidarXml(entidade, "|");
    EXPECT_EQ(resposta.rfind("225 - Rejeição: Falha no Schema XML da NFe (line 0: ", 0), 0u) << resposta;
    // The text "root:" would come from the content of the file the entity names.
    EXPECT_EQ(resposta.find("root:"), std::string::npos);
}

// Each unsupported request must fail with a message that tells the user what is missing, instead
// of returning an empty answer that would read as a valid note.
TEST_F(OrmitexControl, WhatItCannotDoHere) {
    EXPECT_NE(Erro([&] { fControle->ValidarXml("<consStatServ versao=\"4.00\"/>", ""); }).find("NFe, enviNFe e nfeProc"),
              std::string::npos);
    std::string antiga = ReplaceAll(BuildNFe(NFeKey(2)), "versao=\"4.00\"", "versao=\"2.00\"");
    EXPECT_NE(Erro([&] { fControle->ValidarXml(antiga, ""); }).find("leiaute 2.00"), std::string::npos);
    EXPECT_EQ(Erro([&] { fControle->DownloadRegras(); }),
              "O download de regras do validador não está disponível nesta plataforma.");
    // Comes after the other audits, because in this mode even a correct note is refused.
    fControle->SetProperty(DISPID_Ormitex_ModoOperacao, 1);
    EXPECT_EQ(Erro([&] { fControle->ValidarXml(BuildNFe(NFeKey(3)), ""); }),
              "O modo cliente do validador não está disponível nesta plataforma: a auditoria local verifica apenas "
              "os esquemas oficiais.");
    // A password must be text; an integer is refused when it is set, not when it is used.
    EXPECT_NE(Erro([&] { fControle->SetProperty(DISPID_Ormitex_Senha, 5); }), "");
}

TEST_F(OrmitexControl, ConfigurationKeepsSettingsWithProtectedPasswords) {
    // The key applies to the whole process and must be the same for SaveConfig and LoadConfig, or
    // the passwords could not be read back.
    velkor::SetSecretKey(std::string(32, 'o'));
    fControle->SetProperty(DISPID_Ormitex_Senha, std::string("segredo-1"));
    fControle->SetProperty(DISPID_Ormitex_SenhaProxy, std::string("segredo-2"));
    fControle->SetProperty(DISPID_Ormitex_TimeOut, 4321);
    fControle->SetProperty(DISPID_Ormitex_Login, std::string("login"));
    const std::string arquivo = fDir / "ormitex.ini";
    fControle->SaveConfig(arquivo);
    const std::string bytes = ReadFile(arquivo);
    // Both passwords contain this word, so one search covers the two of them.
    EXPECT_EQ(bytes.find("segredo"), std::string::npos);
    EXPECT_NE(bytes.find("Senha=enc1:"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second control knows nothing of the values set above, so what it returns must come from
    // the file.
    auto outro = Controle();
    outro->LoadConfig(arquivo);
    EXPECT_EQ(std::get<std::string>(outro->GetProperty(DISPID_Ormitex_Senha)), "segredo-1");
    EXPECT_EQ(std::get<std::string>(outro->GetProperty(DISPID_Ormitex_SenhaProxy)), "segredo-2");
    EXPECT_EQ(std::get<int>(outro->GetProperty(DISPID_Ormitex_TimeOut)), 4321);
    EXPECT_EQ(std::get<std::string>(outro->GetProperty(DISPID_Ormitex_Login)), "login");
    velkor::SetSecretKey("");
}

// ShowHtml raises an error until a viewer is set; from then on it writes a page and hands the
// viewer its path.
TEST_F(OrmitexControl, ResultPageThroughTheHostsViewer) {
    EXPECT_NE(Erro([&] { fControle->ShowHtml("{}"); }).find("not supported on this platform"), std::string::npos);
    std::string pagina;
    // The viewer holds a reference to a local variable, so it is removed below before the first
    // assertion that could leave the test early.
    ormitex::SetHtmlViewer([&](const std::string& arquivo) { pagina = arquivo; });
    // Value 1 selects the structured answer that ShowHtml turns into a page.
    fControle->SetProperty(DISPID_Ormitex_TipoResposta, 1);
    const std::string json =
        fControle->ValidarXml(ReplaceAll(BuildNFe(NFeKey(4)), "<mod>55</mod>", "<mod>99</mod>"), "");
    // Markup added to the answer must reach the page as escaped text, so the browser shows it and
    // does not run it.
    fControle->ShowHtml(json + "<script>alert(1)</script>");
    ormitex::SetHtmlViewer(nullptr);
    ASSERT_FALSE(pagina.empty());
    struct stat st;
    ASSERT_EQ(::stat(ExtractFileDir(pagina).c_str(), &st), 0);
    // The page's folder is open to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string html = ReadFile(pagina);
    EXPECT_NE(html.find("<li>225 - Rejeição: Falha no Schema XML da NFe</li>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test
