#pragma once
// Base of the events component: the configuration the main component copies into it, and
// what every event request shares: templates, signing of the infEvento elements, the lot,
// its checks (certificate, signature, schema, size), the endpoint in the server list, the
// SOAP post with its one repeat after a 404, the logs, the recipient document of an
// accepted event and the note query. What an event holds is the subclass's.
#include <memory>
#include <string>

#include "core/zebNFeType.h"
#include "core/zebProperty.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebDateUtils.h"

namespace zeb {

class TzebVelkor;
class TzebGovUtils;
class TIniFile;

class TzebEventos {
public:
    // The three objects are the main component's: borrowed, never freed here.
    TzebEventos(TzebVelkor* aGov, TzebGovUtils* aUtils, TzebEmailSettings* aEmailSettings);
    virtual ~TzebEventos();
    TzebEventos(const TzebEventos&) = delete;
    TzebEventos& operator=(const TzebEventos&) = delete;

    // ---- published properties (the setters only store) ----
    ZEB_PROPERTY(bool, ValidarEsquemaAntesEnvio, false)
    ZEB_PROPERTY(std::string, UFWS, {})
    ZEB_PROPERTY(TAmbienteKind, Ambiente, akProducao)
    ZEB_PROPERTY(TVersaoManual, VersaoManual, vm60)
    ZEB_PROPERTY(TModoOperacao, ModoOperacao, moNormal)
    ZEB_PROPERTY(std::string, ArquivoServidoresProd, {})
    ZEB_PROPERTY(std::string, ArquivoServidoresHom, {})
    ZEB_PROPERTY(std::string, DiretorioEsquemas, {})
    ZEB_PROPERTY(std::string, DiretorioLog, {})
    ZEB_PROPERTY(std::string, DiretorioTemplates, {})
    ZEB_PROPERTY(std::string, DiretorioXmlDestinatario, {})
    ZEB_PROPERTY(std::string, DiretorioLogErro, {})
    ZEB_PROPERTY(std::string, VersaoProduto, {})
public:
    const std::string& CNPJ() const { return FCNPJ; }
    void SeCNPJ(const std::string& aValue) { FCNPJ = aValue; }
    std::string UF() { return GetUF(); }
    TzebEmailSettings* EmailSettings() const { return FEmailSettings; }
    // Stored for the host; this class does not fire it.
    TOnLogEventNFe OnLog;

    virtual TDateTime GetDataHoraEvento() { return FDataHoraEvento; }
    virtual void SetDataHoraEvento(TDateTime aValue) { FDataHoraEvento = aValue; }
    virtual int GetSeqEvento() { return FSeqEvento; }
    virtual void SetSeqEvento(int aValue) { FSeqEvento = aValue; }
    virtual std::string GetOrgao() { return FOrgao; }
    virtual void SetOrgao(const std::string& aValue) { FOrgao = aValue; }
    virtual std::string GetUF() { return FUF; }
    virtual void SetUF(const std::string& aValue) { FUF = aValue; }

    // UF and UFWS "AN": the next request goes to the national event service.
    void ConfigurarWsNacional();
    // The six-digit code of the event being built.
    virtual std::string ObterTpEvento() = 0;

    // ---- building ----
    // Below vm50a a file (the name itself when it exists, else in the state's template
    // folder); from vm50a the built-in text ("" for a name without one).
    std::string LoadTemplate(const std::string& aNome);
    virtual std::string ObterPastaTemplate();
    // "ID" + event code + key + the sequence in at least two digits.
    virtual std::string GerarIdEvento(const std::string& aChaveNFe, int aSeqEvento);
    // "#" + the 54 characters of the first infEvento Id.
    virtual std::string ObterValorIdEvento(const std::string& aXml);
    virtual int ObterNumEventos(const std::string& aLote);
    virtual std::string ObterEvento(int aIndex, const std::string& aLote);

    // ---- signing ----
    // Every infEvento of the text wrapped, signed and cleaned, in document order.
    virtual std::string AssinarEvento(const std::string& aXml);
    virtual std::string PrepararXMLAssinar(const std::string& aInfEvento);
    virtual std::string LimparXMLAssinado(const std::string& aXml);
    // KeyInfo and SignatureValue without doubled blanks.
    virtual std::string RemoveEspacosAssinatura(const std::string& aXml);

    // ---- sending ----
    // Builds the lot from its template, checks, logs and posts it; the SOAP body's content.
    std::string EnviarEvento(const std::string& aNumLote, const std::string& aTemplateLote,
                             const std::string& aComando, const std::string& aEventos,
                             const std::string& aSufixoEnvio, const std::string& aSufixoRetorno);
    // The same for a cancellation event; its logs are named by the key, every failure is
    // raised as EzebNFeException "Erro ao cancelar NF-e por evento: ...".
    std::string CancelarEvento(const std::string& aNumLote, const std::string& aChaveNFe,
                               const std::string& aEvento, const std::string& aSufixoEnvio,
                               const std::string& aSufixoRetorno);
    virtual std::string EnviarPorSoap(const std::string& aXml);
    // Envelope, endpoint and post; a "Not Found (404)" failure is repeated once. The reply
    // as the server gives it.
    virtual std::string EnviarPorSoap(const std::string& aXml, const std::string& aServico);
    virtual std::string EnveloparSoapEnvio(const std::string& aXml);

    // ---- checks ----
    // Certificate, signature, then schema.
    void ValidarLoteParaEnvio(const std::string& aLote, const std::string& aComando);
    // Schema only; every failure as EzebSchemaValidationException.
    virtual void ValidarXmlEvento(const std::string& aXml, const std::string& aComando);
    void ValidarLoteParaConsultaDestinadas(const std::string& aXml);
    void ValidarLoteParaDFe(const std::string& aXml);
    void ValidarLoteParaDownloadNFe(const std::string& aXml);
    void CheckCertificate();
    virtual std::string GetXSDFileName(const std::string& aComando);
    virtual std::string GetURIEsquema();
    // True, or EzebEventoMaxSizeException when characters / 1000 exceed the limit.
    virtual bool ValidarTamanhoArquivoEnvio(const std::string& aLote, int aLimiteKB);

    // ---- endpoint ----
    virtual std::string ObterEnderecoWS(const std::string& aServico);
    // Whether the key has a value; raises only for a missing server list.
    virtual bool ChecarEnderecoWs(const std::string& aServico);
    TIniFile& GetServersIni();
    void LoadIniFile(const std::string& aArquivo);

    // ---- recipient document and note query ----
    virtual std::string GerarXMLEventoDestinatario(const std::string& aIdEvento, const std::string& aLogEnvio,
                                                   const std::string& aLogConsRec, const std::string& aSalvarComo,
                                                   const std::string& aTemplate);
    virtual std::string ConsultarNFe(const std::string& aChave);
    virtual std::string EnviarConsultaSoap(const std::string& aPedido);
    virtual std::string EnveloparConsultaSoap(const std::string& aPedido);

    // ---- addressed notes, DF-e distribution, NF-e download (events/zebEventos_dfe.cpp) ----
    // Certificate and schema check, request log (id "1"), post, answer log (no id); the
    // answer as the post gives it. Empty suffixes take "cons-env"/"cons-ret",
    // "env-dfe"/"ret-dfe" and "down-env"/"down-ret".
    std::string ConsultarEvento(const std::string& aXml, const std::string& aSufixoEnvio,
                                const std::string& aSufixoRetorno);
    std::string ConsultarDFe(const std::string& aXml, const std::string& aSufixoEnvio,
                             const std::string& aSufixoRetorno);
    std::string DownloadNFeEvento(const std::string& aXml, const std::string& aSufixoEnvio,
                                  const std::string& aSufixoRetorno);
    // The envelopes: the state code goes into the header of the forms that carry one (below
    // vm60, and the national environment's own forms).
    virtual std::string EnveloparConsultaDestSoap(const std::string& aXml);
    virtual std::string EnveloparConsultaDFeSoap(const std::string& aXml);
    virtual std::string EnveloparDownloadSoap(const std::string& aXml);
    virtual std::string ConsultarPorSoap(const std::string& aXml);
    virtual std::string ConsultarDFePorSoap(const std::string& aXml);
    // The same service under its other server-list key, "nfeDistDFeInteresse".
    virtual std::string DistribuicaoDFePorSoap(const std::string& aXml);
    std::string DownloadNFeSoap(const std::string& aXml);

    // ---- telemetry hooks: no behaviour ----
    void SendTelemetryTiming(const std::string& aOperacao, const std::string& aMilissegundos,
                             const std::string& aOrigem);
    void SendTelemetryCommunicationResult(const std::string& aOperacao, const std::string& aCStat,
                                          const std::string& aXMotivo);
    void SendTelemetryCommunicationResultXpath(const std::string& a1, const std::string& a2,
                                               const std::string& a3);

    // The UF code list ("AC=12" ... "AN=91").
    const TStringList& LocalList() const { return FLocalList; }

protected:
    TzebVelkor& Gov() const;
    TzebGovUtils& Utils() const;
    // The state code of UF in the code list.
    std::string CodigoUF();
    // The request and answer logs through the server (written as its settings say).
    void Log(const std::string& aConteudo, const std::string& aSufixo, const std::string& aId,
             const std::string& aArquivo);
    // Accent and digit rule of a lot number, raised as EzebEventoCheckParams.
    void ChecarNumeroLote(const std::string& aNumLote, const char* aMensagemAcento);

private:
    std::string Enviar(const std::string& aNumLote, const std::string& aIdLog, const std::string& aTemplateLote,
                       const std::string& aComando, const std::string& aEventos, const std::string& aSufixoEnvio,
                       const std::string& aSufixoRetorno, const std::string& aOperacao);
    std::string PostarComRepeticao(const std::string& aEnvelope, const std::string& aServicoEndereco,
                                   const std::string& aAcao, const std::string& aResultado,
                                   const std::string& aNamespace);
    std::string SecaoServidores() const;
    struct TConsultaNacional;
    std::string Consultar(const TConsultaNacional& aConsulta, const std::string& aXml,
                          const std::string& aSufixoEnvio, const std::string& aSufixoRetorno);
    // The envelope template with the state code where the form has a header for it.
    std::string EnvelopeNacional(const char* aTemplate, const std::string& aXml);

    std::string FCNPJ;
    TzebEmailSettings* FEmailSettings;
    TDateTime FDataHoraEvento;
    int FSeqEvento = 0;
    std::string FUF;
    std::string FOrgao;
    std::unique_ptr<TIniFile> FServersIni;
    TzebGovUtils* FUtils;
    TzebVelkor* FGov;
    TStringList FLocalList;
};

}  // namespace zeb
