/*
 * Holds the component's life cycle, the creation of its helper objects, the settings push and the
 * certificate operations. GetGov is the centre: it creates the server object once, then on each
 * call copies the e-mail settings and runs ConfigurarPropriedades, which also readies the utility
 * object and the web-service object for the current manual version. The certificate operations go
 * through GetGov, so they work on freshly pushed settings. Print, events and converter objects
 * come from factories that other units register, and are created on first request.
 */
#include "core/zebNFe.h"

#include <typeinfo>

#include "core/zebNFE30Intf.h"
#include "core/zebNFE40Intf.h"
#include "core/zebNFE50Intf.h"
#include "core/zebNFE50aIntf.h"
#include "core/zebNFE60Intf.h"
#include "core/zebNFEInterface.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// The registry is a local static, built on the first call, so a unit may register from its own
// static initialiser whatever order the units are initialised in.
TzebNFeAnexos& NFeAnexos() {
    static TzebNFeAnexos anexos;
    return anexos;
}

// ---- lifecycle ------------------------------------------------------------------------------

TzebCustomNFe::TzebCustomNFe(void* /*aOwner*/) {
    CoInitialize();
    TelemetriaEntrar();
    FServersIni = std::make_unique<TIniFile>("");
    FNomeCertificado = std::make_unique<TzebCertStringNFe>();
    fVersaoManual = vm60;
    FDanfeSettings = std::make_unique<TDanfeSettings>();
    fNFeData = std::make_unique<TNFeData>();
    FCaracteresRemoverAcentos = kCaracteresRemoverAcentos;
    FAmbiente = akHomologacao;
    FLocalList.Assign(ListaCodigosUF());
    FModoOperacao = moNormal;
    FSalvarLogsEmDisco = true;
}

TzebCustomNFe::~TzebCustomNFe() {
    // The designed order: print object first, the server's objects after the events
    // component that borrows them, the web-service object last.
    FDanfeNFe.reset();
    FErrosValidador.Clear();
    FConfigINI.reset();
    FConfigINIHost = nullptr;
    FEmailSettings.reset();
    FServersIni.reset();
    // The snapshot points at the INI object just freed, so the pointer is cleared before the
    // remaining objects are torn down.
    fNFeData->ServersIni = nullptr;
    FPrintSettings.Clear();
    FLocalList.Clear();
    FDanfeSettings.reset();
    FNFeEventos.reset();
    fNFe.reset();  // borrows the server's objects: goes before them
    FUtils.reset();
    FGov.reset();
    TelemetriaSair();
    FNomeCertificado.reset();
    // The web-service object borrows the snapshot as well, so the snapshot may go only after fNFe.
    fNFeData.reset();
    // Pairs with CoInitialize in the constructor and stays last, when the server's objects have
    // been released.
    CoUninitialize();
}

TzebNFe::TzebNFe(void* aOwner) : TzebCustomNFe(aOwner) {
    fMaxSizeLoteEnvio = 500;
    fAnexarDanfe = true;
    FXmlUtil = std::make_unique<TzebNFeXmlUtils>();
    FAtualizarArquivoServidores = true;
    FDiagnosticMode = true;
}

// This body runs before the base destructor, so the converter, created from this component, goes
// while the base's objects still exist.
TzebNFe::~TzebNFe() {
    FXmlUtil.reset();
    FConversor.reset();
}

// ---- the server's objects -------------------------------------------------------------------

TzebVelkor& TzebCustomNFe::GetGov() {
    // The object is built in a local and stored only once its event and signer setting are in
    // place. If one of those steps raises, FGov stays empty and the next call starts again.
    if (!FGov) {
        auto gov = std::make_unique<TzebVelkor>();
        gov->OnCheckCertificate = [this](TzebVelkor*, const std::string& aName) {
            DoOnCheckCertificate(aName);
        };
        gov->SignerSettings()->SetAllowedTransformations(3);
        FGov = std::move(gov);
        FTipoCertificado = ckFile;
        // Bound only now because SetNomeCert needs FGov. A name given earlier is not lost:
        // ConfigurarPropriedades below pushes it.
        FNomeCertificado->OnSetText = [this](const std::string& aText) { SetNomeCert(aText); };
    }
    // Both pushes run on each call, not just after creation, so a property changed between two
    // operations reaches the server. They use FGov directly; calling GetGov from them would
    // recurse without end.
    ConfigurarEmailSettings();
    ConfigurarPropriedades();
    return *FGov;
}

TzebGovUtils& TzebCustomNFe::GetGovUtils() {
    if (!FUtils) {
        auto utils = std::make_unique<TzebGovUtils>();
        utils->OnLog = [this](TzebGovUtils*, const std::string& aNome, const std::string& aID,
                              const std::string& aFileName) { DoOnLog(aNome, aID, aFileName); };
        utils->OnLogContent = [this](TzebGovUtils*, const std::string& aNome,
                                     const std::string& aID, const std::string& aFileName,
                                     const std::string& aContent) {
            DoOnLogContent(aNome, aID, aFileName, aContent);
        };
        FUtils = std::move(utils);
    }
    // Outside the creation block, so that a change of SalvarLogsEmDisco also reaches an object
    // that already exists.
    FUtils->SetSaveLogToFile(FSalvarLogsEmDisco);
    return *FUtils;
}

void CopiarEmailSettings(TzebEmailSettings& aDe, IEmailSettings& aPara) {
    aPara.SetSenderEmail(aDe.GetEmailRemetente());
    aPara.SetServer(aDe.GetServidorSmtp());
    aPara.SetLogin(aDe.GetUsuario());
    aPara.SetPassword(aDe.GetSenha());
    aPara.SetSubject(aDe.GetAssunto());
    aPara.SetMessage(aDe.GetMensagem());
    aPara.SetPort(aDe.GetPorta());
    aPara.SetAuthentication(aDe.GetAutenticacao());
    aPara.SetBCC(aDe.GetCCo());
    aPara.SetCC(aDe.GetCC());
    aPara.SetTimeout(aDe.GetTimeOut());
    aPara.SetisContentHTML(aDe.ConteudoHtml());
    aPara.SetUseSecureBlackBox(aDe.UseSecureBlackBox());
    aPara.SetQtdeTentativasEmail(aDe.QtdeTentativas());
    aPara.SetUseTLS(aDe.UseTLS());
}

// Needs FGov, which GetGov has created by then. EmailSettings() creates the settings on first use,
// so a host that never touched them pushes the defaults.
void TzebCustomNFe::ConfigurarEmailSettings() { CopiarEmailSettings(EmailSettings(), *FGov->EmailSettings()); }

// Precondition: FGov exists. The order matters at the end: GetGovUtils must come before
// InstanciarNFeIntf, which hands FUtils to the web-service object. An invalid manual version
// raises only in that last step, after the other settings were pushed.
void TzebCustomNFe::ConfigurarPropriedades() {
    std::shared_ptr<ISignerSettings> signer = FGov->SignerSettings();
    std::shared_ptr<IHttpSettings> http = FGov->HttpSettings();
    http->SetPincode(FPincode);
    signer->SetPincode(FPincode);
    http->SetProxy(FProxy);
    signer->SetCertificateType(FTipoCertificado);
    http->SetCertificateType(FTipoCertificado);
    // Works on a copy: the version folder is cut from it because the allowed-elements file is
    // looked up above the version folders. The directory property keeps its value.
    std::string templates = DiretorioTemplates();
    CortarVersaoManualDoPath(templates);
    signer->SetAllowedElementsFile(IncludeTrailingPathDelimiter(templates) +
                                   "elementospermitidos.bin");
    http->SetIgnoreInvalidCertificates(FIgnoreInvalidCertificates);
    http->SetSecuredConnection(FConexaoSegura);
    http->SetTimeout(FTimeout);
    http->SetProxyPassword(FSenha);
    http->SetProxyUser(FUsuario);
    GetGovUtils();  // binds the log events and pushes SaveLogToFile
    // Pushed also when empty: a path, name or password the host cleared must not stay in
    // force in the server (a switch from a file to a store certificate, a wrong password
    // taken back).
    const std::string nome = CertificadoNome();
    http->SetCertificatePath(FCaminhoCertificado);
    signer->SetCertificatePath(FCaminhoCertificado);
    http->SetCertificateName(nome);
    signer->SetCertificateName(nome);
    http->SetCertificatePassword(FSenhaCertificado);
    signer->SetCertificatePassword(FSenhaCertificado);
    FGov->SetDiagnosticMode(false);
    // An empty or blank list is replaced in the field itself, so the HttpLibs property reads
    // "wininet,sbb" afterwards.
    if (Trim(FHttpLibs).empty()) FHttpLibs = "wininet,sbb";
    FGov->Configure("HttpLibs", FHttpLibs);
    InstanciarNFeIntf();
}

namespace {

// Gives the constructors one common function signature, so that a table can hold them as plain
// pointers.
template <class T>
std::unique_ptr<TzebNFEInterface> Criar(TNFeData* d, TzebVelkor* g, TzebGovUtils* u) {
    return std::make_unique<T>(d, g, u);
}

// Pairs the test "is this object of the class" with the factory of that same class.
struct TClasseIntf {
    bool (*EDaClasse)(const TzebNFEInterface&);
    std::unique_ptr<TzebNFEInterface> (*Criar)(TNFeData*, TzebVelkor*, TzebGovUtils*);
};

// The typeid test matches the exact class. A dynamic_cast would also accept a descendant of T, and
// an object of another version's class could then be kept by mistake.
template <class T>
constexpr TClasseIntf ClasseIntf() {
    return {[](const TzebNFEInterface& o) { return typeid(o) == typeid(T); }, &Criar<T>};
}

// The web-service class of each manual version, by ordinal.
const TClasseIntf kClassesIntf[] = {
    ClasseIntf<TzebNFE30Intf>(),  ClasseIntf<TzebNFE30Intf>(),  ClasseIntf<TzebNFE40Intf>(),
    ClasseIntf<TzebNFE50Intf>(),  ClasseIntf<TzebNFE50aIntf>(), ClasseIntf<TzebNFE60Intf>()};

}  // namespace

void TzebCustomNFe::InstanciarNFeIntf() {
    // This check guards the array index below: a value outside the range would read past
    // kClassesIntf.
    if (fVersaoManual < vm202a || fVersaoManual > vm60)
        throw EzebNFeVersaoManualException(
            "Não foi possível completar o processo. A versão do manual não é válida.",
            DiretorioLogErro());
    const TClasseIntf& classe = kClassesIntf[fVersaoManual];
    // The object is replaced only when its class changes. Going from ordinal 0 to 1 keeps it,
    // since both rows give TzebNFE30Intf; going from 1 to 2 frees it and creates a TzebNFE40Intf.
    // Keeping it is sound because the borrowed objects are created once and live until the
    // destructor.
    if (!fNFe || !classe.EDaClasse(*fNFe)) {
        fNFe.reset();
        fNFe = classe.Criar(fNFeData.get(), FGov.get(), FUtils.get());  // both exist by now
    }
    // Set on a kept object too, so a changed directory reaches it.
    fNFe->SetDiretorioLogErro(FDiretorioLogErro);
}

// The factory is required, the two setters are optional. Version and error directory are handed
// over at creation only; this getter does not pass later changes to an existing print object.
TzebNFeDanfe& TzebCustomNFe::GetDanfeNFe() {
    if (!FDanfeNFe) {
        TzebNFeAnexos& anexos = NFeAnexos();
        if (!anexos.CriarDanfe)
            throw EzebNFeException("O componente de impressão não está disponível.",
                                   DiretorioLogErro());
        FDanfeNFe = anexos.CriarDanfe(*this);
        if (anexos.DanfeSetVersao) anexos.DanfeSetVersao(*FDanfeNFe, fVersaoManual);
        if (anexos.DanfeSetDiretorioLogErro)
            anexos.DanfeSetDiretorioLogErro(*FDanfeNFe, DiretorioLogErro());
    }
    return *FDanfeNFe;
}

TzebNFeEventos& TzebCustomNFe::GetNFeEventos() {
    TzebNFeAnexos& anexos = NFeAnexos();
    if (!FNFeEventos) {
        if (!anexos.CriarEventos)
            throw EzebNFeException("O componente de eventos não está disponível.",
                                   DiretorioLogErro());
        FNFeEventos = anexos.CriarEventos(*this);
    }
    // Unlike the settings of the print object, the log flag is passed on each call.
    if (anexos.EventosSetSalvarLogs) anexos.EventosSetSalvarLogs(*FNFeEventos, FSalvarLogsEmDisco);
    return *FNFeEventos;
}

TzebNFeEventos& TzebCustomNFe::GetNFeEventosSefaz() {
    // The result is dropped: GetNFE is called for its effect on the component before the events
    // component is handed out.
    GetNFE();
    return GetNFeEventos();
}

// The template directory is handed over once, at creation, and only if a setter is registered.
TzebNFeConverter& TzebNFe::GetConversor() {
    if (!FConversor) {
        TzebNFeAnexos& anexos = NFeAnexos();
        if (!anexos.CriarConversor)
            throw EzebNFeException("O conversor não está disponível.", DiretorioLogErro());
        FConversor = anexos.CriarConversor(*this);
        if (anexos.ConversorSetDiretorioTemplates)
            anexos.ConversorSetDiretorioTemplates(*FConversor, DiretorioTemplates());
    }
    return *FConversor;
}

// ---- settings objects -----------------------------------------------------------------------

TzebEmailSettings& TzebCustomNFe::EmailSettings() {
    if (!FEmailSettings) FEmailSettings = std::make_unique<TzebEmailSettings>();
    return *FEmailSettings;
}

void TzebCustomNFe::SetDanfeSettings(std::unique_ptr<TDanfeSettings> v) {
    // Null is ignored because DanfeSettings() dereferences the pointer unchecked. A replacement
    // frees the old object, so references taken earlier become invalid.
    if (v) FDanfeSettings = std::move(v);
}

TCustomIniFile& TzebCustomNFe::ConfigINI() {
    // The host's object takes precedence. The own one is neither created nor freed while the
    // host's is in use, and serves again once SetConfigINI receives nullptr.
    if (FConfigINIHost) return *FConfigINIHost;
    if (!FConfigINI)
        FConfigINI = std::make_unique<TIniFile>(ApplicationDir() + RetornaNomeArquivoConfig());
    return *FConfigINI;
}

// Strips line breaks at the end only: "A\r\n" gives "A", while "A\r\nB\r\n" gives "A\r\nB".
std::string TzebCustomNFe::CertificadoNome() const {
    std::string nome = FNomeCertificado->Text();
    while (!nome.empty() && (nome.back() == '\n' || nome.back() == '\r')) nome.pop_back();
    return nome;
}

TzebCertStringNFe& TzebCustomNFe::NomeCertificado() {
    // The server is asked only when no name is known but a path is. GetGov has pushed the stored
    // path and password by the time the query runs.
    if (CertificadoNome().empty() && !FCaminhoCertificado.empty())
        FNomeCertificado->SetText(GetGov().CertificateNameByPath("", ""));
    return *FNomeCertificado;
}

void TzebCustomNFe::SetNomeCert(const std::string& Value) {
    // Without a server object there is nothing to update; the name goes out with the first GetGov.
    if (!FGov) return;
    FGov->SignerSettings()->SetCertificateName(Value);
    FGov->HttpSettings()->SetCertificateName(Value);
    if (!Value.empty() && !FCarregando) CheckCertificate();  // a load checks once at its end
}

// ---- certificates ---------------------------------------------------------------------------

namespace {

// Runs a certificate operation: a server failure becomes EzebCertStoreException with the
// server's message, reported under the operation's name and class text first.
template <class F>
auto Certificado(TzebCustomNFe& nfe, const char* aNome, const char* aClasse,
                 const std::string& aDir, F&& f) -> decltype(f()) {
    // The message is kept outside the try block so that reporting and raising happen after the
    // original exception has been handled. The result type follows f, so operations returning
    // nothing, a flag or a date share this frame. Exceptions of neither caught type pass through
    // unchanged.
    std::string mensagem;
    try {
        return f();
    } catch (const Exception& e) {
        mensagem = e.Message();
    } catch (const std::exception& e) {
        mensagem = e.what();
    }
    nfe.SendTelemetryException(aNome, aClasse, mensagem);
    throw EzebCertStoreException(mensagem, aDir);
}

}  // namespace

void TzebCustomNFe::DoOnCheckCertificate(const std::string& aCertificateName) {
    if (!OnCheckCertificate) return;
    std::string copia = aCertificateName;  // a name the handler assigns is not used
    OnCheckCertificate(copia);
}

void TzebCustomNFe::CheckCertificate() {
    // GetGov runs inside the guarded call, here and in the operations below, so a failure while
    // creating the server object or pushing settings also surfaces as EzebCertStoreException.
    Certificado(*this, "CheckCertificate", "EzebCertStoreException", DiretorioLogErro(),
                [&] { GetGov().CheckCertificate(); });
}

void TzebCustomNFe::ListarCertificados(TStringList* aList) {
    Operacao("ListarCertificados", [&] {
        if (!aList)
            throw EzebCheckParams("A lista do certificado não foi instanciada. ",
                                  DiretorioLogErro());
        // Filled locally first, so the caller's list keeps its content when the query fails. Only
        // EServerError is converted; other exceptions reach the frame of Operacao as they are.
        TStringList nomes;
        try {
            nomes = GetGov().ListCertificates();
        } catch (const EServerError& e) {
            throw EzebCertStoreException(e.Message(), DiretorioLogErro());
        }
        aList->Assign(nomes);
    });
}

bool TzebCustomNFe::RemoverCertificado(const std::string& CertificateName) {
    SendTelemetryPing("RemoverCertificado");
    return Certificado(*this, "RemoverCertificado", "zebCertStoreException", DiretorioLogErro(),
                       [&] { return GetGov().RemoveCertificate(CertificateName); });
}

TDateTime TzebCustomNFe::GetVencimentoCertificado() {
    SendTelemetryPing("GetVencimentoCertificado");
    return Certificado(*this, "GetVencimentoCertificado", "EzebCertStoreException",
                       FDiretorioLogErro, [&] { return GetGov().CertificateExpiration(); });
}

TDateTime TzebCustomNFe::GetValidadeInicialCertificado() {
    SendTelemetryPing("GetValidadeInicialCertificado");
    return Certificado(*this, "GetValidadeInicialCertificado", "EzebCertStoreException",
                       FDiretorioLogErro, [&] { return GetGov().CertificateValidFrom(); });
}

std::string TzebCustomNFe::GetNomeCertificadoViaCaminho(const std::string& aCaminho,
                                                        const std::string& aSenha) {
    SendTelemetryPing("GetNomeCertificadoViaCaminho");
    // Path and password go to this one query; the component's stored certificate settings do not
    // change.
    return Certificado(*this, "GetNomeCertificadoViaCaminho", "EzebCertStoreException",
                       FDiretorioLogErro,
                       [&] { return GetGov().CertificateNameByPath(aCaminho, aSenha); });
}

void TzebCustomNFe::RemoveCertificadoConfiguradoPorPath() {
    if (!FGov) return;
    std::shared_ptr<IHttpSettings> http = FGov->HttpSettings();
    // Path and name are those last pushed to the server, not the current properties. The name is
    // read before RemoverCertificado calls GetGov, which would overwrite it with the current
    // settings.
    if (!http->CertificatePath().empty()) RemoverCertificado(http->CertificateName());
}

}  // namespace zeb
