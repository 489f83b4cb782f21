// The main component: defaults, owned objects, the settings push into the server and the
// web-service object per manual version.
#include <algorithm>
#include <typeinfo>

#include "core/zebNFE30Intf.h"
#include "core/zebNFE40Intf.h"
#include "core/zebNFE50aIntf.h"
#include "core/zebNFE60Intf.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeComponentTest.h"

namespace zeb::test {
namespace {

// Exercises TzebNFe from construction to destruction, mostly against the recording server of
// TServidorGravador. Setters store values in the component; GetGov creates the server object on
// first use and pushes the settings into the fakes, which append a text line for each to Registro.
// Tests clear Registro to isolate one push, then compare its lines. The recorder has to be
// declared before the component, so that the fake classes are registered before GetGov needs them
// and Registro outlives the component that writes to it.
TEST_F(NFeComponentTest, DefaultsOfEveryPublishedPropertyAfterConstruction) {
    TzebNFe nfe;
    const std::string base = Base();
    // Values are compared as text so that strings, numbers, flags and enums fit one table, and a
    // mismatch is reported under the property's name.
    struct TCaso {
        const char* Propriedade;
        std::string Valor;
        std::string Esperado;
    };
    // Flags read as 1 or 0 and enums as their number. Versao and CaracteresRemoverAcentos are
    // checked by validity and length instead of content, and the two auditor rows show 1 when the
    // pointer is null.
    const TCaso casos[] = {
        {"VersaoManual", Texto(int(nfe.VersaoManual())), Texto(int(vm60))},
        {"AnexarDanfePDF", Texto(nfe.AnexarDanfePDF()), "1"},
        {"UF", nfe.UF(), ""},
        {"Versao", Texto(ValidarVersao(nfe.Versao())), "1"},
        {"CaracteresRemoverAcentos", Texto(Length(nfe.CaracteresRemoverAcentos())), "50"},
        {"TipoCertificado", Texto(int(nfe.TipoCertificado())), Texto(int(ckMemory))},
        {"DiretorioTemplates", nfe.DiretorioTemplates(), base + "Templates/vm60/"},
        {"IgnoreInvalidCertificates", Texto(nfe.IgnoreInvalidCertificates()), "0"},
        {"CNPJ", nfe.CNPJ(), ""},
        {"ArquivoServidoresHom", nfe.ArquivoServidoresHom(), ""},
        {"ArquivoServidoresProd", nfe.ArquivoServidoresProd(), ""},
        {"DiretorioLog", nfe.DiretorioLog(), base + "Log/"},
        {"Ambiente", Texto(int(nfe.Ambiente())), Texto(int(akHomologacao))},
        {"ValidarEsquemaAntesEnvio", Texto(nfe.ValidarEsquemaAntesEnvio()), "0"},
        {"DiretorioEsquemas", nfe.DiretorioEsquemas(), base + "Esquemas/vm60/"},
        {"ConexaoSegura", Texto(nfe.ConexaoSegura()), "0"},
        {"NomeCertificado", nfe.NomeCertificado().Text(), ""},
        {"TimeOut", Texto(nfe.TimeOut()), "0"},
        {"ErrosValidador", Texto(nfe.ErrosValidador().Count()), "0"},
        {"SectionINI", nfe.SectionINI(), ""},
        {"Proxy", nfe.Proxy(), ""},
        {"Usuario", nfe.Usuario(), ""},
        {"Senha", nfe.Senha(), ""},
        {"PinCode", nfe.PinCode(), ""},
        {"CaminhoCertificado", nfe.CaminhoCertificado(), ""},
        {"SenhaCertificado", nfe.SenhaCertificado(), ""},
        {"DiretorioLogErro", nfe.DiretorioLogErro(), base + "LogErro/"},
        {"ModoOperacao", Texto(int(nfe.ModoOperacao())), Texto(int(moNormal))},
        {"EntregaXML", Texto(int(nfe.EntregaXML())), Texto(int(exEmail))},
        {"ComponenteAuditor", Texto(nfe.ComponenteAuditor() == nullptr), "1"},
        {"AuditorSettings", Texto(nfe.AuditorSettings() == nullptr), "1"},
        {"AtualizarArquivoServidores", Texto(nfe.AtualizarArquivoServidores()), "1"},
        {"DiagnosticMode", Texto(nfe.DiagnosticMode()), "1"},
        {"IdCSRT", nfe.IdCSRT(), ""},
        {"CSRT", nfe.CSRT(), ""},
        {"HttpLibs", nfe.HttpLibs(), ""},
        {"DiretorioXmlDestinatario", nfe.DiretorioXmlDestinatario(), base + "XmlDestinatario/"},
        {"DiretorioDownloads", nfe.DiretorioDownloads(), base + "Downloads/"},
        {"MaxSizeLoteEnvio", Texto(nfe.MaxSizeLoteEnvio()), "500"},
        {"DanfeSimplificado", Texto(nfe.DanfeSimplificado()), "0"},
        {"SalvarLogsEmDisco", Texto(nfe.SalvarLogsEmDisco()), "1"},
        {"EnderecoServidoresDownload", nfe.EnderecoServidoresDownload(), ""},
        {"DanfeSettings.QtdeCopias", Texto(nfe.DanfeSettings().QtdeCopias()), "1"},
        {"EmailSettings.Porta", Texto(nfe.EmailSettings().GetPorta()), "0"},
    };
    for (const TCaso& c : casos) EXPECT_EQ(c.Valor, c.Esperado) << c.Propriedade;
    // Nothing of the server exists yet, nor a print object or an events component.
    EXPECT_EQ(nfe.GovObject(), nullptr);
    // The plain object accessors must not create anything, unlike GetGov; otherwise these checks
    // would bring about what they deny.
    EXPECT_EQ(nfe.UtilsObject(), nullptr);
    EXPECT_EQ(nfe.NFeIntfObject(), nullptr);
    EXPECT_EQ(nfe.DanfeObject(), nullptr);
    EXPECT_EQ(nfe.EventosObject(), nullptr);
    EXPECT_EQ(nfe.LocalList().Count(), 28);
    // Index 27 is the last of the 28 entries, so this also pins the end of the list.
    EXPECT_EQ(nfe.LocalList()[27], "AN=91");
}

TEST_F(NFeComponentTest, ConstructorAndDestructorKeepTheApartmentBalanced) {
    // The count at entry is the reference, not zero, as the thread may already hold
    // initializations from elsewhere.
    const int antes = CoInitializeCount();
    {
        TzebNFe nfe;
        EXPECT_GT(CoInitializeCount(), antes);
        // Destroyed before nfe, being declared later, so its release must not take away the
        // initialization nfe still relies on.
        TzebNFe outro;  // a second component in the same thread
        // These calls make the component build its server, e-mail, INI and snapshot objects, so
        // the destructor has something to release before the count is compared.
        nfe.GetGov();
        nfe.EmailSettings();
        nfe.ConfigINI();
        nfe.NFeData();
        EXPECT_NE(nfe.NFeIntfObject(), nullptr);
    }
    EXPECT_EQ(CoInitializeCount(), antes);
}

// Every setting given a value, so that each push step has something to push.
void Configurar(TzebNFe& nfe) {
    // No server object exists yet when the tests call this, so the name is just stored; after
    // GetGov the same call would reach the server at once.
    nfe.NomeCertificado().SetText("Empresa Teste");
    nfe.SetPinCode("1234");
    nfe.SetProxy("proxy:3128");
    nfe.SetTipoCertificado(ckSmartCard);
    nfe.SetIgnoreInvalidCertificates(true);
    nfe.SetConexaoSegura(true);
    nfe.SetTimeOut(9000);
    // The proxy, certificate and mail passwords all differ, as do the two timeouts, so a value
    // pushed to the wrong setting shows up in the record.
    nfe.SetSenha("proxy-senha");
    nfe.SetUsuario("proxy-usuario");
    nfe.SetCaminhoCertificado("/certs/a.p12");
    nfe.SetSenhaCertificado("cert-senha");
    nfe.SetHttpLibs("curl");
    TzebEmailSettings& e = nfe.EmailSettings();
    e.SetEmailRemetente("de@x");
    e.SetServidorSmtp("smtp.x");
    e.SetUsuario("login");
    e.SetSenha("mail-senha");
    e.SetAssunto("assunto");
    e.SetMensagem("mensagem");
    e.SetPorta(587);
    e.SetAutenticacao(true);
    e.SetCCo("cco@x");
    e.SetCC("cc@x");
    e.SetTimeOut(30000);
    e.SetConteudoHtml(true);
    e.SetUseSecureBlackBox(true);
    e.SetQtdeTentativas(3);
    e.SetUseTLS(utUseRequireTLS);
    e.SetEmailDestinatario("para@x");  // not pushed: the e-mail operations pass it
}

TEST_F(NFeComponentTest, EveryUseOfTheServerPushesTheSettingsInOrder) {
    TServidorGravador servidor(Base() + "tmp/");
    TzebNFe nfe;
    Configurar(nfe);
    nfe.GetGov();
    // front() on an empty vector is undefined, so the test has to stop here if nothing was
    // recorded.
    ASSERT_FALSE(servidor.Registro.empty());
    // Belongs to the first use alone: the second push, compared in full below, does not contain
    // it.
    EXPECT_EQ(servidor.Registro.front(), "Signer.AllowedTransformations=3");
    // The first GetGov replaces the ckSmartCard given by Configurar with ckFile in the component
    // itself.
    EXPECT_EQ(nfe.TipoCertificado(), ckFile);  // from the first use on

    nfe.SetTipoCertificado(ckSmartCard);  // set again: reaches the server at the next use
    // Drops the lines of the first push, so the comparison covers the second one alone.
    servidor.Registro.clear();
    nfe.GetGov();
    // The file sits directly in Templates, not in the folder of the manual version such as
    // Templates/vm60.
    const std::string permitidos = Base() + "Templates/elementospermitidos.bin";
    // Enums are recorded by number: ckSmartCard appears as 4 and utUseRequireTLS as 2. Pin code,
    // certificate type, path, name and password each go to both the Http and the Signer settings,
    // so they take two lines.
    const TRegistro esperado = {
        "Email.SenderEmail=de@x", "Email.Server=smtp.x", "Email.Login=login",
        "Email.Password=mail-senha", "Email.Subject=assunto", "Email.Message=mensagem",
        "Email.Port=587", "Email.Authentication=1", "Email.BCC=cco@x", "Email.CC=cc@x",
        "Email.Timeout=30000", "Email.isContentHTML=1", "Email.UseSecureBlackBox=1",
        "Email.QtdeTentativasEmail=3", "Email.UseTLS=2",
        "Http.Pincode=1234", "Signer.Pincode=1234", "Http.Proxy=proxy:3128",
        "Signer.CertificateType=4", "Http.CertificateType=4",
        "Signer.AllowedElementsFile=" + permitidos, "Http.IgnoreInvalidCertificates=1",
        "Http.SecuredConnection=1", "Http.Timeout=9000", "Http.ProxyPassword=proxy-senha",
        "Http.ProxyUser=proxy-usuario", "Utils.SaveLogToFile=1",
        "Http.CertificatePath=/certs/a.p12", "Signer.CertificatePath=/certs/a.p12",
        "Http.CertificateName=Empresa Teste", "Signer.CertificateName=Empresa Teste",
        "Http.CertificatePassword=cert-senha", "Signer.CertificatePassword=cert-senha",
        "DiagnosticMode=0", "Configure HttpLibs=curl"};
    // Comparing whole vectors catches a missing, extra or misplaced line, so a new setting in the
    // push needs its line at the right place above.
    EXPECT_EQ(servidor.Registro, esperado);
}

TEST_F(NFeComponentTest, ClearedCertificateValuesReachTheServerAndBlankHttpLibsGetTheDefault) {
    TServidorGravador servidor(Base() + "tmp/");
    TzebNFe nfe;
    nfe.SetHttpLibs("   ");
    nfe.SetCaminhoCertificado("a.pfx");
    nfe.SetSenhaCertificado("segredo");
    nfe.GetGov();
    // HttpLibs is the last step of the push, hence back(). The default is also written back to the
    // property, as the next check shows.
    EXPECT_EQ(servidor.Registro.back(), "Configure HttpLibs=wininet,sbb");
    EXPECT_EQ(nfe.HttpLibs(), "wininet,sbb");
    // A cleared path and password replace the earlier ones in both settings objects.
    nfe.SetCaminhoCertificado("");
    nfe.SetSenhaCertificado("");
    // Without this, the certificate name lines could be satisfied by the first push, since the
    // name is never set in this test.
    servidor.Registro.clear();
    nfe.GetGov();
    // The match is on the whole line, so "Http.CertificatePath=a.pfx" would not pass for
    // "Http.CertificatePath=". Skipping blank values in the push would leave the old path and
    // password in the server.
    for (const char* esperada : {"Http.CertificatePath=", "Signer.CertificatePath=",
                                 "Http.CertificatePassword=", "Signer.CertificatePassword=",
                                 "Http.CertificateName=", "Signer.CertificateName="})
        EXPECT_NE(std::find(servidor.Registro.begin(), servidor.Registro.end(), esperada),
                  servidor.Registro.end())
            << esperada;
}

TEST_F(NFeComponentTest, CertificateNameReachesTheServerAtOnceAndIsChecked) {
    TServidorGravador servidor(Base() + "tmp/");
    TzebNFe nfe;
    // The server object has to exist first; from then on a change of name is sent without another
    // GetGov.
    nfe.GetGov();
    servidor.Registro.clear();
    nfe.NomeCertificado().SetText("Outro Nome");
    // Guards the two indexes below. The size is a minimum, so other lines may stand between the
    // names and the final check.
    ASSERT_GE(servidor.Registro.size(), 3u);
    // Signer comes before Http here, the reverse of the order in the full push.
    EXPECT_EQ(servidor.Registro[0], "Signer.CertificateName=Outro Nome");
    EXPECT_EQ(servidor.Registro[1], "Http.CertificateName=Outro Nome");
    EXPECT_EQ(servidor.Registro.back(), "CheckCertificate");
}

TEST_F(NFeComponentTest, ManualVersionChoosesTheWebServiceClass) {
    TServidorGravador servidor(Base() + "tmp/");
    TzebNFe nfe;
    nfe.SetVersaoManual(vm40);  // before the server object exists: nothing is created
    EXPECT_EQ(nfe.NFeIntfObject(), nullptr);
    nfe.SetVersaoManual(vm60);
    nfe.GetGov();
    // typeid on a dereferenced null pointer throws std::bad_typeid, so the test stops here if no
    // object was made.
    ASSERT_NE(nfe.NFeIntfObject(), nullptr);
    EXPECT_EQ(typeid(*nfe.NFeIntfObject()), typeid(TzebNFE60Intf));

    // Once the server is in use, the setter itself swaps the object; no GetGov is needed in
    // between.
    nfe.SetVersaoManual(vm50a);
    EXPECT_EQ(typeid(*nfe.NFeIntfObject()), typeid(TzebNFE50aIntf));
    nfe.SetVersaoManual(vm40);
    EXPECT_EQ(typeid(*nfe.NFeIntfObject()), typeid(TzebNFE40Intf));

    nfe.SetVersaoManual(vm202a);
    // vm202a and vm30 share one class, so this pointer must stay valid across the change of
    // version and the GetGov that follows.
    TzebNFEInterface* antes = nfe.NFeIntfObject();
    EXPECT_EQ(typeid(*antes), typeid(TzebNFE30Intf));
    nfe.SetVersaoManual(vm30);
    EXPECT_EQ(nfe.NFeIntfObject(), antes);  // the same class: the same object
    nfe.GetGov();
    EXPECT_EQ(nfe.NFeIntfObject(), antes);
    // The snapshot follows the version at once.
    EXPECT_EQ(nfe.NFeData().VersaoManual, vm30);
    // No directory was set in this test: the default template path is derived from the version and
    // changes with it.
    EXPECT_EQ(nfe.NFeData().DiretorioTemplates, Base() + "Templates/vm30/");
}

TEST_F(NFeComponentTest, OnCheckCertificateGetsACopyOfTheName) {
    TServidorGravador servidor(Base() + "tmp/");
    TzebNFe nfe;
    std::string visto;
    // The handler receives a modifiable reference and overwrites it, which is how the test finds
    // out whether the component's own name is exposed.
    nfe.OnCheckCertificate = [&](std::string& nome) {
        visto = nome;
        nome = "trocado";
    };
    nfe.GetGov();
    // The cast reaches the fake behind the component, so the test can raise the event as the
    // server would.
    auto objeto = std::dynamic_pointer_cast<TRecVelkor>(nfe.GovObject()->DefaultInterface());
    ASSERT_TRUE(objeto);
    objeto->Fire(DISPID_zebVelkor_OnCheckCertificate, {"Certificado A"});
    EXPECT_EQ(visto, "Certificado A");
    // Pushes the settings again, so a name altered by the handler would now appear in the record.
    // Registro was not cleared, so the loop covers both pushes.
    nfe.GetGov();
    for (const std::string& linha : servidor.Registro)
        EXPECT_EQ(linha.find("trocado"), std::string::npos) << linha;
}

TEST_F(NFeComponentTest, HostObjectsAreBorrowedAndOwnedOnesFreed) {
    // Declared outside the block so that both outlive the component, which holds plain pointers to
    // them.
    TMemIniFile hostIni("");
    TAuditorSettings auditor;
    {
        TzebNFe nfe;
        nfe.SetConfigINI(&hostIni);
        nfe.SetAuditorSettings(&auditor);
        // Comparing addresses proves that the host's own INI object is in use, not a copy.
        EXPECT_EQ(&nfe.ConfigINI(), &hostIni);
        // The unique_ptr hands this object over, so here the component does the freeing, unlike
        // with the two raw pointers above.
        nfe.SetDanfeSettings(std::make_unique<TDanfeSettings>());
    }
    // The component is gone; the host's objects are alive (AddressSanitizer would tell).
    hostIni.WriteString("NFE", "UF", "SP");
    EXPECT_EQ(hostIni.ReadString("NFE", "UF", ""), "SP");
    auditor.SetHeightHtml("10");
}

}  // namespace
}  // namespace zeb::test
