#pragma once
// TzebCle: builds, validates, logs and sends a CL-e (a batch of NF-e access keys with the
// data of its transport) to the CleCadastro web service. It shares no object with the NF-e
// components: its server and utility objects are its own, created on first use, and every
// use of the server object pushes the component's current settings first.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cle/zebCleType.h"
#include "core/zebProperty.h"
#include "core/zebNFeType.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebIniFiles.h"

namespace zeb {

class TzebVelkor;
class TzebGovUtils;
class TzebCLeImpressao;
struct TChaveConfig;

// The CL-e's print settings.
class TCLeSettings {
    ZEB_PROPERTY(std::string, LogotipoEmitente, {})
    ZEB_PROPERTY(std::string, ModeloRTM, {})
    ZEB_PROPERTY(int, QtdeCopias, 1)
    ZEB_PROPERTY(std::string, SalvarComo, {})
    ZEB_PROPERTY(std::string, Impressora, {})
public:
    // "ModeloRTM=", "LogotipoEmitente=" and "QtdeCopias=" lines, each ending in CR LF.
    std::string GetParams() const;
};

// Stands for the export's save dialog: given the default extension and the filter, the
// chosen file name, or "" when the host chooses none.
using TOnEscolherArquivoExportacaoCLe =
    std::function<std::string(const std::string& aExtensao, const std::string& aFiltro)>;

using TOnLogCLeEvent = std::function<void(const std::string& aNome, const std::string& aID,
                                          const std::string& aFileName, const std::string& aContent)>;

class TzebCle {
public:
    explicit TzebCle(void* AOwner = nullptr);
    virtual ~TzebCle();
    TzebCle(const TzebCle&) = delete;
    TzebCle& operator=(const TzebCle&) = delete;

    // ---- transport data (setters copy into the held objects) ----
    virtual TzebCleModalidade& GetModalidade() { return *FModalidade; }
    virtual void SetModalidade(const TzebCleModalidade& value) { *FModalidade = value; }
    virtual TzebCleTransportador& GetTransportador() { return *FTransportador; }
    virtual void SetTransportador(const TzebCleTransportador& value) { *FTransportador = value; }
    virtual std::string GetUFOrigem() const { return FUFOrigem; }
    virtual void SetUFOrigem(const std::string& value) { FUFOrigem = value; }
    virtual std::string GetUFDestino() const { return FUFDestino; }
    virtual void SetUFDestino(const std::string& value) { FUFDestino = value; }
    TzebCleModalidade& Modalidade() { return GetModalidade(); }
    TzebCleTransportador& Transportador() { return GetTransportador(); }
    std::string UFOrigem() const { return GetUFOrigem(); }
    std::string UFDestino() const { return GetUFDestino(); }
    // Print settings; the setter copies the values into the held object.
    virtual TCLeSettings& GetImpressaoSettings() { return *FImpressaoSettings; }
    virtual void SetImpressaoSettings(const TCLeSettings& value) { *FImpressaoSettings = value; }
    TCLeSettings& ImpressaoSettings() { return GetImpressaoSettings(); }
    // The build version; setting it does nothing.
    virtual std::string GetVersao() const;
    virtual void SetVersao(const std::string&) {}
    std::string Versao() const { return GetVersao(); }

    // ---- settings ----
    TCertificadoKind TipoCertificado() const { return FTipoCertificado; }
    void SetTipoCertificado(TCertificadoKind v) { FTipoCertificado = v; }
    const std::string& CNPJ() const { return FCNPJ; }
    void SetCNPJ(const std::string& v) { FCNPJ = v; }
    // Directories come back expanded against the base directory; an emptied one reads as
    // its default ("Templates\", "Esquemas\", "Log\") and keeps it.
    std::string DiretorioTemplates();
    void SetDiretorioTemplates(const std::string& v) { FDiretorioTemplates = v; }
    std::string DiretorioEsquemas();
    void SetDiretorioEsquemas(const std::string& v) { FDiretorioEsquemas = v; }
    std::string DiretorioLog();
    void SetDiretorioLog(const std::string& v) { FDiretorioLog = v; }
    bool ValidarEsquemaAntesEnvio() const { return FValidarEsquemaAntesEnvio; }
    void SetValidarEsquemaAntesEnvio(bool v) { FValidarEsquemaAntesEnvio = v; }
    bool ConexaoSegura() const { return FConexaoSegura; }
    void SetConexaoSegura(bool v) { FConexaoSegura = v; }
    // The host fills the list; assigning its whole text, once the server object exists,
    // pushes the name and checks the certificate.
    TzebCertStringCLe& NomeCertificado() { return *FNomeCertificado; }
    const std::string& Proxy() const { return FProxy; }
    void SetProxy(const std::string& v) { FProxy = v; }
    const std::string& Usuario() const { return FUsuario; }
    void SetUsuario(const std::string& v) { FUsuario = v; }
    const std::string& Senha() const { return FSenha; }
    void SetSenha(const std::string& v) { FSenha = v; }
    const std::string& PinCode() const { return FPincode; }
    // Stores the PIN and writes it at once to the server object's settings.
    void SetPinCode(const std::string& v);
    TAmbienteKind Ambiente() const { return FAmbiente; }
    void SetAmbiente(TAmbienteKind v) { FAmbiente = v; }
    std::string ArquivoServidoresProd() const;
    void SetArquivoServidoresProd(const std::string& v) { FArquivoServidoresProd = v; }
    std::string ArquivoServidoresHom() const;
    void SetArquivoServidoresHom(const std::string& v) { FArquivoServidoresHom = v; }
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int v) { FTimeOut = v; }
    bool IgnoreInvalidCertificates() const { return FIgnoreInvalidCertificates; }
    void SetIgnoreInvalidCertificates(bool v) { FIgnoreInvalidCertificates = v; }
    const std::string& SectionINI() const { return FSectionINI; }
    void SetSectionINI(const std::string& v) { FSectionINI = v; }
    int handle() const { return Fhandle; }
    void Sethandle(int v) { Fhandle = v; }
    bool SalvarLogsEmDisco() const { return FSalvarLogsEmDisco; }
    void SetSalvarLogsEmDisco(bool v) { FSalvarLogsEmDisco = v; }
    // Errors of the last failed schema validation.
    TStringList& ErrosValidador() { return FErrosValidador; }

    TOnLogCLeEvent OnLog;
    // Asked for the target of an export whose target is empty; unassigned, or answering "",
    // the export does nothing.
    TOnEscolherArquivoExportacaoCLe OnEscolherArquivoExportacao;

    // ---- configuration file ("cleConfig.ini": sections SectionINI or "CLE", and "MAIL") ----
    // nullptr until first used by a load or a save; the setter does nothing.
    zebCleType::TzebEmailSettings* EmailSettings() const { return FEmailSettings.get(); }
    // The object loads and saves go to when no file is named; a host's object is borrowed.
    TCustomIniFile* ConfigINI() const { return FConfigINI; }
    void SetConfigINI(TCustomIniFile* value);
    void LoadConfig(const std::string& aConfigFile);
    void LoadConfig(TCustomIniFile* aIniContent);
    void SaveConfig(const std::string& aConfigFile);
    void SaveConfig(TCustomIniFile* aIniContent);

    // ---- certificates (every failure raises zebCLeException::EzebCertStoreException) ----
    void ListarCertificados(TStringList* aList);
    bool RemoverCertificado(const std::string& CertificateName);
    TDateTime GetVencimentoCertificado();

    // ---- the request road ----
    // Checks the transport data and the comma-separated keys and builds the enviCLe XML.
    virtual std::string MontarXmlCLe(const std::string& aListaChavesNFe);
    // Sends the XML built by MontarXmlCLe; returns the answer document.
    virtual std::string EnviarCLe(const std::string& aXmlCLe);
    // A template file of the template directory, accents removed.
    std::string LoadTemplate(const std::string& aXMLFileName);
    // Empties the destination state and the transport data; settings stay.
    virtual void LimparDados();

    // ---- printing a sent CL-e ----
    // aXmlCLeEnv is the enviCLe sent (or the whole batch request), aXmlCLeRet the answer;
    // each is XML text or the name of a file holding it. The answer must authorise the
    // CL-e (cStat 129). Report failures raise zebCLeException::EzebException.
    virtual void ImprimirCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet,
                             const std::string& aImpressora);
    virtual void VisualizarCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet);
    virtual void EditarModeloCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet);
    // An empty aSalvarComo asks OnEscolherArquivoExportacao; no name, no export.
    virtual void ExportarCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet,
                             const std::string& aSalvarComo);

protected:
    virtual std::string GetSoapEnvelope_Enviar(const std::string& aXml);
    virtual std::string GetWSAddress(const std::string& aService);
    virtual std::string GetPedido_EnviarNota(const std::string& aXml);
    virtual void ValidarLoteParaEnvio(const std::string& aXml);
    virtual void ValidarXmlCLe(const std::string& aXml, const std::string& aComando);
    virtual std::string GetXSDFileName(const std::string& aComando);
    TCustomIniFile& GetServersIni();
    TCustomIniFile& LoadIniFile(const std::string& aFileName);

    // The configuration file a name designates (below the base directory when relative).
    std::string GetFilePath(const std::string& aPath) const;
    void CarregarConfiguracoes();
    void SalvarConfiguracoes();
    zebCleType::TzebEmailSettings& GetEmailSettings();

    // The print parameter lines of every print operation.
    virtual void LoadImpressaoSettings();
    // Both texts checked, unwrapped and joined as "<xmlPrint><xml1>..</xml1><xml2>..</xml2></xmlPrint>".
    virtual std::string PrepararXML(const std::string& aXmlEnv, const std::string& aXmlRet);
    TStringList& ParametrosImpressao() { return FParametrosImpressao; }
    TzebCLeImpressao& GetImpressao();

    void CheckCertificate();
    TzebVelkor& GetGov();
    TzebGovUtils& GetGovUtils();

private:
    std::string Diretorio(std::string& field, const char* padrao) const;
    void MontarTransportador(std::string& cpf, std::string& cnpj, std::string& nome,
                                    std::string& fantasia);
    std::string MontarRodoviario();
    std::string MontarOutro();
    std::string MontarChaves(const std::string& aListaChavesNFe);
    void PushSettings();
    std::string NomeCertificadoAtual() const;
    std::vector<TChaveConfig> ChavesConfig();
    void ComObjetoDoHost(TCustomIniFile& aIni, void (TzebCle::*aPasso)());
    void SetNomeCert(const std::string& aText);
    void AdicionarParametro(const std::string& aChave, const std::string& aValor);
    void ExecutarImpressao(const std::string& aXmlEnv, const std::string& aXmlRet,
                           void (TzebCLeImpressao::*aOperacao)());

    TStringList FErrosValidador;
    std::string FSectionINI;
    bool FValidarEsquemaAntesEnvio = false;
    std::unique_ptr<TzebCertStringCLe> FNomeCertificado;
    std::string FCNPJ;
    std::string FDiretorioTemplates, FDiretorioEsquemas, FDiretorioLog;
    std::string FArquivoServidoresHom, FArquivoServidoresProd;
    std::unique_ptr<TzebVelkor> FGov;
    std::unique_ptr<TzebGovUtils> FUtils;
    TAmbienteKind FAmbiente = akHomologacao;
    std::string FUFDestino, FUFOrigem;
    std::unique_ptr<TzebCleModalidade> FModalidade;
    std::unique_ptr<TzebCleTransportador> FTransportador;
    std::unique_ptr<TIniFile> FServersIni;
    bool FConexaoSegura = true;
    TCertificadoKind FTipoCertificado = ckFile;
    std::string FPincode, FProxy, FSenha, FUsuario;
    int FTimeOut = 0;
    bool FIgnoreInvalidCertificates = false;
    int Fhandle = 0;
    bool FSalvarLogsEmDisco = false;
    std::unique_ptr<TCLeSettings> FImpressaoSettings;
    std::unique_ptr<zebCleType::TzebEmailSettings> FEmailSettings;
    std::unique_ptr<TCustomIniFile> FConfigINIOwned;  // the component's own, when it holds one
    TCustomIniFile* FConfigINI = nullptr;             // in use: the own one or a host's
    bool FCarregando = false;                         // a load defers the certificate check
    TStringList FParametrosImpressao;
    std::unique_ptr<TzebCLeImpressao> FCLeRB;          // created on first print use
};

}  // namespace zeb
