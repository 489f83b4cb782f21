// The CL-e component's shell: its defaults, its configuration file "cleConfig.ini" (every key
// round-tripped, secrets only protected, the owner-only file, the failures), the settings it
// pushes into its server object and its certificate operations on a folder store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLe.h"
#include "cle/zebCLeException.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeComponentTest.h"
#include "tests/support/zebCleFixture.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

namespace cle = zebCLeException;
// Must match the subject of expired.p12, which the certificate check test puts into the memory
// store before selecting it by this name.
const std::string kVencido = "EMPRESA VENCIDA:12345678000195";

// The using declarations make these two members of TzebCle public, so tests can ask for a resolved
// file name and for the server object directly.
class TCleTeste : public TzebCle {
public:
    using TzebCle::GetFilePath;
    using TzebCle::GetGov;
};

class CleConfig : public ::testing::Test {
protected:
    // Relative names resolve against the application directory, so pointing it at the temporary
    // folder keeps each test's files, logs and default configuration there.
    void SetUp() override { SetApplicationDir(fBase.Path()); }
    // Runs before the fixture's members are destroyed, so the application directory no longer
    // names the temporary folder when that goes away.
    void TearDown() override { SetApplicationDir(""); }
    static std::string Falha(const std::function<void()>& f) { return Mensagem(f); }
    // The "section/key" of every line of a configuration file, in order.
    static std::vector<std::string> Chaves(const std::string& arquivo) {
        // "[CLE]" sets the section to "CLE", and a following "UFOrigem=PR" adds "CLE/UFOrigem".
        // Keys end at the first '=', so a value may contain more of them. The section is needed
        // because Senha, Usuario and TimeOut occur in both CLE and MAIL.
        std::vector<std::string> out;
        std::string secao;
        TStringList linhas;
        linhas.SetText(ReadFile(arquivo));
        for (const std::string& l : linhas.Items()) {
            if (l.rfind("[", 0) == 0) secao = l.substr(1, l.find(']') - 1);
            else if (l.find('=') != std::string::npos) out.push_back(secao + "/" + l.substr(0, l.find('=')));
        }
        return out;
    }

    TTempDir fBase{"clecfg"};
    TCleUserStore fStore;
};

TEST_F(CleConfig, DefaultsAndDataReset) {
    TCleTeste c;
    EXPECT_EQ(c.UFOrigem(), "AM");
    EXPECT_EQ(c.UFDestino(), "");
    EXPECT_EQ(c.TipoCertificado(), ckFile);
    EXPECT_EQ(c.Ambiente(), akHomologacao);
    EXPECT_EQ(c.DiretorioTemplates(), ExpandPath("Templates\\Cle"));
    EXPECT_EQ(c.DiretorioEsquemas(), ExpandPath("Esquemas\\Cle"));
    EXPECT_EQ(c.DiretorioLog(), fBase / "Log/");
    EXPECT_FALSE(c.ValidarEsquemaAntesEnvio());
    EXPECT_TRUE(c.ConexaoSegura());
    EXPECT_EQ(c.TimeOut(), 0);
    EXPECT_EQ(c.ArquivoServidoresHom(), "");
    EXPECT_EQ(c.ImpressaoSettings().QtdeCopias(), 1);
    // Null on a new component, so code that wants the mail settings must not dereference the
    // pointer before they exist.
    EXPECT_EQ(c.EmailSettings(), nullptr);
    EXPECT_EQ(c.ConfigINI()->FileName(), fBase / "cleConfig.ini");
    EXPECT_EQ(SplitString(c.Versao(), ".").size(), 4u) << c.Versao();

    // An empty folder does not stay empty but falls back to the default one.
    c.SetDiretorioLog("");
    EXPECT_EQ(c.DiretorioLog(), fBase / "Log/");
    c.SaveConfig("");  // into the object in use: cleConfig.ini beside the executable
    // The file holds the short relative form although the getter gives the full path, so the
    // configuration still works when the program folder moves. The "?" tells a missing key from an
    // empty one.
    EXPECT_EQ(TMemIniFile(fBase / "cleConfig.ini").ReadString("CLE", "DiretorioLog", "?"), "Log\\");

    PreencherCle(c);
    // "PR" differs from the initial "AM", so the check below can tell a value that was kept from
    // one that was reset to its default.
    c.SetUFOrigem("PR");
    c.Modalidade().Outro().SetModalidade("F");
    c.LimparDados();
    EXPECT_EQ(c.UFOrigem(), "PR");
    EXPECT_EQ(c.UFDestino(), "");
    // The four fields are joined into one string, which is empty only if all of them were cleared.
    EXPECT_EQ(c.Transportador().CNPJ() + c.Transportador().Nome() + c.Modalidade().Rodoviario().PlacaVeiculo() +
                  c.Modalidade().Outro().Modalidade(),
              "");
}

TEST_F(CleConfig, EveryKeyRoundTripsWithProtectedSecrets) {
    const std::string arquivo = fBase / "cle.ini";
    {
        TCleTeste a;
        // The values in this block are chosen to differ from the defaults, for example ckMemory
        // against ckFile, so a key that is not written or not read shows up as a wrong value.
        a.SetTipoCertificado(ckMemory);
        a.SetUFOrigem("PR");
        a.SetCNPJ("12345678000195");
        a.SetArquivoServidoresHom("hom.ini");
        a.SetArquivoServidoresProd("prod.ini");
        a.SetAmbiente(akProducao);
        a.SetDiretorioLog("MeuLog\\");
        a.SetValidarEsquemaAntesEnvio(true);
        a.SetDiretorioTemplates("Modelos\\");
        a.SetDiretorioEsquemas("Xsd\\");
        a.NomeCertificado().SetText(kCleSigner);
        a.SetPinCode("pin-secreto-1");
        a.SetConexaoSegura(false);
        a.SetProxy("proxy:3128");
        a.SetSenha("senha-proxy-2");
        a.SetUsuario("usuario");
        a.SetTimeOut(9000);
        // EmailSettings() is null on a new component, and the next line dereferences it, so this
        // save has to come first. The second save then writes the mail values.
        a.SaveConfig(arquivo);
        zebCleType::TzebEmailSettings& m = *a.EmailSettings();
        m.SetServidorSmtp("smtp.exemplo");
        m.SetEmailRemetente("de@exemplo");
        m.setEmailDestinatario("para@exemplo");
        m.SetAssunto("Assunto é");
        m.SetMensagem("Mensagem");
        m.SetUsuario("smtpuser");
        m.SetSenha("senha-smtp-3");
        m.SetPorta(587);
        m.SetAutenticacao(true);
        m.SetTimeOut(12000);
        m.SetCCo("cco@exemplo");
        m.SetCC("cc@exemplo");
        a.SaveConfig(arquivo);
    }
    const std::string bytes = ReadFile(arquivo);
    // Searches the raw bytes rather than single keys, so a secret that leaked into any place in
    // the file is found. The three texts differ, so the failure message tells which one it was.
    for (const char* segredo : {"pin-secreto-1", "senha-proxy-2", "senha-smtp-3"})
        EXPECT_EQ(bytes.find(segredo), std::string::npos) << segredo;
    TMemIniFile ini(arquivo);
    // rfind with start 0 can match only at the beginning, so a result of 0 means that the stored
    // value carries the "enc1:" mark.
    for (const auto& [secao, chave] : {std::pair{"CLE", "PinCode"}, {"CLE", "Senha"}, {"MAIL", "Senha"}})
        EXPECT_EQ(ini.ReadString(secao, chave, "").rfind("enc1:", 0), 0u) << chave;
    // This key was never set directly: its value follows from the certificate kind ckMemory.
    EXPECT_EQ(ini.ReadString("CLE", "Repositorio", ""), "MEMORY_STORE");
    struct stat st;
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    // The mask drops the file type bits that stat returns along with the permissions, leaving read
    // and write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::vector<std::string> ordem = {
        "CLE/Repositorio", "CLE/TipoCertificado", "CLE/UFOrigem", "CLE/CNPJ", "CLE/ArquivoServidoresHom",
        "CLE/ArquivoServidoresProd", "CLE/Ambiente", "CLE/DiretorioLog", "CLE/ValidarEsquema",
        "CLE/DiretorioTemplates", "CLE/DiretorioEsquemas", "CLE/NomeCertificado", "CLE/PinCode",
        "CLE/ConexaoSegura", "CLE/Proxy", "CLE/Senha", "CLE/Usuario", "CLE/TimeOut", "MAIL/Servidor",
        "MAIL/EmailRemetente", "MAIL/Assunto", "MAIL/Mensagem", "MAIL/Usuario", "MAIL/Senha", "MAIL/TimeOut",
        "MAIL/EmailDestinatario", "MAIL/CCo", "MAIL/CC", "MAIL/Autenticacao", "MAIL/Porta"};
    // Compares the full list in order, so adding, dropping, renaming or moving a key in SaveConfig
    // needs the same change here.
    EXPECT_EQ(Chaves(arquivo), ordem);

    // A second component starts from the defaults, so what it reports below can have come only
    // from the file.
    TCleTeste b;
    b.LoadConfig(arquivo);
    EXPECT_EQ(b.TipoCertificado(), ckMemory);
    EXPECT_EQ(b.UFOrigem(), "PR");
    EXPECT_EQ(b.CNPJ(), "12345678000195");
    // Names were given relative to the application directory and come back as full paths after
    // loading.
    EXPECT_EQ(b.ArquivoServidoresHom(), ExpandPath("hom.ini"));
    EXPECT_EQ(b.ArquivoServidoresProd(), ExpandPath("prod.ini"));
    EXPECT_EQ(b.Ambiente(), akProducao);
    EXPECT_EQ(b.DiretorioLog(), ExpandPath("MeuLog\\"));
    EXPECT_TRUE(b.ValidarEsquemaAntesEnvio());
    EXPECT_EQ(b.DiretorioTemplates(), ExpandPath("Modelos\\"));
    EXPECT_EQ(b.DiretorioEsquemas(), ExpandPath("Xsd\\"));
    // The text of a string list ends each line with CR LF, so one name reads back with the line
    // break added.
    EXPECT_EQ(b.NomeCertificado().Text(), kCleSigner + "\r\n");
    EXPECT_EQ(b.PinCode(), "pin-secreto-1");
    EXPECT_FALSE(b.ConexaoSegura());
    EXPECT_EQ(b.Proxy(), "proxy:3128");
    EXPECT_EQ(b.Senha(), "senha-proxy-2");
    EXPECT_EQ(b.Usuario(), "usuario");
    EXPECT_EQ(b.TimeOut(), 9000);
    zebCleType::TzebEmailSettings& m = *b.EmailSettings();
    EXPECT_EQ(m.GetServidorSmtp(), "smtp.exemplo");
    EXPECT_EQ(m.GetEmailRemetente(), "de@exemplo");
    EXPECT_EQ(m.GetEmailDestinatario(), "para@exemplo");
    EXPECT_EQ(m.GetAssunto(), "Assunto é");
    EXPECT_EQ(m.GetMensagem(), "Mensagem");
    EXPECT_EQ(m.GetUsuario(), "smtpuser");
    EXPECT_EQ(m.GetSenha(), "senha-smtp-3");
    EXPECT_EQ(m.GetPorta(), 587);
    EXPECT_TRUE(m.GetAutenticacao());
    EXPECT_EQ(m.GetTimeOut(), 12000);
    EXPECT_EQ(m.GetCCo(), "cco@exemplo");
    EXPECT_EQ(m.GetCC(), "cc@exemplo");
}

TEST_F(CleConfig, OlderFilesAndDefaultsOfAbsentKeys) {
    // Secrets typed in the clear, folders of the original platform, no UFOrigem.
    WriteFile(fBase / "antigo.ini",
              "[CLE]\r\nTipoCertificado=memory\r\nPinCode=1234\r\nSenha=proxy\r\nDiretorioLog=C:\\CLe\\Log\\\r\n"
              "DiretorioTemplates=\\\\servidor\\cle\\\r\n[MAIL]\r\nSenha=smtp\r\n");
    TCleTeste c;
    c.LoadConfig("antigo.ini");
    // A stored secret without the "enc1:" mark is taken as plain text, so files with typed secrets
    // still load.
    EXPECT_EQ(c.PinCode(), "1234");
    EXPECT_EQ(c.Senha(), "proxy");
    EXPECT_EQ(c.EmailSettings()->GetSenha(), "smtp");
    EXPECT_EQ(c.EmailSettings()->GetTimeOut(), 30000);
    EXPECT_EQ(c.TipoCertificado(), ckMemory);
    // The default for an absent key is not the one of a new component: loading gives "SP", while
    // the constructor gives "AM". The server file below differs in the same way, with a default
    // name instead of an empty one.
    EXPECT_EQ(c.UFOrigem(), "SP");
    EXPECT_EQ(c.Ambiente(), akHomologacao);
    EXPECT_TRUE(c.ConexaoSegura());
    EXPECT_EQ(c.ArquivoServidoresHom(), ExpandPath("cleServidoresHom.ini"));
    // Drive and network folders mean nothing on this platform, so they are replaced by the default
    // folders under the application directory.
    EXPECT_EQ(c.DiretorioLog(), ExpandPath("\\Log"));
    EXPECT_EQ(c.DiretorioTemplates(), ExpandPath("\\Templates\\Cle"));
    EXPECT_FALSE(DirectoryExists(fBase / "C:"));
    // Loading made antigo.ini the configuration in use, so saving with an empty name writes back
    // to it and the typed PIN no longer appears in the clear.
    c.SaveConfig("");
    EXPECT_EQ(ReadFile(fBase / "antigo.ini").find("1234"), std::string::npos);
}

TEST_F(CleConfig, FailuresAndFileNames) {
    TCleTeste c;
    const std::string prefixo =
        "EzebCLeConfigException: Um problema foi encontrado durante o carregamento do arquivo de configuração: ";
    // The closing quote of the message is part of the name handed to the path operator, because /
    // binds more tightly than +.
    EXPECT_EQ(Falha([&] { c.LoadConfig("nao-existe.ini"); }),
              prefixo + "\"Arquivo ini de configuração não foi encontrado em " + fBase / "nao-existe.ini\"");
    TStringList linhas;
    linhas.SetText(ReadFile(cle::CleExceptionLogPath()));
    // Counted right after the first failure, so the two lines belong to that one alone, before the
    // failures below can add to the log.
    EXPECT_EQ(linhas.Count(), 2);
    EXPECT_EQ(Falha([&] { c.LoadConfig(static_cast<TCustomIniFile*>(nullptr)); }),
              prefixo + "\"O parâmetro não pode ser nil para realizar LoadConfig\"");
    // Unlike LoadConfig, a failing SaveConfig reports its message without the loading prefix and
    // the extra quotes.
    EXPECT_EQ(Falha([&] { c.SaveConfig(static_cast<TCustomIniFile*>(nullptr)); }),
              "EzebCLeConfigException: O parâmetro não pode ser nil para realizar SaveConfig");

    WriteFile(fBase / "amb.ini", "[CLE]\nAmbiente=3\n");
    EXPECT_EQ(Falha([&] { c.LoadConfig("amb.ini"); }), prefixo + "\"O ambiente 3 não é válido: use 1 ou 2.\"");
    WriteFile(fBase / "enc.ini", "[CLE]\nSenha=enc1:AAAAdanificado\n");
    const std::string danificado = Falha([&] { c.LoadConfig("enc.ini"); });
    // Only the start is compared, up to the name of the key, since the reason that follows may
    // vary. The next check makes sure that the message does not repeat the stored value.
    EXPECT_EQ(danificado.rfind(prefixo + "\"Senha: ", 0), 0u) << danificado;
    EXPECT_EQ(danificado.find("AAAAdanificado"), std::string::npos);

    // The file a name designates.
    ForceDirectories(fBase / "pasta");
    WriteFile(fBase / "existe.ini", "");
    WriteFile(fBase / "so-o-nome.ini", "");
    EXPECT_EQ(c.GetFilePath(""), fBase / "cleConfig.ini");
    EXPECT_EQ(c.GetFilePath("existe.ini"), fBase / "existe.ini");
    // The trailing slash marks a folder, so the default file name is added to it. In the next case
    // the same folder without the slash gives cleConfig.ini in the application directory instead.
    EXPECT_EQ(c.GetFilePath("pasta/"), fBase / "pasta/cleConfig.ini");
    EXPECT_EQ(c.GetFilePath(fBase / "pasta"), fBase / "cleConfig.ini");
    // The folder given does not exist, but a file of that name lies in the application directory
    // and is used. The last case shows that a name found nowhere also resolves there, ready to be
    // created.
    EXPECT_EQ(c.GetFilePath("/outro/lugar/so-o-nome.ini"), fBase / "so-o-nome.ini");
    EXPECT_EQ(c.GetFilePath("novo.ini"), fBase / "novo.ini");
}

TEST_F(CleConfig, HostObjectsAreBorrowed) {
    TCleTeste c;
    {
        // The host's object lives only inside this block, so the component has to copy the values
        // while loading and must not keep the pointer for later saves.
        auto host = std::make_unique<TMemIniFile>("");
        host->WriteString("CLE", "UFOrigem", "RS");
        host->WriteString("CLE", "CNPJ", "11222333000181");
        c.LoadConfig(host.get());
    }  // the host frees its object
    EXPECT_EQ(c.UFOrigem(), "RS");
    EXPECT_EQ(c.ConfigINI()->FileName(), "");
    c.SaveConfig("");  // into the empty in-memory object: nothing reaches the disk
    EXPECT_TRUE(ListDirectory(fBase.Path(), "*.ini").empty());
    TMemIniFile destino("");
    c.SaveConfig(&destino);
    EXPECT_EQ(destino.ReadString("CLE", "CNPJ", ""), "11222333000181");
    // Saving into a given object must not make it the one in use: `destino` is declared after `c`
    // and destroyed before it, so a kept pointer would dangle.
    EXPECT_NE(c.ConfigINI(), &destino);
}

TEST_F(CleConfig, PushOrderOnARecordingServer) {
    TServidorGravador gravador;
    TCleTeste c;
    c.SetTipoCertificado(ckSmartCard);
    c.SetProxy("p");
    c.SetSenha("s");
    c.SetUsuario("u");
    c.SetTimeOut(5);
    c.SetIgnoreInvalidCertificates(true);
    c.NomeCertificado().SetText("NOME");
    c.SetPinCode("9");
    // "Http.Proxy=p" follows "Signer.Pincode=9", so the proxy was not pushed by its own setter but
    // once SetPinCode had stored the PIN. That call pushes the complete settings and then the PIN
    // again, which is why both PIN entries occur twice. The order is part of the comparison.
    const TRegistro esperado = {"Http.SecuredConnection=1", "Http.CertificateType=4", "Signer.CertificateType=4",
                                "Signer.Pincode=9",          "Http.Pincode=9",         "Http.Proxy=p",
                                "Http.ProxyPassword=s",      "Http.Timeout=5",         "Http.ProxyUser=u",
                                "Http.IgnoreInvalidCertificates=1", "Http.CertificateName=NOME",
                                "Signer.CertificateName=NOME", "Signer.Pincode=9", "Http.Pincode=9"};
    EXPECT_EQ(gravador.Registro, esperado);
}

TEST_F(CleConfig, CertificateNameCheckAndTheLoadsCheck) {
    // The expired certificate goes into the memory store, while `c` still has its default kind
    // ckFile. The load below, which switches to ckMemory, would then find it if it checked the old
    // name.
    velkor::TCertificateSelection memoria;
    memoria.CertificateType = velkor::ctMemory;
    velkor::TCertificateStore(memoria).AddCertificate(TestPki().File("expired.p12"), TestPki().Password);
    TCleTeste c;
    c.NomeCertificado().SetText(kVencido);  // no server object yet: nothing is checked
    std::vector<std::string> checados;
    // Asking for the server object brings it into being, and from here on setting a certificate
    // name is checked: the same call that passed above now raises.
    c.GetGov().OnCheckCertificate = [&](TzebVelkor*, const std::string& n) { checados.push_back(n); };
    EXPECT_EQ(Falha([&] { c.NomeCertificado().SetText(kVencido); }).rfind("EzebCertStoreException: ", 0), 0u);
    // Drops whatever the failed attempt recorded, so the list below holds just the events of the
    // load.
    checados.clear();

    // A load switching kind, name and PIN checks once, with what it loaded.
    TCleTeste gravado;
    gravado.SetTipoCertificado(ckMemory);
    gravado.NomeCertificado().SetText(kCleSigner);
    gravado.SetPinCode("");
    gravado.SaveConfig(fBase / "troca.ini");
    // At this point `c` still names the expired certificate. Checking after each single setting
    // would look at that old name under the new kind; one check at the end sees the loaded name
    // alone.
    c.LoadConfig("troca.ini");
    EXPECT_EQ(checados, std::vector<std::string>{kCleSigner});
    EXPECT_EQ(c.TipoCertificado(), ckMemory);
}

TEST_F(CleConfig, CertificateOperationsOnTheUserStore) {
    TCleTeste c;
    c.SetTipoCertificado(ckMemory);
    TStringList nomes;
    c.ListarCertificados(&nomes);
    EXPECT_EQ(nomes.Items(), std::vector<std::string>{kCleSigner});
    EXPECT_EQ(Falha([&] { c.ListarCertificados(nullptr); }),
              "EzebCheckParams: A lista do certificado não foi instanciada. ");
    c.NomeCertificado().SetText(kCleSigner);
    // The expected date is read by openssl from the PEM file, independently of the store code, and
    // the small tolerance allows for rounding in the floating-point dates.
    EXPECT_NEAR(c.GetVencimentoCertificado().Value(), OpensslDate(TestPki().File("signer.pem"), "-enddate").Value(),
                1e-6);
    EXPECT_TRUE(c.RemoverCertificado(kCleSigner));
    // The list still holds the name from the first call, so a count of zero also shows that
    // listing replaces the old content instead of adding to it.
    c.ListarCertificados(&nomes);
    EXPECT_EQ(nomes.Count(), 0);
    // The removed certificate's name is still selected, so asking for its expiry date must raise
    // an error rather than give back an empty or earlier date.
    EXPECT_EQ(Falha([&] { c.GetVencimentoCertificado(); }).rfind("EzebCertStoreException: ", 0), 0u);
}

}  // namespace
}  // namespace zeb::test
