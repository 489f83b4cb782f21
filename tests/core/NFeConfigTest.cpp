// The configuration file of the main component against the real server (secrets protected
// with a key of the test's own).
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeComponentTest.h"

namespace zeb::test {
namespace {

// The secret key file of this test program, made once (32 bytes, mode 0600).
const std::string& ChaveDeTeste() {
    // The folder is a static declared ahead of the path because the lambda below uses it while the
    // path is being initialised. Both last until the program ends, so the reference returned here
    // stays valid, and every component in every test reads the same key: what one of them
    // encrypts, another can decrypt.
    static TTempDir dir("nfecfgkey");
    static const std::string arquivo = [] {
        const std::string f = dir / "secret.key";
        SaveStringToFile(f, std::string("0123456789abcdef0123456789ABCDEF"), 0600);
        return f;
    }();
    return arquivo;
}

// Fixture that points ZEB_SECRET_KEY_FILE at the test key for the length of each test. The tests
// make their own components and work on files below Base(), the directory supplied by the parent
// fixture.
class NFeConfig : public NFeComponentTest {
protected:
    // The variable is set before the test body makes its first component. The last argument, 1,
    // replaces a value inherited from the environment, so the key of the machine running the tests
    // is not used.
    void SetUp() override {
        NFeComponentTest::SetUp();
        setenv("ZEB_SECRET_KEY_FILE", ChaveDeTeste().c_str(), 1);
    }
    // Undoes SetUp in reverse order. The variable is removed, not put back to an earlier value.
    void TearDown() override {
        unsetenv("ZEB_SECRET_KEY_FILE");
        NFeComponentTest::TearDown();
    }
    // Permission bits of a file; the mask 0777 drops the file type, so a regular file of mode 0600
    // gives exactly 0600. A failing stat is recorded as a test failure but does not stop the test,
    // and the struct starts zeroed so that the value returned then is not garbage.
    unsigned Modo(const std::string& f) {
        struct stat st {};
        EXPECT_EQ(::stat(f.c_str(), &st), 0) << f;
        return st.st_mode & 0777;
    }
    // Makes a folder below Base() and returns it with a final separator, so callers append a file
    // name directly: Pasta("ro") + "cfg.ini". Base() itself has to end in a separator for this to
    // work.
    std::string Pasta(const std::string& nome) {
        ForceDirectories(Base() + nome);
        return Base() + nome + "/";
    }
};

// The T overloads turn every getter's result into text, which lets settings of different types
// share one table and one comparison.
std::string T(const std::string& v) { return v; }
// A getter returning a const char* would land here, since a pointer converts to bool ahead of the
// conversion to std::string, and would read as "true" for any text. The table therefore needs
// getters that return std::string for text and casts its enums to int.
std::string T(bool v) { return v ? "true" : "false"; }
std::string T(int v) { return std::to_string(v); }

// One row of the settings table: a label for failure messages, a setter with its value already
// bound, and a getter whose result is text. The label is not always the key in the file: "MAIL
// Usuario" and "Usuario" are the same key in two sections.
struct TAjuste {
    const char* Nome;
    std::function<void(TzebNFe&)> Definir;
    std::function<std::string(TzebNFe&)> Ler;
};

// Definir and Ler are expressions pasted into lambda bodies, so they are evaluated later and on
// whichever component is passed as n. The setter copies b, which keeps the table usable after
// Ajustes has returned; the getter captures nothing and cannot mention b.
#define AJ(Nome, Definir, Ler) \
    {Nome, [b](TzebNFe& n) { Definir; }, [](TzebNFe& n) { return T(Ler); }}

// Every setting of the file, each with a value other than its default (b: the base dir).
std::vector<TAjuste> Ajustes(const std::string& b) {
    // The values are inputs, not expected results: a setter may normalise its argument, so the
    // tests compare one getter reading with another. A new setting needs a row here and its key in
    // the matching kChaves list; of the keys in those lists only Repositorio has no row. Accented
    // text and the line break in Mensagem are there to prove that such characters survive the
    // file.
    return {
        AJ("DiretorioLogErro", n.SetDiretorioLogErro(b + "erros"), n.DiretorioLogErro()),
        AJ("DiretorioLog", n.SetDiretorioLog(b + "logs/"), n.DiretorioLog()),
        AJ("DiagnosticMode", n.SetDiagnosticMode(false), n.DiagnosticMode()),
        AJ("CNPJ", n.SetCNPJ("12345678000195"), n.CNPJ()),
        AJ("NomeCertificado", n.NomeCertificado().SetText("EMPRESA LTDA:123"),
           n.NomeCertificado().Text()),
        AJ("CaminhoCertificado", n.SetCaminhoCertificado(b + "cert.pfx"), n.CaminhoCertificado()),
        AJ("SenhaCertificado", n.SetSenhaCertificado("senha-cert"), n.SenhaCertificado()),
        AJ("TipoCertificado", n.SetTipoCertificado(ckSmartCard), int(n.TipoCertificado())),
        AJ("VersaoManual", n.SetVersaoManual(vm40), int(n.VersaoManual())),
        AJ("DiretorioTemplates", n.SetDiretorioTemplates(b + "tpl/"), n.DiretorioTemplates()),
        AJ("DiretorioEsquemas", n.SetDiretorioEsquemas(b + "xsd/"), n.DiretorioEsquemas()),
        AJ("ArquivoServidoresHom", n.SetArquivoServidoresHom("h.ini"), n.ArquivoServidoresHom()),
        AJ("ArquivoServidoresProd", n.SetArquivoServidoresProd("p.ini"),
           n.ArquivoServidoresProd()),
        AJ("Ambiente", n.SetAmbiente(akProducao), int(n.Ambiente())),
        AJ("ValidarEsquema", n.SetValidarEsquemaAntesEnvio(true), n.ValidarEsquemaAntesEnvio()),
        AJ("IgnoreInvalidCertificates", n.SetIgnoreInvalidCertificates(true),
           n.IgnoreInvalidCertificates()),
        AJ("PinCode", n.SetPinCode("4321"), n.PinCode()),
        AJ("ConexaoSegura", n.SetConexaoSegura(true), n.ConexaoSegura()),
        AJ("Proxy", n.SetProxy("127.0.0.1:3128"), n.Proxy()),
        AJ("Senha", n.SetSenha("senha-proxy"), n.Senha()),
        AJ("Usuario", n.SetUsuario("joão"), n.Usuario()),
        AJ("TimeOut", n.SetTimeOut(15000), n.TimeOut()),
        AJ("CaracteresRemoverAcentos", n.SetCaracteresRemoverAcentos("çã"),
           n.CaracteresRemoverAcentos()),
        AJ("UF", n.SetUF("rj"), n.UF()),
        AJ("DiretorioTemporario", n.SetDiretorioTemporario(b + "tmp/"), n.DiretorioTemporario()),
        AJ("ModoOperacao", n.SetModoOperacao(moSVCRS), int(n.ModoOperacao())),
        AJ("SalvarLogsEmDisco", n.SetSalvarLogsEmDisco(false), n.SalvarLogsEmDisco()),
        AJ("AnexarDanfePDF", n.SetAnexarDanfePDF(false), n.AnexarDanfePDF()),
        AJ("AtualizarArquivoServidores", n.SetAtualizarArquivoServidores(false),
           n.AtualizarArquivoServidores()),
        AJ("EnderecoServidoresDownload", n.SetEnderecoServidoresDownload("https://127.0.0.1:8443"),
           n.EnderecoServidoresDownload()),
        AJ("IdCSRT", n.SetIdCSRT("01"), n.IdCSRT()),
        AJ("CSRT", n.SetCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), n.CSRT()),
        AJ("HttpLibs", n.SetHttpLibs("curl"), n.HttpLibs()),
        AJ("MaxSizeLoteEnvio", n.SetMaxSizeLoteEnvio(20), n.MaxSizeLoteEnvio()),
        AJ("DiretorioXmlDestinatario", n.SetDiretorioXmlDestinatario(b + "dest/"),
           n.DiretorioXmlDestinatario()),
        AJ("DiretorioDownloads", n.SetDiretorioDownloads(b + "down/"), n.DiretorioDownloads()),
        // MAIL
        AJ("Servidor", n.EmailSettings().SetServidorSmtp("smtp.local"),
           n.EmailSettings().GetServidorSmtp()),
        AJ("EmailRemetente", n.EmailSettings().SetEmailRemetente("a@b.c"),
           n.EmailSettings().GetEmailRemetente()),
        AJ("EmailDestinatario", n.EmailSettings().SetEmailDestinatario("d@e.f"),
           n.EmailSettings().GetEmailDestinatario()),
        AJ("Assunto", n.EmailSettings().SetAssunto("Nota fiscal"), n.EmailSettings().GetAssunto()),
        AJ("Mensagem", n.EmailSettings().SetMensagem("linha 1\r\nlinha 2"),
           n.EmailSettings().GetMensagem()),
        AJ("MAIL Usuario", n.EmailSettings().SetUsuario("mailer"), n.EmailSettings().GetUsuario()),
        AJ("MAIL Senha", n.EmailSettings().SetSenha("senha-mail"), n.EmailSettings().GetSenha()),
        AJ("Porta", n.EmailSettings().SetPorta(2525), n.EmailSettings().GetPorta()),
        AJ("Autenticacao", n.EmailSettings().SetAutenticacao(true),
           n.EmailSettings().GetAutenticacao()),
        AJ("MAIL TimeOut", n.EmailSettings().SetTimeOut(1234), n.EmailSettings().GetTimeOut()),
        AJ("CCo", n.EmailSettings().SetCCo("x@y.z"), n.EmailSettings().GetCCo()),
        AJ("CC", n.EmailSettings().SetCC("w@y.z"), n.EmailSettings().GetCC()),
        AJ("ConteudoHtml", n.EmailSettings().SetConteudoHtml(true),
           n.EmailSettings().ConteudoHtml()),
        AJ("UseSecureBlackBox", n.EmailSettings().SetUseSecureBlackBox(true),
           n.EmailSettings().UseSecureBlackBox()),
        AJ("QtdeTentativas", n.EmailSettings().SetQtdeTentativas(9),
           n.EmailSettings().QtdeTentativas()),
        AJ("UseTLS", n.EmailSettings().SetUseTLS(utUseExplicitTLS),
           int(n.EmailSettings().UseTLS())),
        // DANFE
        AJ("FraseHomologacao", n.DanfeSettings().SetFraseHomologacao("TESTE"),
           n.DanfeSettings().FraseHomologacao()),
        AJ("LogotipoEmitente", n.DanfeSettings().SetLogotipoEmitente(b + "logo.png"),
           n.DanfeSettings().LogotipoEmitente()),
        AJ("FraseContingencia", n.DanfeSettings().SetFraseContingencia("CONTINGÊNCIA"),
           n.DanfeSettings().FraseContingencia()),
        AJ("ModeloRetrato", n.DanfeSettings().SetModeloRetrato(b + "r.fr3"),
           n.DanfeSettings().GetModeloRetrato()),
        AJ("ModeloPaisagem", n.DanfeSettings().SetModeloPaisagem(b + "p.fr3"),
           n.DanfeSettings().GetModeloPaisagem()),
        AJ("ModeloDanfeSimplificado", n.DanfeSettings().SetModeloDanfeSimplificado(b + "s.fr3"),
           n.DanfeSettings().ModeloDanfeSimplificado()),
        AJ("LineDelimiter", n.DanfeSettings().SetLineDelimiter(";"),
           n.DanfeSettings().LineDelimiter()),
        AJ("QtdeCopias", n.DanfeSettings().SetQtdeCopias(3), n.DanfeSettings().QtdeCopias()),
        AJ("InfCplMaxCol", n.DanfeSettings().SetInfCplMaxCol(90), n.DanfeSettings().InfCplMaxCol()),
        AJ("InfCplMaxRow", n.DanfeSettings().SetInfCplMaxRow(11), n.DanfeSettings().InfCplMaxRow()),
        AJ("InfCplQuebrarLinhaAut", n.DanfeSettings().SetInfCplQuebrarLinhaAut(true),
           n.DanfeSettings().InfCplQuebrarLinhaAut()),
        AJ("ImprimirVolume", n.DanfeSettings().SetImprimirVolume(true),
           n.DanfeSettings().ImprimirVolume()),
        AJ("ImprimirDuplicata", n.DanfeSettings().SetImprimirDuplicata(false),
           n.DanfeSettings().ImprimirDuplicata()),
        AJ("MensagemPartilhaAutomatica", n.DanfeSettings().SetMensagemPartilhaAutomatica(true),
           n.DanfeSettings().MensagemPartilhaAutomatica()),
        AJ("MensagemFCP", n.DanfeSettings().SetMensagemFCP(true), n.DanfeSettings().MensagemFCP()),
        AJ("ImprimirUnidadeTributada", n.DanfeSettings().SetImprimirUnidadeTributada(true),
           n.DanfeSettings().ImprimirUnidadeTributada()),
        AJ("DanfeSimplificado", n.SetDanfeSimplificado(true), n.DanfeSimplificado()),
        AJ("ModeloRTMCCe", n.DanfeSettings().SetModeloRTMCCe(b + "cce.fr3"),
           n.DanfeSettings().ModeloRTMCCe()),
        AJ("ImprimirObsCont", n.DanfeSettings().SetImprimirObsCont(true),
           n.DanfeSettings().ImprimirObsCont()),
        AJ("ModeloRetratoCancelamento",
           n.DanfeSettings().SetModeloRetratoCancelamento(b + "can.fr3"),
           n.DanfeSettings().GetModeloRetratoCancelamento()),
        AJ("ImprimirFrenteVerso", n.DanfeSettings().SetImprimirFrenteVerso(fvHorizontal),
           int(n.DanfeSettings().ImprimirFrenteVerso())),
        AJ("ImprimirLocalRetiradaEntrega",
           n.DanfeSettings().SetImprimirLocalRetiradaEntrega(false),
           n.DanfeSettings().ImprimirLocalRetiradaEntrega()),
        AJ("MensagemIcmsDesonerado", n.DanfeSettings().SetMensagemIcmsDesonerado(true),
           n.DanfeSettings().MensagemIcmsDesonerado()),
        AJ("ModeloDanfeXmlResumo", n.DanfeSettings().SetModeloDanfeXmlResumo(b + "res.fr3"),
           n.DanfeSettings().GetModeloDanfeXmlResumo()),
        AJ("EmailEmitente", n.DanfeSettings().SetEmailEmitente("emit@x.y"),
           n.DanfeSettings().EmailEmitente()),
        AJ("ImprimirVlrTotalDanfeSimplificado",
           n.DanfeSettings().SetImprimirVlrTotalDanfeSimplificado(true),
           n.DanfeSettings().ImprimirVlrTotalDanfeSimplificado()),
    };
}

// What every getter of the table returns.
std::vector<std::string> Leituras(const std::vector<TAjuste>& ajustes, TzebNFe& n) {
    // The readings keep the table's order, so entry i belongs to ajustes[i] and the complete state
    // of two components, or of one component at two moments, compares with a single EXPECT_EQ.
    std::vector<std::string> v;
    for (const TAjuste& a : ajustes) v.push_back(a.Ler(n));
    return v;
}

// Sets every row on one component, saves it and reads the file with a second one. A third, novo,
// is never changed and supplies the defaults. Without the check against it, a setting that the
// file loses could still pass, because the loading component would show the same default.
TEST_F(NFeConfig, EverySettingSurvivesSaveAndLoad) {
    const std::vector<TAjuste> ajustes = Ajustes(Base());
    TzebNFe novo;
    TzebNFe origem;
    std::vector<std::string> esperado;
    for (const TAjuste& a : ajustes) {
        a.Definir(origem);
        // Taken straight after its own setter, so the expected value includes any normalisation.
        // If a later setter disturbed this setting, the file would hold the changed value and the
        // comparison at the end would fail.
        esperado.push_back(a.Ler(origem));
        EXPECT_NE(esperado.back(), a.Ler(novo)) << a.Nome << " must differ from the default";
    }
    origem.SaveConfig("cfg.ini");

    // A fresh component, so that whatever it shows after the load came from the file and not from
    // memory.
    TzebNFe destino;
    destino.LoadConfig("cfg.ini");
    for (size_t i = 0; i < ajustes.size(); ++i)
        EXPECT_EQ(ajustes[i].Ler(destino), esperado[i]) << ajustes[i].Nome;
}

// The expected keys of each section in the order they are written. The comparison is exact: a key
// that is missing, added or moved fails the test, so a change to the writing code must be repeated
// here.
const std::vector<std::string> kChavesNFE = {
    "DiretorioLogErro", "Repositorio", "DiagnosticMode", "IgnoreInvalidCertificates", "CNPJ",
    "ArquivoServidoresHom", "ArquivoServidoresProd", "Ambiente", "DiretorioLog",
    "ValidarEsquema", "DiretorioTemplates", "DiretorioEsquemas", "NomeCertificado", "PinCode",
    "DiretorioTemporario", "ModoOperacao", "SalvarLogsEmDisco", "TipoCertificado",
    "CaminhoCertificado", "SenhaCertificado", "ConexaoSegura", "Proxy", "Senha", "Usuario",
    "TimeOut", "CaracteresRemoverAcentos", "VersaoManual", "UF", "AnexarDanfePDF",
    "AtualizarArquivoServidores", "EnderecoServidoresDownload", "IdCSRT", "CSRT", "HttpLibs",
    "MaxSizeLoteEnvio",
    "DiretorioXmlDestinatario", "DiretorioDownloads"};
// DanfeSimplificado belongs to this section although its setter is on the component itself and not
// on DanfeSettings.
const std::vector<std::string> kChavesDANFE = {
    "LogotipoEmitente", "FraseContingencia", "FraseHomologacao", "ModeloRetrato",
    "ModeloPaisagem", "ModeloDanfeSimplificado", "ModeloRetratoCancelamento",
    "ModeloDanfeXmlResumo", "LineDelimiter", "QtdeCopias", "InfCplMaxCol", "InfCplMaxRow",
    "InfCplQuebrarLinhaAut", "ImprimirVolume", "ImprimirDuplicata",
    "MensagemPartilhaAutomatica", "MensagemFCP", "ImprimirUnidadeTributada",
    "DanfeSimplificado", "ModeloRTMCCe", "ImprimirObsCont", "ImprimirFrenteVerso",
    "ImprimirLocalRetiradaEntrega", "MensagemIcmsDesonerado", "EmailEmitente",
    "ImprimirVlrTotalDanfeSimplificado"};
// Usuario, Senha and TimeOut also exist in the NFE section with other meanings, so a key is
// identified only together with its section.
const std::vector<std::string> kChavesMAIL = {
    "Servidor", "EmailRemetente", "Assunto", "Mensagem", "Usuario", "Senha", "TimeOut",
    "EmailDestinatario", "CCo", "CC", "Autenticacao", "Porta", "ConteudoHtml",
    "UseSecureBlackBox", "QtdeTentativas", "UseTLS"};

// Copies the list into a vector, which compares by value and is printed element by element when an
// expectation fails.
std::vector<std::string> Linhas(const TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
}

// Checks the text on disk through a separate TMemIniFile instead of LoadConfig, so an error made
// the same way in writing and in reading cannot hide.
TEST_F(NFeConfig, FileHoldsTheSectionsAndKeysInWritingOrder) {
    TzebNFe nfe;
    nfe.SetUF("SP");
    nfe.SetAmbiente(akProducao);
    nfe.SetTipoCertificado(ckLocalMachine);
    // Needed for the key list to match: the path and password keys are written only when there is
    // a path. The password is left unset here, and its key is expected all the same.
    nfe.SetCaminhoCertificado(Base() + "cert.pfx");
    nfe.SaveConfig("");
    const std::string arquivo = Base() + "nfeConfig.ini";  // the default beside the executable

    TMemIniFile ini(arquivo);
    TStringList l;
    ini.ReadSections(l);
    EXPECT_EQ(Linhas(l), (std::vector<std::string>{"NFE", "DANFE", "MAIL"}));
    // The type of the first pair is given, and the other two braced pairs convert to it. The list
    // l is reused in each round, so ReadSection has to replace its contents for the comparison to
    // hold.
    for (const auto& [secao, chaves] :
         {std::pair{"NFE", kChavesNFE}, {"DANFE", kChavesDANFE}, {"MAIL", kChavesMAIL}}) {
        ini.ReadSection(secao, l);
        EXPECT_EQ(Linhas(l), chaves) << secao;
    }
    EXPECT_EQ(ini.ReadString("NFE", "Ambiente", ""), "1");  // the tpAmb code
    // Repositorio and TipoCertificado are two spellings of the one setting made above,
    // ckLocalMachine; no call sets Repositorio by itself.
    EXPECT_EQ(ini.ReadString("NFE", "Repositorio", ""), "LOCAL_MACHINE_STORE");
    EXPECT_EQ(ini.ReadString("NFE", "TipoCertificado", ""), "LOCALMACHINE");
    // From here to ImprimirVolume the values are defaults of a new component. They fix the written
    // form: enumerations by name and booleans as 0 or 1.
    EXPECT_EQ(ini.ReadString("NFE", "VersaoManual", ""), "6.0");
    EXPECT_EQ(ini.ReadString("NFE", "ModoOperacao", ""), "NORMAL");
    EXPECT_EQ(ini.ReadString("MAIL", "UseTLS", ""), "NoTLSSupport");
    EXPECT_EQ(ini.ReadString("DANFE", "ImprimirFrenteVerso", ""), "DESABILITADO");
    EXPECT_EQ(ini.ReadString("DANFE", "ImprimirVolume", ""), "0");
    EXPECT_EQ(ini.ReadString("NFE", "CaminhoCertificado", ""), Base() + "cert.pfx");

    // Without a certificate path neither path nor password is written.
    TzebNFe semCaminho;
    // A second component and a second file, because the first one already has a path and its file
    // already has both keys.
    semCaminho.SaveConfig("outro.ini");
    TMemIniFile outro(Base() + "outro.ini");
    EXPECT_FALSE(outro.ValueExists("NFE", "CaminhoCertificado"));
    EXPECT_FALSE(outro.ValueExists("NFE", "SenhaCertificado"));
}

// Saves five secrets to a new file and to one that already exists with wider permissions. In both
// cases the file must end with mode 0600 and hold each secret in its protected form.
TEST_F(NFeConfig, SecretsAreStoredOnlyProtectedInAnOwnerOnlyFile) {
    const std::vector<std::pair<std::string, std::string>> segredos = {
        {"NFE", "PinCode"}, {"NFE", "SenhaCertificado"}, {"NFE", "Senha"},
        {"NFE", "CSRT"},    {"MAIL", "Senha"}};
    TzebNFe nfe;
    nfe.SetTipoCertificado(ckSmartCard);
    // Each secret in this test begins with the same word, so one search of the file for that word
    // finds a leak of any of them.
    nfe.SetPinCode("segredo-pin");
    nfe.SetCaminhoCertificado(Base() + "cert.pfx");
    nfe.SetSenhaCertificado("segredo-cert");
    nfe.SetSenha("segredo-proxy");
    nfe.SetCSRT("segredo-csrt");
    nfe.EmailSettings().SetSenha("segredo-mail");

    // A file that others could read loses their access as soon as secrets go into it.
    SaveStringToFile(Base() + "aberto.ini", "[NFE]\r\nUF=SP\r\n", 0644);
    ::chmod((Base() + "aberto.ini").c_str(), 0644);
    // The first name has no file yet, the second is the file prepared above. That one gets its
    // mode from an explicit chmod because a umask can remove bits from the mode given when a file
    // is created.
    for (const std::string nome : {"novo.ini", "aberto.ini"}) {
        nfe.SetTipoCertificado(ckSmartCard);  // the first use of the server made it ckFile
        nfe.SaveConfig(nome);
        const std::string arquivo = Base() + nome;  // bare names live beside the executable
        EXPECT_EQ(Modo(arquivo), 0600u) << nome;
        const std::string conteudo = ReadFile(arquivo);
        EXPECT_EQ(conteudo.find("segredo"), std::string::npos) << conteudo;
        // The search above would also pass if a secret had simply been dropped. Requiring the
        // "enc1:" prefix shows that each key is present, since an absent one reads as the empty
        // default.
        TMemIniFile ini(arquivo);
        for (const auto& [secao, chave] : segredos)
            EXPECT_TRUE(StartsStr("enc1:", ini.ReadString(secao, chave, "")))
                << secao << "." << chave;
    }
}

// Secrets in clear text must still be accepted, and the load itself has to replace them in the
// file: the search for the clear values runs before any SaveConfig.
TEST_F(NFeConfig, PlainSecretsOfAnOldFileLoadAndAreRewrittenProtected) {
    const std::string arquivo = Base() + "antigo.ini";
    // TipoCertificado=MEMORY matters: with a file certificate, or with no kind given, the load
    // would erase the PIN instead of keeping and protecting it.
    SaveStringToFile(arquivo,
                     "[NFE]\r\nUF=SP\r\nTipoCertificado=MEMORY\r\nPinCode=1234\r\n"
                     "Senha=proxy-antiga\r\nCSRT=csrt-antigo\r\n[MAIL]\r\nSenha=mail-antiga\r\n",
                     0600);
    TzebNFe nfe;
    nfe.LoadConfig(arquivo);
    EXPECT_EQ(nfe.PinCode(), "1234");
    EXPECT_EQ(nfe.Senha(), "proxy-antiga");
    EXPECT_EQ(nfe.CSRT(), "csrt-antigo");
    EXPECT_EQ(nfe.EmailSettings().GetSenha(), "mail-antiga");
    for (const char* claro : {"1234", "proxy-antiga", "csrt-antigo", "mail-antiga"})
        EXPECT_EQ(ReadFile(arquivo).find(claro), std::string::npos) << claro;

    // After a load the empty name means the file just loaded, not nfeConfig.ini as it does for a
    // new component.
    nfe.SaveConfig("");  // the loaded file stays the one in use
    // Another component reads the rewritten file, which proves that the protected values can be
    // decrypted and are not merely unreadable.
    TzebNFe outro;
    outro.LoadConfig(arquivo);
    EXPECT_EQ(outro.PinCode(), "1234");
    EXPECT_EQ(outro.EmailSettings().GetSenha(), "mail-antiga");
    EXPECT_TRUE(StartsStr("enc1:", TMemIniFile(arquivo).ReadString("NFE", "PinCode", "")));
}

TEST_F(NFeConfig, WindowsFileWithFewKeysLoadsWithTheDefaults) {
    // CR LF and Windows-1252 ("ç" = E7, "ã" = E3); a PIN without a certificate kind.
    SaveStringToFile(Base() + "win.ini",
                     "[NFE]\r\nUF=rj\r\nPinCode=9999\r\n[MAIL]\r\nAssunto=Configura\xE7\xE3o\r\n"
                     "[DANFE]\r\nFraseHomologacao=SEM VALOR\r\n",
                     0600);
    TzebNFe nfe;
    // These three are moved away from their defaults first, so the checks below can tell a setting
    // that the load resets from one that it leaves alone.
    nfe.SetDiretorioLog(Base() + "meulog/");
    nfe.SetAmbiente(akProducao);
    nfe.SetMaxSizeLoteEnvio(7);
    nfe.LoadConfig("win.ini");
    EXPECT_EQ(nfe.UF(), "RJ");
    EXPECT_EQ(nfe.EmailSettings().GetAssunto(), "Configuração");
    EXPECT_EQ(nfe.DanfeSettings().FraseHomologacao(), "SEM VALOR");
    // An absent Ambiente goes back to homologation even though production was set before the load.
    // MaxSizeLoteEnvio behaves the same way, going from 7 to 500.
    EXPECT_EQ(nfe.Ambiente(), akHomologacao);
    // The value used for an absent key is not always that of a new component. A new one has
    // ConexaoSegura false, as the settings table requires, while a file without the key gives
    // true. UseTLS differs likewise: a new component saves NoTLSSupport, but the absent key reads
    // as utUseRequireTLS.
    EXPECT_TRUE(nfe.ConexaoSegura());
    EXPECT_EQ(nfe.MaxSizeLoteEnvio(), 500);
    // The exception among the absent keys checked here: the log folder keeps what was set before
    // the load.
    EXPECT_EQ(nfe.DiretorioLog(), Base() + "meulog/");
    EXPECT_EQ(nfe.EmailSettings().GetTimeOut(), 30000);
    EXPECT_EQ(nfe.EmailSettings().UseTLS(), utUseRequireTLS);
    EXPECT_EQ(nfe.DanfeSettings().InfCplMaxCol(), 68);
    EXPECT_EQ(nfe.ArquivoServidoresHom(), Base() + "nfeServidoresHom.ini");
    // An absent certificate kind reads as a file, and a PIN kept beside it is erased.
    EXPECT_EQ(nfe.TipoCertificado(), ckFile);
    EXPECT_EQ(nfe.PinCode(), "");
    EXPECT_TRUE(TMemIniFile(Base() + "win.ini").ValueExists("NFE", "PinCode"));
    // The default "x" separates an empty value from a missing key, which would return "x". The PIN
    // is erased by emptying its value, and the key stays in the file.
    EXPECT_EQ(TMemIniFile(Base() + "win.ini").ReadString("NFE", "PinCode", "x"), "");
}

// Each bad value must raise EzebNFeConfigException with a common prefix followed by the cause.
// Then both valid Ambiente codes are loaded, so that a check refusing everything would not pass.
TEST_F(NFeConfig, BadValuesRaiseTheConfigurationErrorWithTheCause) {
    // Mensagem is compared as a prefix, so a case may give only the common part when the rest of
    // the text does not matter.
    struct TCaso {
        const char* Linha;
        const char* Mensagem;
    };
    // 0 and 3 are the nearest values on either side of the accepted range 1 to 2.
    const TCaso casos[] = {
        {"UF=XX", "Erro ao carregar configurações: a sigla da UF XX, é inválida."},
        {"Ambiente=3",
         "Erro ao carregar configurações: O ambiente 3 não é válido: use 1 ou 2."},
        {"Ambiente=0",
         "Erro ao carregar configurações: O ambiente 0 não é válido: use 1 ou 2."},
        {"VersaoManual=9.9", "Erro ao carregar configurações: "},
        {"ModoOperacao=XPTO", "Erro ao carregar configurações: "},
    };
    for (const TCaso& c : casos) {
        SaveStringToFile(Base() + "ruim.ini", std::string("[NFE]\r\n") + c.Linha + "\r\n", 0600);
        TzebNFe nfe;
        try {
            nfe.LoadConfig("ruim.ini");
            // Reached only when the load raised nothing; the loop then goes on with the next case.
            ADD_FAILURE() << c.Linha;
        } catch (const EzebNFeConfigException& e) {
            EXPECT_TRUE(StartsStr(c.Mensagem, e.Message())) << c.Linha << ": " << e.Message();
            // Matters for the cases that give only the common prefix: the message has to go on
            // after it and name some cause.
            EXPECT_GT(e.Message().size(), std::string("Erro ao carregar configurações: ").size());
        }
    }
    // These files end without a line break, so the last line must be read even when it is
    // unterminated.
    for (const char* ambiente : {"1", "2"}) {
        SaveStringToFile(Base() + "amb.ini", std::string("[NFE]\r\nAmbiente=") + ambiente, 0600);
        TzebNFe nfe;
        nfe.LoadConfig("amb.ini");
        // The enumeration counts from 0 and the code in the file from 1: "1" loads as akProducao,
        // which is 0, and 0 + 1 gives 1 again.
        EXPECT_EQ(int(nfe.Ambiente()) + 1, std::stoi(ambiente));
    }
}

// The UF is set first so that a load which fails can be seen to leave it alone.
TEST_F(NFeConfig, MissingFileAndNilObjectRaiseAndChangeNothing) {
    TzebNFe nfe;
    nfe.SetUF("MG");
    try {
        nfe.LoadConfig("naoexiste.ini");
        ADD_FAILURE();
    } catch (const EzebConfigINIException& e) {
        // The message carries the full path although a bare name was passed, so the name is
        // resolved before the file is looked for.
        EXPECT_EQ(e.Message(), "Arquivo " + Base() + "naoexiste.ini não foi encontrado");
    }
    EXPECT_EQ(nfe.UF(), "MG");
    EXPECT_FALSE(FileExists(Base() + "naoexiste.ini"));

    // A null literal picks the overload that takes an INI object, because a conversion to a
    // pointer is preferred to building a std::string. The calls are wrapped in functions so that
    // each one runs inside the try below.
    const std::pair<std::function<void()>, const char*> nulos[] = {
        {[&] { nfe.LoadConfig(nullptr); },
         "O parâmetro não pode ser nil para realizar o LoadConfig"},
        {[&] { nfe.SaveConfig(nullptr); },
         "O parâmetro não pode ser nil para realizar o SaveConfig"},
    };
    for (const auto& [chamada, mensagem] : nulos) {
        try {
            chamada();
            ADD_FAILURE() << mensagem;
        } catch (const EzebConfigINIException& e) {
            EXPECT_EQ(e.Message(), mensagem);
        }
    }
}

// Covers how a name becomes a path: empty, folder, bare name, full path, backslashes and a folder
// that does not exist. Only "cfg" and "existe.ini" are created; "falta" has to stay absent.
TEST_F(NFeConfig, FileNamesResolveAgainstTheBaseDirectory) {
    const std::string b = Base();
    Pasta("cfg");
    SaveStringToFile(b + "existe.ini", "", 0600);
    // Two rules are easy to miss. A name without a final separator is taken as a file even when it
    // is a folder, so the default file goes beside it. When the folder is missing, the bare file
    // name is tried in the base directory: existe.ini is there and is used, while novo.ini is not
    // and gives way to nfeConfig.ini.
    const std::pair<std::string, std::string> casos[] = {
        {"", b + "nfeConfig.ini"},
        {b + "cfg", b + "nfeConfig.ini"},  // a folder without its final separator: its parent
        {b + "cfg/", b + "cfg/nfeConfig.ini"},
        {"existe.ini", b + "existe.ini"},
        {b + "existe.ini", b + "existe.ini"},
        {"novo.ini", b + "novo.ini"},
        {"cfg\\novo.ini", b + "cfg/novo.ini"},
        {b + "cfg/novo.ini", b + "cfg/novo.ini"},
        {b + "falta/existe.ini", b + "existe.ini"},  // missing folder: the file beside the exe
        {b + "falta/novo.ini", b + "nfeConfig.ini"},
    };
    TzebNFe nfe;
    for (const auto& [nome, esperado] : casos)
        EXPECT_EQ(nfe.GetINIFilePath(nome), esperado) << nome;
}

// A host may pass its own INI object. The component reads or writes it during the call only, and
// the object may be destroyed at once afterwards.
TEST_F(NFeConfig, HostObjectIsBorrowedNeverKeptNorFreed) {
    TzebNFe nfe;
    {
        // An empty file name makes an object that lives in memory only, so nothing in this test
        // should reach the disk.
        auto host = std::make_unique<TMemIniFile>("");
        host->SetText("[NFE]\r\nUF=MG\r\n");
        nfe.LoadConfig(host.get());
        EXPECT_EQ(nfe.UF(), "MG");
        host->SetText("[NFE]\r\nUF=XX\r\n");
        // The refused load must leave MG in the component. The save that follows shows it by
        // replacing the host's XX with MG.
        EXPECT_THROW(nfe.LoadConfig(host.get()), EzebNFeConfigException);
        nfe.SaveConfig(host.get());
        EXPECT_EQ(host->ReadString("NFE", "UF", ""), "MG");
        EXPECT_EQ(host->FileName(), "");
    }  // the host frees its object: the component must not use it any more
    // The host's object no longer exists here. A pointer kept from the calls above would now
    // dangle, so this must be answered from an object that the component owns.
    EXPECT_EQ(nfe.ConfigINI().FileName(), "");
    nfe.SetUF("PR");
    // Unlike on a new component, the empty name does not lead to nfeConfig.ini here, because the
    // configuration in use came from no file.
    nfe.SaveConfig("");  // into the component's own in-memory object only
    EXPECT_EQ(nfe.ConfigINI().ReadString("NFE", "UF", ""), "PR");
    EXPECT_FALSE(FileExists(Base() + "nfeConfig.ini"));
}

// ---- a load is all or nothing, and writes to the file only what it must -----------------------

// Whether any entry called one of the names exists at or below the folder.
bool ExisteAbaixo(const std::string& pasta, const std::vector<std::string>& nomes) {
    // The error_code forms are used so that a folder which cannot be opened does not throw. If the
    // start folder itself fails, the iterator is already at its end and the answer is false.
    std::error_code ec;
    // Written as an explicit loop because the ++ of a range-based for throws on error, whereas
    // increment(ec) reports through ec.
    for (auto it = std::filesystem::recursive_directory_iterator(
             pasta, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // The entire last part of the path is compared, so "servidor" does not match
        // "servidores.ini". The walk stops at the first hit.
        for (const std::string& n : nomes)
            if (it->path().filename() == n) return true;
    }
    return false;
}

// Text of the exception log in the folder, or empty when no log was written. The folder has to end
// in a separator.
std::string LogDeExcecoes(const std::string& pasta) {
    return FileExists(pasta + "nfe_exception.log") ? ReadFile(pasta + "nfe_exception.log") : "";
}

// A value that is refused late must not leave the earlier ones half applied. The component starts
// with every row of the table set, so any setting the load touched would show in the readings.
TEST_F(NFeConfig, ARefusedFileChangesNoSettingAndWritesNothing) {
    const std::vector<TAjuste> ajustes = Ajustes(Base());
    // The new folders and files that the refused file names; none may appear.
    const std::string novo = Base() + "novo/";
    // Valid keys stand ahead of the bad one, including folders that a loader working key by key
    // would already have made. The PIN beside a file certificate is there because a successful
    // load would erase it from the file.
    const std::string nfe = "[NFE]\r\nDiagnosticMode=1\r\nDiretorioLogErro=" + novo + "erros\r\n" +
                            "DiretorioLog=" + novo + "log\r\nTipoCertificado=FILE\r\nPinCode=4321\r\n" +
                            "CaminhoCertificado=" + novo + "c.pfx\r\nDiretorioTemporario=" + novo +
                            "tmp\r\nDiretorioXmlDestinatario=" + novo + "dest\r\nDiretorioDownloads=" +
                            novo + "down\r\n";
    const std::pair<const char*, std::string> casos[] = {
        {"a bad Ambiente as the last key", nfe + "Ambiente=7\r\n"},
        {"a bad UseTLS as the last key", nfe + "[MAIL]\r\nUseTLS=XPTO\r\n"},
        {"a bad UF after the folders", nfe + "UF=XX\r\n"},
    };
    for (const auto& [nome, texto] : casos) {
        SCOPED_TRACE(nome);
        TzebNFe n;
        for (const TAjuste& a : ajustes) a.Definir(n);
        // Taken after the setters and before the load; the same readings are repeated after the
        // exception.
        const std::vector<std::string> antes = Leituras(ajustes, n);
        SaveStringToFile(Base() + "ruim.ini", texto, 0600);
        EXPECT_THROW(n.LoadConfig("ruim.ini"), EzebNFeConfigException);
        EXPECT_EQ(Leituras(ajustes, n), antes);
        EXPECT_FALSE(DirectoryExists(novo));
        EXPECT_EQ(ReadFile(Base() + "ruim.ini"), texto);  // not even the PIN is erased
    }
}

TEST_F(NFeConfig, ALoadWritesTheFileOnlyToEraseAPinAndThenThatLineOnly) {
    // Used only to encrypt the PIN. As the stored value is already protected, a load has no reason
    // to rewrite it for that, and erasing it is the one possible cause of a write.
    TzebNFe cripto;
    const std::string pin = cripto.GetGovUtils().Encrypt("4321");
    // Windows-1252 "ç", a NUL in a comment and the keys in an order of their own.
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal. Without it the text would end at the NUL
    // inside the comment and the keys after it would be lost.
    const std::string corpo = "; comentário \xE7\x01\r\n;\x00 fim\r\n[NFE]\r\nUF = rj\r\n"s;
    // An empty Depois means that the file must stay byte for byte as it was.
    struct TCaso {
        const char* Nome;
        std::string Texto, Depois;
        unsigned Modo;
    };
    // In the last case there is no certificate kind, so it counts as a file and the PIN goes. Only
    // the text after the equals sign is removed: the indentation, the space before the sign, the
    // CR LF of that line and the plain LF of its neighbours all stay.
    const TCaso casos[] = {
        {"CR LF, no PIN", corpo + "TipoCertificado=FILE\r\n", "", 0600},
        {"LF, no PIN", "[NFE]\nUF=rj\n[MAIL]\nAssunto=Configura\xE7\xE3o\n", "", 0600},
        {"read-only, no PIN", "[NFE]\r\nUF=rj\r\n", "", 0400},
        {"a store PIN is kept", "[NFE]\r\nTipoCertificado=MEMORY\r\nPinCode=" + pin + "\r\nUF=rj\r\n",
         "", 0600},
        {"a file certificate's PIN is erased",
         "[NFE]\nUF=rj\n  PinCode = " + pin + "\r\n[MAIL]\r\nAssunto=Configura\xE7\xE3o\r\n",
         "[NFE]\nUF=rj\n  PinCode =\r\n[MAIL]\r\nAssunto=Configura\xE7\xE3o\r\n", 0640},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // The path is the same in every round. The mode is opened up before writing because the
        // read-only case leaves the file at 0400; in the first round there is no file and the
        // chmod has no effect.
        const std::string arquivo = Base() + "cfg.ini";
        ::chmod(arquivo.c_str(), 0600);
        SaveStringToFile(arquivo, c.Texto, 0600);
        ::chmod(arquivo.c_str(), c.Modo);
        TzebNFe n;
        n.LoadConfig(arquivo);
        EXPECT_EQ(n.UF(), "RJ");
        EXPECT_EQ(ReadFile(arquivo), c.Depois.empty() ? c.Texto : c.Depois);
        // The mode is kept even where the line was rewritten: 0640 stays 0640, unlike after
        // SaveConfig, which leaves 0600.
        EXPECT_EQ(Modo(arquivo), c.Modo);
    }
}

// A host's INI object whose writes fail.
class TIniQueRecusa : public TMemIniFile {
public:
    TIniQueRecusa() : TMemIniFile("") {}
    // Only this write is replaced; SetText and the reads still work, so a load gets its values and
    // fails only when it tries to change the object.
    void WriteString(const std::string&, const std::string&, const std::string&) override {
        throw EInOutError("gravação recusada");
    }
};

// A load that cannot write back must still succeed. The settings are applied, the file keeps its
// text, and the log names the keys concerned without showing their values.
TEST_F(NFeConfig, WritesThatFailDuringALoadLeaveTheFileAndCostOneLogLine) {
    TzebNFe cripto;
    const std::string pin = cripto.GetGovUtils().Encrypt("4321");
    // Two keys call for a write: the PIN, to be erased because the certificate is a file, and the
    // CSRT, to be protected because it is in clear text.
    const std::string texto = "[NFE]\r\nTipoCertificado=FILE\r\nPinCode=" + pin +
                              "\r\nCSRT=csrt-em-claro\r\nUF=rj\r\n";
    const bool root = ::geteuid() == 0;  // root writes whatever the modes say
    struct TCaso {
        const char* Nome;
        unsigned ModoArquivo, ModoPasta;  // 0: a host object
    };
    // The first case forbids writing to the file in a folder that allows it. The second allows
    // writing to the file but no new or renamed entry in its folder. Neither may change the text.
    const TCaso casos[] = {{"file of mode 0400", 0400, 0700}, {"folder of mode 0500", 0600, 0500},
                           {"host object that refuses writes", 0, 0}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // The permission cases mean nothing for root. The host object does not depend on
        // permissions and runs for every user.
        if (c.ModoArquivo && root) continue;
        // Each case gets a log folder of its own, so a line logged by one cannot satisfy the
        // checks of the next. The modes are printed in decimal: 0400 and 0700 give
        // "erros-256-448".
        const std::string erros = Pasta(std::string("erros-") + std::to_string(c.ModoArquivo) + "-" +
                                        std::to_string(c.ModoPasta));
        TzebNFe n;
        n.SetDiretorioLogErro(erros);
        const std::string pasta = Pasta("ro");
        const std::string arquivo = pasta + "cfg.ini";
        if (c.ModoArquivo) {
            ::chmod(pasta.c_str(), 0700);
            ::chmod(arquivo.c_str(), 0600);
            // Written while the folder and any file of an earlier round are open, and only then
            // are the modes of the case applied. The folder is opened again after the load for the
            // next round.
            SaveStringToFile(arquivo, texto, 0600);
            ::chmod(arquivo.c_str(), c.ModoArquivo);
            ::chmod(pasta.c_str(), c.ModoPasta);
            n.LoadConfig(arquivo);
            ::chmod(pasta.c_str(), 0700);
            EXPECT_EQ(ReadFile(arquivo), texto);
        } else {
            TIniQueRecusa host;
            host.SetText(texto);
            n.LoadConfig(&host);
        }
        EXPECT_EQ(n.UF(), "RJ");
        // The PIN is dropped from the component even though the file could not be changed and
        // still holds it.
        EXPECT_EQ(n.PinCode(), "");
        EXPECT_EQ(n.CSRT(), "csrt-em-claro");  // as read
        const std::string log = LogDeExcecoes(erros);
        EXPECT_NE(log.find("PinCode"), std::string::npos) << log;
        // The search respects case, so the key name cannot be matched by the lower-case value,
        // which must not be in the log at all.
        EXPECT_NE(log.find("CSRT"), std::string::npos) << log;
        EXPECT_EQ(log.find("csrt-em-claro"), std::string::npos) << log;
        EXPECT_EQ(log.find(pin), std::string::npos) << log;
        // Neither the encrypted form of the PIN nor its clear text may be logged.
        EXPECT_EQ(log.find("4321"), std::string::npos) << log;
    }
}

TEST_F(NFeConfig, AFileOfTheOriginalPlatformLoadsWithItsFoldersAtTheirDefaults) {
    // As the original platform writes it: Windows-1252, CR LF, its own write order and its
    // folders as drive and network paths.
    const std::string win =
        "[NFE]\r\nDiretorioLogErro=C:\\NFe\\LogErro\\\r\nRepositorio=CURRENT_USER_STORE\r\n"
        "DiagnosticMode=0\r\nIgnoreInvalidCertificates=1\r\nCNPJ=12345678000195\r\n"
        "ArquivoServidoresHom=nfeServidoresHom.ini\r\nArquivoServidoresProd=C:\\NFe\\nfeServidoresProd.ini\r\n"
        "Ambiente=1\r\nDiretorioLog=Log\\\r\nValidarEsquema=1\r\nDiretorioTemplates=\\Templates\r\n"
        "DiretorioEsquemas=c:/NFe/Esquemas/\r\nNomeCertificado=\r\nPinCode=\r\n"
        "DiretorioTemporario=C:\\Users\\caixa\\AppData\\Local\\Temp\\\r\nModoOperacao=NORMAL\r\n"
        "SalvarLogsEmDisco=1\r\nTipoCertificado=FILE\r\nConexaoSegura=0\r\nProxy=\r\nSenha=\r\n"
        "Usuario=\r\nTimeOut=20000\r\nCaracteresRemoverAcentos=\xE1\xE9\xED\xF3\xFA\xE7\xC7\r\n"
        "VersaoManual=5.0a\r\nUF=MG\r\nAnexarDanfePDF=0\r\nAtualizarArquivoServidores=0\r\n"
        "IdCSRT=\r\nCSRT=\r\nHttpLibs=\r\nMaxSizeLoteEnvio=400\r\n"
        "DiretorioXmlDestinatario=C:\\NFe\\XmlDestinatario\\\r\n"
        "DiretorioDownloads=\\\\servidor\\nfe\\Downloads\\\r\n"
        "[DANFE]\r\nFraseHomologacao=SEM VALOR FISCAL - HOMOLOGA\xC7\xC3O\r\nImprimirVolume=1\r\n"
        "LogotipoEmitente=C:\\NFe\\logo.bmp\r\n"
        "[MAIL]\r\nAssunto=Nota fiscal eletr\xF4nica\r\nUseTLS=UseImplicitTLS\r\n";
    SaveStringToFile(Base() + "original.ini", win, 0600);
    // The two folders exist before any component is made, so the checks below can expect paths
    // inside them.
    Pasta("Templates");  // as an installation has them
    Pasta("Esquemas");
    // Never loaded: it shows the default folders that unusable drive and network paths have to
    // fall back to.
    TzebNFe padrao;
    TzebNFe n;
    n.LoadConfig("original.ini");
    EXPECT_EQ(n.UF(), "MG");
    EXPECT_EQ(n.VersaoManual(), vm50a);
    EXPECT_EQ(n.Ambiente(), akProducao);
    EXPECT_TRUE(n.IgnoreInvalidCertificates());
    EXPECT_FALSE(n.ConexaoSegura());
    EXPECT_FALSE(n.AnexarDanfePDF());
    EXPECT_EQ(n.MaxSizeLoteEnvio(), 400);
    // Each Windows-1252 byte becomes one accented letter in UTF-8: E1 is á, E7 is ç and C7 is Ç.
    EXPECT_EQ(n.CaracteresRemoverAcentos(), "áéíóúçÇ");
    EXPECT_EQ(n.DanfeSettings().FraseHomologacao(), "SEM VALOR FISCAL - HOMOLOGAÇÃO");
    EXPECT_TRUE(n.DanfeSettings().ImprimirVolume());
    EXPECT_EQ(n.EmailSettings().GetAssunto(), "Nota fiscal eletrônica");
    EXPECT_EQ(n.EmailSettings().UseTLS(), utUseImplicitTLS);
    // "Log\" and "\Templates" are this platform's too; every drive or share folder is the default.
    EXPECT_EQ(n.DiretorioLog(), Base() + "Log/");
    // rfind with position 0 tests for a prefix: the path must begin with this folder and may go on
    // below it.
    EXPECT_EQ(n.DiretorioTemplates().rfind(Base() + "Templates/", 0), 0u) << n.DiretorioTemplates();
    EXPECT_EQ(n.DiretorioLogErro(), padrao.DiretorioLogErro());
    EXPECT_EQ(n.DiretorioXmlDestinatario(), padrao.DiretorioXmlDestinatario());
    EXPECT_EQ(n.DiretorioDownloads(), padrao.DiretorioDownloads());
    EXPECT_EQ(n.DiretorioTemporario(), padrao.DiretorioTemporario());
    EXPECT_EQ(n.DiretorioEsquemas().rfind(Base() + "Esquemas/", 0), 0u) << n.DiretorioEsquemas();
    // Files keep their text; their first use says they are not found, and makes nothing.
    EXPECT_EQ(n.DanfeSettings().LogotipoEmitente(), "C:\\NFe\\logo.bmp");
    // A second component does the server call, so that n keeps exactly what it loaded for the save
    // and comparison further down.
    TzebNFe uso;
    uso.LoadConfig("original.ini");
    // A valid certificate is given so that the missing server list, and not the certificate, is
    // what stops the call. The production list is the one named because the file has Ambiente=1.
    uso.SetCaminhoCertificado(TestPki().File("signer.p12"));
    uso.SetSenhaCertificado(TestPki().Password);
    const TRaised primeiroUso = RaisedBy([&] { uso.StatusDoServico(); });
    EXPECT_NE(primeiroUso.Message.find("nfeServidoresProd.ini"), std::string::npos) << primeiroUso.Message;
    // The names that would appear if a drive or network path had been taken for a relative one.
    // The working directory is searched as well, since that is where relative paths lead.
    const std::vector<std::string> estranhos = {"C:", "c:", "servidor"};
    EXPECT_FALSE(ExisteAbaixo(Base(), estranhos));
    EXPECT_FALSE(ExisteAbaixo(std::filesystem::current_path().string(), estranhos));
    EXPECT_EQ(ReadFile(Base() + "original.ini"), win);

    // Saved again it is UTF-8, and it loads back as it was.
    n.SaveConfig("");
    const std::string salvo = ReadFile(Base() + "original.ini");
    // EnsureUtf8 returns the text unchanged, which shows that the accented letters are no longer
    // single Windows-1252 bytes.
    EXPECT_EQ(EnsureUtf8(salvo), salvo);
    EXPECT_NE(salvo.find("HOMOLOGAÇÃO"), std::string::npos);
    const std::vector<TAjuste> ajustes = Ajustes(Base());
    TzebNFe de_novo;
    de_novo.LoadConfig("original.ini");
    // The table serves here only for its getters; none of its setters has run on either component.
    EXPECT_EQ(Leituras(ajustes, de_novo), Leituras(ajustes, n));
}

TEST_F(NFeConfig, ASecondLoadChecksTheCertificateOnceWithItsOwnSettings) {
    // A temporary folder stands in for the user's certificate store and holds one certificate. The
    // variable set below points to it and is removed once the store is no longer needed.
    TTempDir loja("nfestore");
    WriteFile(loja / "empresa.p12", ReadFile(TestPki().File("signer.p12")));
    setenv("ZEB_CERT_STORE_USER", loja.Path().c_str(), 1);
    TzebNFe n;
    std::vector<std::string> verificados;
    // Records the name passed to each check, so both the number of checks and the certificate
    // concerned can be verified.
    n.OnCheckCertificate = [&](std::string& nome) { verificados.push_back(nome); };
    const std::string senha = n.GetGovUtils().Encrypt(TestPki().Password);
    // In use with a file certificate that no check would pass.
    SaveStringToFile(Base() + "a.ini",
                     "[NFE]\r\nTipoCertificado=FILE\r\nCaminhoCertificado=" + TestPki().File("expired.p12") +
                         "\r\nSenhaCertificado=" + senha + "\r\n",
                     0600);
    n.LoadConfig("a.ini");
    // Puts the component in use with the first file's certificate before the second load replaces
    // it. No check may have been reported by then.
    n.GetGov();
    EXPECT_TRUE(verificados.empty());
    // The second file switches to the store certificate, with a PIN of its own.
    SaveStringToFile(Base() + "b.ini",
                     "[NFE]\r\nNomeCertificado=EMPRESA TESTE:12345678000195\r\nTipoCertificado=MEMORY\r\n"
                     "CaminhoCertificado=\r\nSenhaCertificado=" + senha + "\r\nPinCode=" +
                         n.GetGovUtils().Encrypt("1234") + "\r\n",
                     0600);
    // An empty message means that nothing was raised. A check made with the expired certificate of
    // the first file would show up here.
    EXPECT_EQ(RaisedBy([&] { n.LoadConfig("b.ini"); }).Message, "");
    // The exact comparison proves a single check, made with the name from the second file.
    EXPECT_EQ(verificados, std::vector<std::string>{"EMPRESA TESTE:12345678000195"});
    EXPECT_EQ(n.TipoCertificado(), ckMemory);
    EXPECT_EQ(n.PinCode(), "1234");
    unsetenv("ZEB_CERT_STORE_USER");

    // A protected value that cannot be read back names its key.
    SaveStringToFile(Base() + "c.ini", "[NFE]\r\nUF=RJ\r\nSenha=enc1:AAAAbroken\r\n", 0600);
    const TRaised r = RaisedBy([&] { n.LoadConfig("c.ini"); });
    EXPECT_EQ(r.ClassName, "EzebNFeConfigException");
    EXPECT_TRUE(StartsStr("Erro ao carregar configurações: Senha: ", r.Message)) << r.Message;
    // The refused file asked for RJ. Neither of the two earlier files names a UF, so SP is what
    // the component already had.
    EXPECT_EQ(n.UF(), "SP");
}

}  // namespace
}  // namespace zeb::test
