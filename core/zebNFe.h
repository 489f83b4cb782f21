#pragma once
// The NF-e main component: TzebCustomNFe (state, published properties, the server's two
// objects with the push of the settings before every use, certificates, schema validation,
// request/answer logs, directories, the settings snapshot, the telemetry frame) and TzebNFe
// (the main component itself: server-list refresh, local updater, its own directories).
//
// A component belongs to the thread that created it: the constructor enters that thread's
// apartment and the destructor leaves it. Nothing here starts a thread or locks.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeData.h"
#include "core/zebNFeException.h"
#include "core/zebNFeType.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebIniFiles.h"

namespace zeb {

class TzebNFEInterface;
class TzebNFeDanfe;
class TzebNFeEventos;
class TzebNFeConverter;
class TzebNFeDataSets;
class TzebOrmitex;
struct TCampoINI;  // one key of the configuration file (core/zebNFe_config.cpp)

enum TEntregaXML { exEmail };

// The product version text (four dot-separated numbers).
inline constexpr char kVersaoProduto[] = "6.0.25.1";
// The default characters whose accents are removed from notes before signing.
inline constexpr char kCaracteresRemoverAcentos[] =
    "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª";
// Content markers of the downloaded server lists: the tax portal's web-service page of each
// environment, given as the value of the key "endereco".
inline constexpr char kMarcadorServidoresProd[] =
    "https://www.nfe.fazenda.gov.br/portal/webServices.aspx";
inline constexpr char kMarcadorServidoresHom[] =
    "https://hom.nfe.fazenda.gov.br/portal/webServices.aspx";
// The local updater service (plain HTTP on the loopback interface).
inline constexpr char kEnderecoAtualizadorLocal[] = "http://127.0.0.1:3210/";
// The updater's time-out in milliseconds (the server caps it as well).
inline constexpr int kTimeoutAtualizadorLocal = 30000;

// An owned object of a class that another unit defines; that unit gives the deleter when
// it creates the object.
template <class T>
using TSlot = std::unique_ptr<T, void (*)(T*)>;
template <class T>
TSlot<T> EmptySlot() {
    return TSlot<T>(nullptr, [](T*) {});
}

// The units that define the print object, the events component and the converter register
// here how the component creates them and hands them its settings. Until a unit registers,
// its object cannot be created and the getter raises EzebNFeException.
class TzebCustomNFe;
class TzebNFe;
struct TzebNFeAnexos {
    std::function<TSlot<TzebNFeDanfe>(TzebCustomNFe&)> CriarDanfe;
    std::function<void(TzebNFeDanfe&, TVersaoManual)> DanfeSetVersao;
    std::function<void(TzebNFeDanfe&, const std::string&)> DanfeSetDiretorioLogErro;
    std::function<TSlot<TzebNFeEventos>(TzebCustomNFe&)> CriarEventos;
    std::function<void(TzebNFeEventos&, bool)> EventosSetSalvarLogs;
    std::function<void(TzebNFeEventos&, const std::string&)> EventosSetDiretorioLogErro;
    std::function<void(TzebNFe&, TzebNFeEventos&)> AtualizaDadosEventos;
    std::function<TSlot<TzebNFeConverter>(TzebNFe&)> CriarConversor;
    std::function<void(TzebNFeConverter&, const std::string&)> ConversorSetDiretorioTemplates;
    // Exports the printed document of a note's XML as a PDF file (the e-mail attachment).
    std::function<void(TzebNFe&, const std::string& aXml, const std::string& aArquivoPdf)>
        ExportarDanfePdf;
    // The contingency barcode data of a note (the print data of version 3.0).
    std::function<std::string(const std::string& aXml)> CodigoBarrasNFeOffline;
};
TzebNFeAnexos& NFeAnexos();

// Copies the e-mail settings into the server's (every one but the recipient, who is the
// argument of SendEmail).
void CopiarEmailSettings(TzebEmailSettings& aDe, IEmailSettings& aPara);

// A plain published property over its designed field.
#define ZEB_NFE_PROP(Type, Name, Field)                              \
public:                                                              \
    const Type& Name() const { return Field; }                       \
    void Set##Name(const Type& value) { Field = value; }

class TzebCustomNFe {
public:
    explicit TzebCustomNFe(void* aOwner = nullptr);
    virtual ~TzebCustomNFe();
    TzebCustomNFe(const TzebCustomNFe&) = delete;
    TzebCustomNFe& operator=(const TzebCustomNFe&) = delete;

    // ---- the server's objects: every call pushes the current settings first ----
    TzebVelkor& GetGov();
    TzebGovUtils& GetGovUtils();
    TzebNFeEventos& GetNFeEventos();
    TzebNFEInterface& GetNFeSefaz() { return GetNFE(); }
    TzebNFeEventos& GetNFeEventosSefaz();
    TzebNFeDanfe& GetDanfeNFe();
    // The objects as they stand, without creating or pushing anything (nullptr when none).
    TzebVelkor* GovObject() const { return FGov.get(); }
    TzebGovUtils* UtilsObject() const { return FUtils.get(); }
    TzebNFEInterface* NFeIntfObject() const { return fNFe.get(); }
    TzebNFeDanfe* DanfeObject() const { return FDanfeNFe.get(); }
    TzebNFeEventos* EventosObject() const { return FNFeEventos.get(); }

    // ---- certificates ----
    void CheckCertificate();
    void ListarCertificados(TStringList* aList);
    bool RemoverCertificado(const std::string& CertificateName);
    TDateTime GetVencimentoCertificado();
    TDateTime GetValidadeInicialCertificado();
    std::string GetNomeCertificadoViaCaminho(const std::string& aCaminho,
                                             const std::string& aSenha);
    void RemoveCertificadoConfiguradoPorPath();

    // ---- schema validation and XML helpers ----
    std::string GetXSDFileName(const std::string& aComando);
    void ValidarXMLNFe(const std::string& aXML, const std::string& aComando);
    std::string Escape(const std::string& aTexto);
    std::string GetXmlEscapadoImpressao(const std::string& aXmlOuArquivo);
    void LimparXMLAssinado(std::string& aXML);
    void RemoveEspacosAssinatura(std::string& aXML);
    std::string DeleteNodeItemXML(const std::string& aXML);
    int ObterCodigoUF(const std::string& aUF);
    virtual std::string ObterNomeCompletoArquivoDANFE(const std::string& aDescricao,
                                                      const std::string& aArquivo,
                                                      const std::string& aArquivoAlternativo);
    virtual void CheckConfig();
    void CheckParamsPrint(const std::string& aNumProtocolo, const std::string& aDataHora,
                          const std::string& aXML);
    void ChecarConfiguracoesEmail();
    void ChecarComponenteAuditor();
    // Raises when the note's emission type breaks the rules of the manual version or of
    // the operation mode.
    void ValidarRegraDeNegocioNFe(const std::string& aNota);

    // ---- the DANFE front door (core/zebNFe_impressao.cpp) ----
    // aLoteNotas is the document's text or the name of its file; the lot numbers are
    // accepted and not used. An empty model argument leaves the models of DanfeSettings.
    void ImprimirDanfe(const std::string& aNumLote, const std::string& aLoteNotas,
                       const std::string& aArquivoModelo, const std::string& aImpressora);
    void VisualizarDanfe(const std::string& aNumLote, const std::string& aLoteNotas,
                         const std::string& aArquivoModelo);
    void EditarModeloDanfe(const std::string& aNumLote, const std::string& aLoteNotas,
                           const std::string& aArquivoModelo);
    // aFormato 1 PDF, 2 HTML; without a target the host's save dialog is asked; without a
    // name nothing is exported and nothing raised.
    void ExportarDanfe(const std::string& aNumLote, const std::string& aLoteNotas,
                       const std::string& aArquivoModelo, int aFormato,
                       const std::string& aExportarParaArquivo, bool aCnpjDeTerceiro);
    // Notes not yet authorised, stamped "PREVISÃO DE DANFE. SEM VALOR FISCAL".
    void PreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo);
    void ExportarPreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                             const std::string& aLocalNomeArquivo);
    // Every "*.xml" of the folder tree printed, or exported as PDF into aExportarArquivoPara;
    // a file that fails is recorded in the exception log and the others go on.
    void ImprimirDanfeXmlDiretorio(const std::string& aDiretorioXml, const std::string& aArquivoModelo,
                                   const std::string& aExportarArquivoPara, const std::string& aImpressora);
    bool isXMLCancelamento(const std::string& aXml);
    bool isXMLEnvioECancelamento(const std::string& aXml);
    bool isXmlResumo(const std::string& aXml);
    // The nfeProc of a note given with its cancellation; raises when the two differ.
    std::string TratarXMLEnviCancelamento(const std::string& aXml);
    // Obsolete: always raises.
    void EmailDanfe(const std::string& aNumLote, const std::string& aLoteNotas,
                    const std::string& aArquivoModelo);

protected:
    // Clears the print parameters and writes the lines of the print settings.
    virtual void LoadDanfeSettings(bool aCnpjDeTerceiro);
    // Parameters, model and document of a DANFE print handed to the print object; returns
    // the document as handed over.
    std::string PreparaImpressao(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                                 bool aCnpjDeTerceiro);
    void GetParametroArquivoModeloRTM(const std::string& aArquivoModelo, const std::string& aXml);
    void GetParametroSalvarComo(const std::string& aArquivo);
    // key=value in the print parameters, each run of CR and LF in the value one blank.
    void ParametroImpressao(const std::string& aChave, const std::string& aValor);
    void EntregarParametros();
    // The document text of a print: a file's content, or the text, without byte-order mark
    // and escaped.
    std::string DocumentoImpressao(const std::string& aLoteNotas);
    std::string DocumentoPrevisao(const std::string& aLoteNotas);
    // The target of an export: the given one, else the host's save dialog's ("" when none
    // is known: nothing is exported).
    std::string AlvoExportacao(const std::string& aArquivo);
    // Reports the obsolete method and raises EzebNFeDeprecatedException.
    [[noreturn]] void Obsoleto(const std::string& aMetodo, const std::string& aMensagem);

public:
    // ---- logs and host events ----
    void Log(const std::string& aContent, const std::string& aSufix, const std::string& aID,
             const std::string& aFileName);
    void DoOnLog(const std::string& aNome, const std::string& aID, const std::string& aFileName);
    void DoOnLogContent(const std::string& aNome, const std::string& aID,
                        const std::string& aFileName, const std::string& aContent);

    // ---- directories, templates, server lists ----
    std::string DiretorioLog();
    void SetDiretorioLog(const std::string& v) { FDiretorioLog = v; }
    std::string DiretorioLogErro();
    void SetDiretorioLogErro(const std::string& v);
    std::string DiretorioTemplates();
    virtual void SetDiretorioTemplates(const std::string& v) { FDiretorioTemplates = v; }
    std::string DiretorioEsquemas();
    void SetDiretorioEsquemas(const std::string& v) { FDiretorioEsquemas = v; }
    std::string DiretorioTemporario();
    void SetDiretorioTemporario(const std::string& v);
    std::string GetDirTemp();
    std::string ArquivoServidoresHom() const;
    void SetArquivoServidoresHom(const std::string& v) { FArquivoServidoresHom = v; }
    std::string ArquivoServidoresProd() const;
    void SetArquivoServidoresProd(const std::string& v) { FArquivoServidoresProd = v; }
    virtual void UpdatePathVersaoManual(std::string& aPath);
    virtual std::string GetTemplateFolder();
    std::string LoadTemplate(const std::string& aXMLFileName);
    std::string GetSignatureInfo() { return LoadTemplate("signature_info.xml"); }
    void LoadServers();
    TIniFile& GetServersIni();
    TzebNFEInterface& GetNFE();

    // ---- UF, manual version, snapshot ----
    const std::string& UF() const { return FUF; }
    virtual void SetUF(const std::string& Value);
    // Raises the error of SetUF for a UF that is not in the list; changes nothing.
    void ChecarUF(const std::string& Value);
    std::string GetLocalCode() const;
    const TStringList& LocalList() const { return FLocalList; }
    TVersaoManual VersaoManual() const { return fVersaoManual; }
    virtual void SetVersaoManual(TVersaoManual Value);
    virtual std::string GetURIEsquema() { return kNFeNamespace; }
    TNFeData& NFeData() { return *fNFeData; }
    std::string Versao() const { return GetVersao(); }
    static std::string GetVersao() { return kVersaoProduto; }
    static std::string RetornaNomeArquivoConfig() { return "nfeConfig.ini"; }

    // ---- settings objects and lists ----
    TzebEmailSettings& EmailSettings();
    TDanfeSettings& DanfeSettings() { return *FDanfeSettings; }
    // Hands the object over: the component frees it.
    void SetDanfeSettings(std::unique_ptr<TDanfeSettings> v);
    TAuditorSettings* AuditorSettings() const { return FAuditorSettings; }
    void SetAuditorSettings(TAuditorSettings* v) { FAuditorSettings = v; }
    TzebCertStringNFe& NomeCertificado();
    const TStringList& ErrosValidador() const { return FErrosValidador; }
    TStringList& PrintSettings() { return FPrintSettings; }
    // The configuration INI object in use, created on first use on the default file.
    TCustomIniFile& ConfigINI();
    // Borrows the host's INI object (never freed here); nullptr returns to the own one.
    void SetConfigINI(TCustomIniFile* v) { FConfigINIHost = v; }

    // ---- the configuration file (core/zebNFe_config.cpp) ----
    // Loads the settings from the file (resolved by GetINIFilePath), which must exist.
    virtual void LoadConfig(const std::string& aConfigFile);
    // Loads from the host's INI object, which is only borrowed while loading.
    virtual void LoadConfig(TCustomIniFile* aIniContent);
    // Saves into the file (created when missing, mode 0600); "" keeps the object in use.
    virtual void SaveConfig(const std::string& aConfigFile);
    // Saves into the host's INI object (not flushed: the host's business).
    virtual void SaveConfig(TCustomIniFile* aIniContent);
    std::string GetINIFilePath(const std::string& aFileName);
    TzebOrmitex* ComponenteAuditor() const { return FComponenteAuditor; }
    void SetComponenteAuditor(TzebOrmitex* v) { FComponenteAuditor = v; }

    ZEB_NFE_PROP(bool, AnexarDanfePDF, fAnexarDanfe)
    ZEB_NFE_PROP(std::string, CaracteresRemoverAcentos, FCaracteresRemoverAcentos)
    ZEB_NFE_PROP(TCertificadoKind, TipoCertificado, FTipoCertificado)
    ZEB_NFE_PROP(bool, IgnoreInvalidCertificates, FIgnoreInvalidCertificates)
    ZEB_NFE_PROP(std::string, CNPJ, FCNPJ)
    ZEB_NFE_PROP(TAmbienteKind, Ambiente, FAmbiente)
    ZEB_NFE_PROP(bool, ValidarEsquemaAntesEnvio, FValidarEsquemaAntesEnvio)
    ZEB_NFE_PROP(bool, ConexaoSegura, FConexaoSegura)
    ZEB_NFE_PROP(int, TimeOut, FTimeout)
    ZEB_NFE_PROP(std::string, SectionINI, FSectionINI)
    ZEB_NFE_PROP(std::string, Proxy, FProxy)
    ZEB_NFE_PROP(std::string, Usuario, FUsuario)
    ZEB_NFE_PROP(std::string, Senha, FSenha)
    ZEB_NFE_PROP(std::string, PinCode, FPincode)
    ZEB_NFE_PROP(std::string, CaminhoCertificado, FCaminhoCertificado)
    ZEB_NFE_PROP(std::string, SenhaCertificado, FSenhaCertificado)
    ZEB_NFE_PROP(TModoOperacao, ModoOperacao, FModoOperacao)
    ZEB_NFE_PROP(TEntregaXML, EntregaXML, FEntregaXML)
    ZEB_NFE_PROP(bool, AtualizarArquivoServidores, FAtualizarArquivoServidores)
    ZEB_NFE_PROP(bool, DiagnosticMode, FDiagnosticMode)
    ZEB_NFE_PROP(std::string, IdCSRT, FIdCSRT)
    ZEB_NFE_PROP(std::string, CSRT, FCSRT)
    ZEB_NFE_PROP(std::string, HttpLibs, FHttpLibs)
    ZEB_NFE_PROP(bool, SalvarLogsEmDisco, FSalvarLogsEmDisco)
    ZEB_NFE_PROP(bool, DanfeSimplificado, FDanfeSimplificado)
    // Address of the store the server lists are downloaded from (https); empty: no download.
    ZEB_NFE_PROP(std::string, EnderecoServidoresDownload, FEnderecoServidoresDownload)

    // ---- telemetry ----
    bool Telemetry() const;
    void SendTelemetryPing(const std::string& aNome) noexcept;
    void SendTelemetryException(const std::string& aNome, const std::string& aClasse,
                                const std::string& aMensagem) noexcept;
    // One line of the component's own in "nfe_exception.log"; never raises.
    void AnotarLogErro(const std::string& aMensagem) noexcept;
    // The designed class name of the component.
    virtual std::string ClassName() const { return "TzebCustomNFe"; }

    // Plain frame: the ping with the operation's telemetry name on entry; an exception that
    // escapes is reported with its failure name, class name and message and raised again.
    template <class F>
    auto Operacao(const std::string& aMetodo, F&& f) -> decltype(f());
    // Prefixed frame: as the plain one, but the failure is reported as EzebNFeException with
    // prefix + message and raised as EzebNFeException with that message.
    template <class F>
    auto OperacaoComPrefixo(const std::string& aMetodo, const std::string& aPrefixo, F&& f)
        -> decltype(f());
    // The failure handling of the prefixed frame alone (no ping), reported under aFalha.
    template <class F>
    auto GuardaComPrefixo(const std::string& aFalha, const std::string& aPrefixo, F&& f)
        -> decltype(f());

    TOnCheckCertificateEventNFe OnCheckCertificate;
    TOnLogEventNFe OnLog;
    TOnLogContentEventNFe OnLogContent;
    // The host's save dialog, asked by an export without a target (EscolherArquivoExportacao);
    // handed to the events component with the other settings. Unassigned, an export without
    // a target acts as a cancelled dialog: nothing is exported.
    TOnEscolherArquivoExportacao OnEscolherArquivoExportacao;

protected:
    virtual void CarregarConfiguracoes();
    virtual void SalvarConfiguracoes();
    // Raises for a manual version the component refuses (none here); the loader checks the
    // file's version with it before it applies any key.
    virtual void ChecarVersaoManual(TVersaoManual) {}
    // The contingency components' server lists in their section: read after the base worker
    // with their own default names, and written as the full names their getters give.
    void LerServidoresDaSecao(const char* aPadraoHom, const char* aPadraoProd);
    void GravarServidoresNaSecao();
    // The keys of the file in reading order (the "NFE", "MAIL" and "DANFE" sections, then
    // a descendant's own keys).
    virtual std::vector<TCampoINI> CamposINI();
    // Runs a worker on the host's INI object, then holds an empty in-memory one; a nil
    // object is reported under the operation and class text and raised.
    void ComINIDoHost(TCustomIniFile* aIni, void (TzebCustomNFe::*aTrabalho)(),
                      const char* aOperacao, const char* aClasse);
    void ConfigurarEmailSettings();
    void ConfigurarPropriedades();
    void InstanciarNFeIntf();
    void SetNomeCert(const std::string& Value);
    void DoOnCheckCertificate(const std::string& aCertificateName);
    // Reports a failure that escaped an operation under its name (the class name and message
    // of the exception being handled) and returns.
    void ReportarFalha(const std::string& aNome, const std::exception& e) noexcept;
    // Records one event; a failing recorder costs one line in the exception log.
    void RegistrarEvento(const std::string& aPasta, const std::string& aCNPJ,
                         const std::string& aAcao) noexcept;
    // Count of live components: the last one releases the shared telemetry recorder.
    static void TelemetriaEntrar();
    static void TelemetriaSair();
    // The directory with its version folder (template and schema getters).
    std::string DiretorioComVersao(std::string& aCampo, const char* aPadrao, const char* aDados);
    // The executable's directory + name, the default of a directory property.
    std::string DiretorioPadrao(const char* aNome);
    // The certificate name: the list's text without its line breaks. Internal code reads
    // this, never the NomeCertificado getter (which may ask the server and push settings).
    std::string CertificadoNome() const;

    // Fields in the designed order.
    std::unique_ptr<TzebCertStringNFe> FNomeCertificado;
    std::unique_ptr<TzebEmailSettings> FEmailSettings;
    bool FValidarEsquemaAntesEnvio = false;
    std::unique_ptr<TCustomIniFile> FConfigINI;  // the component's own
    TCustomIniFile* FConfigINIHost = nullptr;     // the host's, borrowed; used when set
    bool FCarregando = false;  // a load is applying its keys
    std::string FCNPJ;
    TAmbienteKind FAmbiente = akHomologacao;
    std::string FArquivoServidoresHom, FArquivoServidoresProd;
    std::string FUF;
    std::unique_ptr<TIniFile> FServersIni;
    std::string FDiretorioLog;
    TStringList FErrosValidador;
    std::string FSectionINI;
    TStringList FLocalList;
    std::string fDirTemp;
    std::string FDiretorioLogErro;
    bool fAnexarDanfe = false;
    std::unique_ptr<TzebNFEInterface> fNFe;
    TVersaoManual fVersaoManual = vm60;
    bool FDanfeSimplificado = false;
    std::string FDiretorioTemplates, FDiretorioEsquemas;
    std::string FCaracteresRemoverAcentos;
    TModoOperacao FModoOperacao = moNormal;
    std::string FPincode;
    std::string FProxy;
    TCertificadoKind FTipoCertificado = ckMemory;
    bool FIgnoreInvalidCertificates = false;
    bool FConexaoSegura = false;
    int FTimeout = 0;
    std::string FSenha;
    std::string FCaminhoCertificado;
    std::string FSenhaCertificado;
    std::string FUsuario;
    bool FSalvarLogsEmDisco = true;
    TAuditorSettings* FAuditorSettings = nullptr;  // borrowed
    TEntregaXML FEntregaXML = exEmail;
    TzebOrmitex* FComponenteAuditor = nullptr;     // borrowed
    bool FAtualizarArquivoServidores = false;
    bool FDiagnosticMode = false;
    std::string FIdCSRT, FCSRT;
    std::string FHttpLibs;
    TSlot<TzebNFeDanfe> FDanfeNFe = EmptySlot<TzebNFeDanfe>();
    TStringList FPrintSettings;
    std::unique_ptr<TzebVelkor> FGov;
    std::unique_ptr<TzebGovUtils> FUtils;
    std::unique_ptr<TNFeData> fNFeData;
    std::unique_ptr<TDanfeSettings> FDanfeSettings;
    TSlot<TzebNFeEventos> FNFeEventos = EmptySlot<TzebNFeEventos>();
    std::string FEnderecoServidoresDownload;
    // The schema folder's Mapping file, kept between validations; it reads the file again
    // when its content on disk changes, and is made anew for another folder.
    std::unique_ptr<TIniFile> FMappingEsquemas;
};

class TzebNFe : public TzebCustomNFe {
public:
    explicit TzebNFe(void* aOwner = nullptr);
    ~TzebNFe() override;

    std::string ClassName() const override { return "TzebNFe"; }

    void SetDiretorioTemplates(const std::string& v) override;
    void SetVersaoManual(TVersaoManual Value) override;
    void CheckConfig() override;

    void LoadConfig(const std::string& aConfigFile) override;
    void LoadConfig(TCustomIniFile* aIniContent) override;
    void SaveConfig(const std::string& aConfigFile) override;
    void SaveConfig(TCustomIniFile* aIniContent) override;

    virtual void UpdateNFeData();
    virtual void AtualizaDadosNFeEventos();
    TzebNFeConverter& GetConversor();
    TzebNFeXmlUtils& XmlUtil() { return *FXmlUtil; }

    std::string DiretorioXmlDestinatario();
    void SetDiretorioXmlDestinatario(const std::string& v);
    std::string DiretorioDownloads();
    void SetDiretorioDownloads(const std::string& v);
    const std::string& DiretorioDownloadsArmazenado() const { return FDiretorioDownloads; }
    ZEB_NFE_PROP(int, MaxSizeLoteEnvio, fMaxSizeLoteEnvio)
    // The local updater's address (loopback only).
    ZEB_NFE_PROP(std::string, EnderecoAtualizador, FEnderecoAtualizador)

    std::string DescompactarXMLZip(const std::string& aXML);
    void ValidarLoteItem(const std::string& aNumLote, const std::string& aLoteNotas);

    // ---- signing (core/zebNFe_assinatura.cpp) ----
    // One to fifty notes signed, each an NFe element, one after the other.
    virtual std::string AssinarNota(const std::string& aXML);
    // Prepares one note for signing in place: wrapped in its NFe element.
    virtual void PrepararXMLAssinar(std::string& aNota);
    // One prepared note (its NFe element) signed by the Id of its infNFe.
    std::string Assinar(const std::string& aNota);
    std::string CalcularHashCSRT(const std::string& aChave, const std::string& aCSRT);
    int GetNumNotas(const std::string& aLote);
    std::string GetNota(int Index, const std::string& aLote);
    // The 36-digit contingency data that the DANFE of an offline note prints ("" for a note
    // issued normally); no telemetry, no settings refresh.
    std::string CalcularCodigoBarrasNFeOffline(const std::string& aXmlEnvio);

    // ---- status, batches, receipts and note queries (core/zebNFe_operacoes.cpp) ----
    std::string StatusDoServico();
    virtual std::string EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas,
                                 bool aCompactado);
    std::string EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota,
                                 bool aCompactado);
    std::string ConsultarRecibo(const std::string& aNumRecibo);
    std::string ConsultarNF(const std::string& aNotaID);
    std::string ValidarLoteParaEnvio(const std::string& aNumLote, const std::string& aLoteNotas);
    void ValidarTamanhoArquivoEnvio(const std::string& aLoteNotas);
    virtual void ChecarVersaoEsquema(const std::string& aVersaoEsquema);
    void TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio);
    std::string TestarEmailConfig();
    void CancelarNF(const std::string& aNotaID, const std::string& aNumProtocolo,
                    const std::string& aJustificativa);

    // ---- voiding (core/zebNFe_inutilizacao.cpp) ----
    // Voids the range of note numbers; aNotaID receives the voiding Id (what it held is
    // ignored).
    std::string InutilizarNF(std::string& aNotaID, const std::string& aAno,
                             const std::string& aCNPJCPF, const std::string& aModelo,
                             const std::string& aSerie, const std::string& aNFIni,
                             const std::string& aNFFin, const std::string& aJustificativa);
    // The voiding Id without its "ID" prefix.
    std::string CalculaChaveInutilizacao(const std::string& aAno, const std::string& aCNPJCPF,
                                         const std::string& aModelo, const std::string& aSerie,
                                         const std::string& aNFIni, const std::string& aNFFin);

    // ---- registry and GTIN queries, keys (core/zebNFe_consultas.cpp) ----
    // aTpDocumento: "CNPJ", "CPF" or "IE"; an empty aUF is the component's UF.
    std::string ConsultarCadastro(const std::string& aDocumento, const std::string& aTpDocumento,
                                  const std::string& aUF);
    std::string ConsultarGTIN(const std::string& aGTIN);

    // ---- audit (core/zebNFe_auditoria.cpp) ----
    // The validator's answer on the document, through ComponenteAuditor; aParams is unused.
    std::string AuditarXml(const std::string& aXml, const std::string& aDelimitador,
                           const std::string& aServidor, bool aExibirRegra, bool aExibirHtml,
                           const std::string& aParams);
    // The 44-digit access key (aUF is the state's IBGE code).
    std::string CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF,
                                const std::string& aCNPJCPF, const std::string& aModelo,
                                const std::string& aSerie, const std::string& aNRNota,
                                const std::string& aCodSistema, const std::string& aTpEmis);
    // The Id of a correction-letter event.
    virtual std::string GerarIdCCe(const std::string& aChaveNFe, int aSeqEvento);
    // The versao attribute of the note template.
    std::string GetVersaoNota();

    // ---- conversions (core/zebNFe_conversao.cpp), through the converter ----
    // The batch of infNFe elements of a text batch (a file name or the text itself) in the
    // layout given, under the manual version's template folder.
    std::string ConverterLoteParaXml(const std::string& ArquivoLoteTxt, TLayoutConvKind aLayoutConv,
                                     TVersaoEsquema aVersaoEsquema, bool aExportacao);
    // A new datasets component loaded from an NF-e XML (a file name or the text itself); the
    // caller owns it. pl_006s takes the schema version from the note's versao: 4.00 gives
    // pl_009k and 3.10 pl_008i2.
    std::unique_ptr<TzebNFeDataSets> ConverteXmlParaDataSet(const std::string& aXml,
                                                            TVersaoEsquema aVersaoEsquema);
    // Obsolete: always raise.
    void GerarNotasAleatorias(int Qtde, const std::string& CNPJ);
    void ConsultarNFeDestinadas(int aIndNFe, int aIndEmi, const std::string& aUltNSU);

    // ---- index files (core/zebNFe_indices.cpp) and recipient files ----
    // One index file per access key of the notes in the send log (a bare name in the log
    // directory), each pointing to that log.
    void SaveFileChavesTemporario(const std::string& aLogEnvio);
    // The index file of one access key or receipt number.
    void SaveFileTemporario(const std::string& aChave, const std::string& aLogEnvio);
    // The recipient file of one note from the answer log that authorised it.
    void GerarXMLDestinatario(const std::string& aChave, const std::string& aLogResposta);
    // The recipient files of the notes that a receipt-query answer log authorised.
    void GerarXmlDestinatarioNFsAprovadas(const std::string& aNumRecibo,
                                          const std::string& aLogResposta);
    // Runs a build of recipient files after an answer of the operation: its failure is
    // recorded (the exception-log line naming the key, the telemetry) and never replaces
    // the answer; the same query builds the files once the cause is gone.
    void GerarDestinatarioDaResposta(const std::string& aOperacao,
                                     const std::function<void()>& aGerar) noexcept;
    // The nfeProc of one note from its send log and the answer holding its protocol (each a
    // name in the log directory or the content); written to aSalvarComo when given.
    std::string GerarXMLEnvioDestinatario(const std::string& aIdNFe, const std::string& aLogEnvLote,
                                          const std::string& aLogConsReciboOuChave,
                                          const std::string& aSalvarComo);
    std::string GerarXmlDestinatarioInutilizacao(const std::string& aRetornoInutilizacao,
                                                 const std::string& aEnvioInutilizacao);
    std::string GerarXMLInutilizacaoDestinatario(const std::string& aIdInut,
                                                 const std::string& aEnvioInutilizacao,
                                                 const std::string& aRetornoInutilizacao,
                                                 const std::string& aSalvarComo);
    std::string GerarXMLCancelamentoDestinatario(const std::string& aIDNFe,
                                                 const std::string& aContentLogPedCanc,
                                                 const std::string& aContentLogRetCanc,
                                                 const std::string& aSalvarComo);
    // Signature, schema and digest of a recipient file; the errors replace aErrorList's
    // text when a list is given.
    bool ValidarArquivoXmlDestinatario(const std::string& aXml, TStringList* aErrorList);

    // ---- events: correction letter, extension items, recipient files (core/zebNFe_eventos.cpp) ----
    std::string AssinarCCe(const std::string& aXmlCCe);
    // Appends the pair to the extension request's lists of the events component.
    void AdicionarItens(const std::string& aNumItens, const std::string& aQtdeItens);
    std::string MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                             const std::string& aDataHoraEvento, const std::string& aOrgao,
                             int aSequenciaEvento, const std::string& aFusoHorario);
    // ---- event senders: the answer of the tax authority (core/zebNFe_eventos.cpp) ----
    std::string EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe);
    std::string EnviarCCe(const std::string& aNotaID, const std::string& aTextoCorrecao,
                          const std::string& aDataHoraEvento, const std::string& aOrgao,
                          const std::string& aIdLote, int aSequenciaEvento, const std::string& aFusoHorario);
    std::string CancelarNFeEvento(const std::string& aNotaID, const std::string& aNumProtocolo,
                                  const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                  int aSequenciaEvento, const std::string& aFusoHorario,
                                  const std::string& aIdLote);
    // aTpEvento 1 to 4; aCOrgao is not used (the national environment answers).
    std::string EnviarManifestacaoDestinatario(int aTpEvento, const std::string& aNotaID,
                                               const std::string& aCNPJCPF, const std::string& aJustificativa,
                                               const std::string& aDataHoraEvento, int aSequenciaEvento,
                                               const std::string& aFusoHorario, const std::string& aCOrgao);
    // The author-block events, sent to the national environment.
    std::string EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlComprovanteEntrega);
    std::string EnviarComprovanteEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                         const std::string& aDataHoraEvento, const std::string& aIdLote,
                                         const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
                                         const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                         const std::string& aNumDocIdent, const std::string& aNomeAssinanteComp,
                                         const std::string& aLatitude, const std::string& aLongitude,
                                         const std::string& aPathImagemEntrega, int aSequenciaEvento,
                                         TTipoAutorCompEntrega aTpAutor);
    std::string CancelarComprovanteEntrega(const std::string& aIdLote,
                                           const std::string& aXmlCancelamentoComprovanteEntrega);
    std::string CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                           const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                           const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                           const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                           int aSequenciaEvento, TTipoAutorCompEntrega aTpAutor);
    std::string EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXmlAtorInteressado);
    std::string EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                      const std::string& aDataHoraEvento, const std::string& aIdLote,
                                      const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                      const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                      TTipoAutorInteressado aTpAutor, TTipoAutorizacaoAtorInter aTpAutorizacao,
                                      const std::string& aFusoHorario);
    // DF-e distribution through the events component, in the issuer's server-list section:
    // after an NSU or of one NSU; by access key (the document received is written to
    // DiretorioDownloads + "/" + key + "-nfe.xml").
    std::string ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                         const std::string& aNSU, TNSUKind aTipoNSU);
    std::string ConsultarDistribuicaoDFeChave(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                              const std::string& aChave);
    // EPEC: the lot of the notes' events, signed, sent to the national environment.
    std::string MontarEPEC(const std::string& aIdLote, const std::string& aXmlEnvio, const std::string& aDHEvento,
                           const std::string& aFusoHorario);
    std::string AssinarEPEC(const std::string& aXMLEpec);
    std::string EnviarEPEC(const std::string& aXMLEpecAssinado);
    std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlPedProrrogacao);
    // With the items added by AdicionarItens; they are cleared after an answer.
    std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                        const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                        const std::string& aOrgao, TTipoPedidoProrrogacao aTpEvento,
                                        int aSequenciaEvento, const std::string& aFusoHorario);
    std::string CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                          const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                          TTipoCancelamentoPedidoProrrogacao aTpEvento, int aSequenciaEvento,
                                          const std::string& aFusoHorario);
    std::string GerarXMLCCeDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                        const std::string& aLogRetEvento, const std::string& aSalvarComo);
    // ---- the correction letter printed, exported and mailed (core/zebNFe_eventos.cpp) ----
    // aXmlCCe: the recipient file of an authorised correction letter, or its text. The
    // print parameters come from DanfeSettings (QtdeCopias, LogotipoEmitente, ModeloRTMCCe,
    // LineDelimiter); ExportarCCe without a target asks OnEscolherArquivoExportacao.
    virtual void ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora);
    virtual void VisualizarCCe(const std::string& aXmlCCe);
    virtual void EditarModeloCCe(const std::string& aXmlCCe);
    virtual void ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo);
    // Mails the correction letter's recipient file: aCCe names the file, or is the key whose
    // "-cce.xml" lies in DiretorioXmlDestinatario.
    void EnviarCCeDestinatario(const std::string& aCCe);
    std::string GerarXMLManifestoDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                              const std::string& aLogRetEvento,
                                              const std::string& aSalvarComo);
    // Without a byte-order mark.
    std::string GerarXMLEPECDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                         const std::string& aLogRetEvento, const std::string& aSalvarComo);
    std::string GerarXMLAtorInteressadoDestinatario(const std::string& aIDEvento,
                                                    const std::string& aLogEvento,
                                                    const std::string& aLogRetEvento,
                                                    const std::string& aSalvarComo);
    std::string GerarXMLComprovanteEntregaDestinatario(const std::string& aIDEvento,
                                                       const std::string& aLogEvento,
                                                       const std::string& aLogRetEvento,
                                                       const std::string& aSalvarComo);
    std::string GerarXMLCancelamentoComprovanteEntregaDestinatario(const std::string& aIDEvento,
                                                                   const std::string& aLogEvento,
                                                                   const std::string& aLogRetEvento,
                                                                   const std::string& aSalvarComo);

private:
    // Copies the settings into the events component and points it at the national
    // environment, behind the request guard.
    TzebNFeEventos& EventosNacional();
    // A justification as the events carry it: accents removed, escaped.
    std::string JustificativaEvento(const std::string& aJustificativa);

public:
    // ---- logs (core/zebNFe_arquivos.cpp) ----
    void ListarLogs(TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter);
    std::string LerLog(const std::string& aPathArquivoLog);

    // ---- EPEC prints and obsolete methods (core/zebNFe_impressao.cpp) ----
    void ImprimirEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                      const std::string& aDataHoraEPEC, const std::string& aArquivoModelo,
                      const std::string& aImpressora);
    void VisualizarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                        const std::string& aDataHoraEPEC, const std::string& aArquivoModelo);
    void ExportarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                      const std::string& aDataHoraEPEC, const std::string& aArquivoModelo, int aFormato,
                      const std::string& aExportarParaArquivo);
    void VisualizarDanfeLog(const std::string& aPathArquivoLog);
    std::string DownloadNFe(const std::string& aChaves, const std::string& aCOrgao);

    // ---- e-mail to the recipient (core/zebNFe_email.cpp) ----
    void EnviarNotaDestinatario(const std::string& aIDNFe, const std::string& aLogEnvio,
                                const std::string& aLogRecibo);
    void EnviarNotaDestinatarioAnexos(const std::string& aArquivoPDF, const std::string& aArquivoXML,
                                      const std::string& aOutros);
    void EnviarNotaCanceladaDestinatario(const std::string& aIDNFe, const std::string& aLogPedCanc,
                                         const std::string& aLogRetCanc,
                                         const std::string& aEmailDestinatario);

    // ---- server lists, local updater ----
    void UpdateIniServidores();
    virtual std::string RequestAutoUpdaterLocal(const std::string& aVersao,
                                                const std::string& aDocumento,
                                                const std::string& aContent,
                                                const std::string& aMethod,
                                                const std::string& aURL, int aTimeout, int aPid);
    bool AtualizarVersao(const std::string& aVersao, const TAutoUpdaterNFeOptions& aOpcoes);
    // Copies a file; an existing destination is never overwritten. Outcome not reported.
    void CopiaArquivo(const std::string& aOrigem, const std::string& aDestino);

    TOnXmlDestinatarioEvent OnXmlDestinatario;
    TOnXmlCanDestinatarioEvent OnXmlCanDestinatario;
    TOnDownloadNFeEvent OnDownloadNFe;

protected:
    void SalvarConfiguracoes() override;
    // The keys that only this component keeps in its section.
    std::vector<TCampoINI> CamposINI() override;
    std::vector<TCampoINI> CamposINIProprios();
    // Loads; a failure is reported under aNome and raised again, success pings aNome.
    void CarregarComTelemetria(const char* aNome, const std::function<void()>& aCarga);

    TSlot<TzebNFeConverter> FConversor = EmptySlot<TzebNFeConverter>();
    std::unique_ptr<TzebNFeXmlUtils> FXmlUtil;
    std::string fDiretorioXmlDestinatario, FDiretorioDownloads;
    int fMaxSizeLoteEnvio = 500;
    std::string FEnderecoAtualizador = kEnderecoAtualizadorLocal;

private:
    // The checks, parameters and model of an EPEC preview or export.
    void PreparaEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                     const std::string& aDataHoraEPEC, const std::string& aArquivoModelo);
    bool ServidoresAtualizados();
    void BaixarServidores();
    // The bodies of ValidarLoteParaEnvio and ValidarTamanhoArquivoEnvio, without their
    // telemetry frames, for the send operations.
    std::string MontarLoteEnvio(const std::string& aNumLote, const std::string& aLoteNotas);
    void ChecarTamanhoLote(const std::string& aLoteNotas);
    // The recipient file of an accepted voiding; a failure is reported and ignored.
    void SalvarInutilizacao(const std::string& aNotaID, const std::string& aPedido,
                            const std::string& aResposta) noexcept;
};

// ---- the telemetry names of the operations -------------------------------------------------
// The names an operation reports under when they differ from its method name.
struct TNomeTelemetria {
    const char* Metodo;
    const char* Ping;   // name of the entry ping
    const char* Falha;  // name of the failure report
};
// The names for a method: the table's entry, else the method name for both.
TNomeTelemetria NomeTelemetria(const std::string& aMetodo);

template <class F>
auto TzebCustomNFe::Operacao(const std::string& aMetodo, F&& f) -> decltype(f()) {
    const TNomeTelemetria nome = NomeTelemetria(aMetodo);
    SendTelemetryPing(nome.Ping);
    try {
        return f();
    } catch (const std::exception& e) {
        ReportarFalha(nome.Falha, e);
        throw;
    }
}

template <class F>
auto TzebCustomNFe::OperacaoComPrefixo(const std::string& aMetodo, const std::string& aPrefixo,
                                       F&& f) -> decltype(f()) {
    const TNomeTelemetria nome = NomeTelemetria(aMetodo);
    SendTelemetryPing(nome.Ping);
    return GuardaComPrefixo(nome.Falha, aPrefixo, std::forward<F>(f));
}

template <class F>
auto TzebCustomNFe::GuardaComPrefixo(const std::string& aFalha, const std::string& aPrefixo,
                                     F&& f) -> decltype(f()) {
    std::string mensagem;
    try {
        return f();
    } catch (const Exception& e) {
        mensagem = aPrefixo + e.Message();
    } catch (const std::exception& e) {
        mensagem = aPrefixo + e.what();
    }
    SendTelemetryException(aFalha, "EzebNFeException", mensagem);
    throw EzebNFeException(mensagem, DiretorioLogErro());
}

#undef ZEB_NFE_PROP

}  // namespace zeb
