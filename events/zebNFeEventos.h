#pragma once
// The events component of the NF-e: the event base that knows the events of a note. It
// checks the input of an event, builds its infEvento, signs it, and files an accepted
// event as the recipient's document. The main component creates it, copies its settings
// into it before every event operation and calls it (through NFeAnexos()).
#include <memory>
#include <string>
#include <vector>

#include "core/zebNFeUtils.h"
#include "events/zebEventos.h"

namespace zeb {

class TzebNFeDanfe;

// Print parameters of the correction letter.
class TzebImpressaoCCeSettings {
public:
    virtual ~TzebImpressaoCCeSettings() = default;
    ZEB_PROPERTY(std::string, LogotipoEmitente, {})
    ZEB_PROPERTY(std::string, ModeloRTM, {})
    ZEB_PROPERTY(int, QtdeCopias, 1)
    ZEB_PROPERTY(std::string, SalvarComo, {})
    ZEB_PROPERTY(std::string, Impressora, {})
    ZEB_PROPERTY(std::string, LineDelimiter, {})
public:
    // "ModeloRTM=", "LogotipoEmitente=" and "QtdeCopias=" lines, each ending with CR LF.
    std::string GetParams() const;
};

// What the check lists of the builders look at.
struct TEntradaEvento {
    std::string Chave, Orgao, Texto, DataHora, Fuso, TpEvento, OrgaoAutor, VersaoAplicativo, Protocolo, Autorizado,
        DataEntrega, NumDoc, Nome, Imagem, IdLote, XmlEnvio;
    int Sequencia = 0;
};

class TzebNFeEventos : public TzebEventos {
public:
    // The print object is the main component's: borrowed, and may be absent.
    TzebNFeEventos(TzebVelkor* aGov, TzebGovUtils* aUtils, TzebEmailSettings* aEmailSettings,
                   TzebNFeDanfe* aDanfeNFe, const std::string& aDiretorioLogErro);
    ~TzebNFeEventos() override;

    std::string RetornaNomeArquivoConfig() const { return "nfeConfig.ini"; }
    std::string ObterTpEvento() override { return FTpEvento; }
    // The current event code (the only state kept between calls).
    void SetTpEvento(const std::string& aTpEvento) { FTpEvento = aTpEvento; }

    // ---- properties ----
    ZEB_PROPERTY(std::string, DiretorioDownloads, {})
    ZEB_PROPERTY(std::string, DiretorioTemporario, {})
    ZEB_PROPERTY(bool, AnexarDanfePDF, false)
public:
    bool SalvarLogsEmDisco = false;
    TOnDownloadNFeEvent OnDownloadNFe;
    TOnXmlCanDestinatarioEvent OnXmlCanDestinatario;
    void SetOnXmlManDestinatario(TOnXmlManDestinatarioEvent aEvent) { fOnXmlManDestinatario = std::move(aEvent); }
    TzebImpressaoCCeSettings& ImpressaoCCeSettings() { return *FImpressaoCCeSettings; }
    void SetImpressaoCCeSettings(std::unique_ptr<TzebImpressaoCCeSettings> v) {
        if (v) FImpressaoCCeSettings = std::move(v);
    }
    TzebAdicionaPedidoProrrogacao& ItensQuantidade() { return *FItensQuantidade; }
    void SetItensQuantidade(std::unique_ptr<TzebAdicionaPedidoProrrogacao> v) {
        if (v) FItensQuantidade = std::move(v);
    }
    TzebNFeDanfe* DanfeNFe() const { return FDanfeNFe; }
    TStringList& PrintSettings() { return FPrintSettings; }

    // ---- input rules ----
    // EzebEventoCheckParams with the message when the condition holds.
    void ValidarParams(bool aCondicao, const std::string& aMensagem);
    static bool SomenteNumero(const std::string& s);
    static bool ValidaFusoHorario(const std::string& s);
    static bool IsXsdDateTime(const std::string& s);
    static bool ValidaDataHoraEvento(const std::string& s);
    // "YYYY-MM-DDThh:mm:ss": an XSD date-time unchanged, empty the clock's now, else the
    // Brazilian "DD/MM/YYYY hh:mm:ss".
    std::string FormataDataHoraEvento(const std::string& s);
    static bool ValidaTpEmisEvento(const std::string& aChave, const std::string& aDataHora);
    // The checks of the cancellation, the manifestation and the extension cancellation.
    void CheckParamsEventos(const std::string& aNaoLido, const std::string& aDataHoraEvento,
                            const std::string& aFusoHorario, const std::string& aChaveNFe);

    // ---- builders ----
    std::string MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                             const std::string& aDataHoraEvento, const std::string& aOrgao, int aSequenciaEvento,
                             const std::string& aFusoHorario);
    // The CC-e template (and its lot "envioCCe.xml"): below vm50a from the "cce" folder.
    std::string LoadTemplateCCe(const std::string& aNome);
    std::string MontarXmlPedidoProrrogacao(const std::string& aChaveNFe, const std::string& aNumProtocolo,
                                           const std::string& aDataHoraEvento, const std::string& aOrgao,
                                           const std::string& aTpEvento, int aSequenciaEvento,
                                           const std::string& aFusoHorario);
    // The XML steps of the senders (no guarded block of their own).
    std::string MontarXmlCancelamento(const std::string& aNotaID, const std::string& aNumProtocolo,
                                      const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                      int aSequenciaEvento, const std::string& aFusoHorario);
    std::string MontarXmlCancelamentoPedidoProrrogacao(const std::string& aChaveNFe, const std::string& aNumProtocolo,
                                                       const std::string& aDataHoraEvento,
                                                       const std::string& aTpEvento, int aSequenciaEvento,
                                                       const std::string& aFusoHorario);
    std::string MontarXmlManifestacao(int aTpEvento, const std::string& aNotaID, const std::string& aCNPJCPF,
                                      const std::string& aJustificativa, const std::string& aDHEvento,
                                      const std::string& aFusoHorario);

    // ---- senders (events/zebNFeEventos_envio.cpp); each returns the answer ----
    // Build, sign and send; the two-argument forms send an event already signed. The lot
    // senders write the recipient file for a "135" whose answer log was saved.
    std::string EnviarCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                          const std::string& aDataHoraEvento, const std::string& aOrgao, const std::string& aIdLote,
                          int aSequenciaEvento, const std::string& aFusoHorario);
    std::string EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe);
    std::string EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlComprovanteEntrega);
    // The full senders of the author-block events (events/zebNFeEventos_autor.cpp).
    std::string EnviarComprovanteEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                         const std::string& aDataHoraEvento, const std::string& aIdLote,
                                         const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
                                         const std::string& aVersaoAplicativo, const std::string& aTpAutor,
                                         const std::string& aFusoHorario, const std::string& aNumDocIdent,
                                         const std::string& aNomeAssinanteComp, const std::string& aLatitude,
                                         const std::string& aLongitude, const std::string& aPathImagemEntrega,
                                         int aSequenciaEvento);
    std::string CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                           const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                           const std::string& aDataHoraEvento, const std::string& aOrgaoAutor,
                                           const std::string& aVersaoAplicativo, const std::string& aTpAutor,
                                           const std::string& aFusoHorario, int aSequenciaEvento);
    std::string EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                      const std::string& aDataHoraEvento, const std::string& aIdLote,
                                      const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                      const std::string& aTpAutor, const std::string& aTpAutorizacao,
                                      const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                      const std::string& aFusoHorario);
    std::string CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlCancelaComprovanteEntrega);
    std::string EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXmlAtorInteressado);
    std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlPedProrrogacao);
    std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                        const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                        const std::string& aOrgao, const std::string& aTpEvento, int aSequenciaEvento,
                                        const std::string& aFusoHorario);
    // The signed EPEC lot; the whole reply.
    std::string EnviarEPEC(const std::string& aXmlEPECAssinado);
    std::string CancelarNFeEvento(const std::string& aIdLote, const std::string& aNotaID,
                                  const std::string& aNumProtocolo, const std::string& aJustificativa,
                                  const std::string& aDataHoraEvento, int aSequenciaEvento,
                                  const std::string& aFusoHorario);
    std::string CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                          const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                          const std::string& aTpEvento, int aSequenciaEvento,
                                          const std::string& aFusoHorario);
    // No size or schema check; the whole reply.
    std::string CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXml);
    // aTpEvento 1 to 4: confirmation, awareness, unknown operation, operation not done.
    std::string ManifestacaoDestinatario(int aTpEvento, const std::string& aChaveNFe, const std::string& aCNPJCPF,
                                         const std::string& aJustificativa, const std::string& aDHEvento,
                                         const std::string& aFusoHorario, int aSequenciaEvento);
    // The fiscal answer to an extension request is not supported: EzebEventosException.
    std::string EnviarEventoFisco(const std::string& aIdLote, const std::string& aChaveNFe,
                                  const std::string& aIdPedido, const std::string& aStatPrazo,
                                  TStringList* aNumItens, TStringList* aStatPedido, TStringList* aRespPedido,
                                  TStringList* aJustStatus, TStringList* aJustStaOutra,
                                  const std::string& aRespCancPedido, const std::string& aStatCancPedido,
                                  const std::string& aJustStatusResp, const std::string& aJustOutra,
                                  const std::string& aDataHoraEvento, const std::string& aOrgao,
                                  const std::string& aTpEvento, int aSequenciaEvento,
                                  const std::string& aFusoHorario);
    std::string MontarXMLEventoFisco(const std::string& aChaveNFe, const std::string& aIdPedido,
                                     const std::string& aStatPrazo, TStringList* aNumItens, TStringList* aStatPedido,
                                     TStringList* aRespPedido, TStringList* aJustStatus, TStringList* aJustStaOutra,
                                     const std::string& aRespCancPedido, const std::string& aStatCancPedido,
                                     const std::string& aJustStatusResp, const std::string& aJustOutra,
                                     const std::string& aDataHoraEvento, const std::string& aOrgao,
                                     const std::string& aTpEvento, int aSequenciaEvento,
                                     const std::string& aFusoHorario);

    // ---- national queries (events/zebNFeEventos_dfe.cpp); each returns the answer ----
    // The retired list of notes addressed to the issuer; an empty aUltNSU asks from "0".
    std::string ConsultarNFeDestinadas(int aIndNFe, int aIndEmi, const std::string& aUltNSU);
    // DF-e distribution after an NSU, of one NSU or of one access key; the key form writes
    // the document it receives to DiretorioDownloads + "/" + key + "-nfe.xml".
    std::string ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                         const std::string& aNSU, TNSUKind aTipoNSU,
                                         const std::string& aChaveConsultada);
    // Up to ten notes by access key (comma text); each note received is written as
    // DiretorioDownloads + "/" + key + "-NFe.xml" (nfeProc) and announced by OnDownloadNFe.
    std::string DownloadNFe(const std::string& aChavesNFe);

    // ---- EPEC (events/zebNFeEventos_epec.cpp) ----
    // The unsigned lot with one event per infNFe of the text, in document order.
    std::string MontarXmlEPEC(const std::string& aIdLote, const std::string& aXmlEnvio, const std::string& aDHEvento,
                              const std::string& aFusoHorario);
    // The signed lot; its idLote from the text, "1" when there is none.
    std::string AssinarEPEC(const std::string& aXmlEPEC);
    // Below vm50a from the template folder without its version folder.
    std::string GetTemplateEPEC(const std::string& aNome);

    // ---- signing ----
    std::string AssinarCCe(const std::string& aXmlCCe);
    std::string AssinarPedidoProrrogacao(const std::string& aXml);

    // ---- recipient files ----
    std::string GerarXMLCCeDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                        const std::string& aLogRetEvento, const std::string& aSalvarComo);
    std::string GerarXMLDestinatarioAtorInteressado(const std::string& aIDEvento, const std::string& aLogEvento,
                                                    const std::string& aLogRetEvento, const std::string& aSalvarComo);
    std::string GerarXMLDestinatarioCancelamentoComprovanteEntrega(const std::string& aIDEvento,
                                                                   const std::string& aLogEvento,
                                                                   const std::string& aLogRetEvento,
                                                                   const std::string& aSalvarComo);
    std::string GerarXMLDestinatarioComprovanteEntrega(const std::string& aIDEvento, const std::string& aLogEvento,
                                                       const std::string& aLogRetEvento,
                                                       const std::string& aSalvarComo);
    std::string GerarXMLEPECDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                         const std::string& aLogRetEvento, const std::string& aSalvarComo);
    std::string GerarXMLManifestoDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                              const std::string& aLogRetEvento, const std::string& aSalvarComo);
    // A file when one of that name exists, else the XML: the first retEvento says 135 or 136.
    bool CheckXmlAutorizado(const std::string& aXml);
    bool CheckXmlImpressao(const std::string& aXml);

    // ---- correction-letter print, export and e-mail (events/zebNFeEventos_impressao.cpp) ----
    // The print parameters of the correction letter, from ImpressaoCCeSettings.
    virtual void LoadImpressaoCCeSettings();
    // aXmlCCe: the recipient file of an authorised correction letter, or its text.
    virtual void ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora);
    virtual void VisualizarCCe(const std::string& aXmlCCe);
    virtual void EditarModeloCCe(const std::string& aXmlCCe);
    // HTML for a target ending in ".htm" or ".html", else PDF. An empty target asks
    // OnEscolherArquivoExportacao; without a name nothing is exported.
    virtual void ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo);
    // Mails the recipient file (with its PDF when AnexarDanfePDF is set) to the e-mail
    // settings' recipient.
    void EnviarEmailCCe(const std::string& aFileName);
    // EnviarEmailCCe with any failure raised as EzebNFeException.
    void EnviarCCeDestinatario(const std::string& aFileName);
    void AtualizaEmailSettings();
    // The host's save dialog (the main component hands its own over).
    TOnEscolherArquivoExportacao OnEscolherArquivoExportacao;

    // ---- folders ----
    void UpdatePathVersaoManual(std::string& aPath);
    std::string GetDiretorioEsquemas();
    std::string GetDiretorioTemplates();
    std::string GetEsquemaEPEC();

    // ---- host events ----
    void DoOnDownloadNFe(const std::string& aFileName);
    void DoOnXmlCanDestinatario(const std::string& aFileName);
    void DoOnXmlManDestinatario(const std::string& aFileName);
    void DoOnLog(const std::string& aNome, const std::string& aId, const std::string& aFileName);

    // The key followed by the image (its file's bytes in MIME Base64, else the text): SHA-1 in Base64.
    std::string HashComprovante(const std::string& aChaveNFe, const std::string& aPathImagemEntrega);

protected:
    std::string MontarXmlEnvioComprovanteEntrega(
        const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aDataHoraEvento,
        const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega, const std::string& aVersaoAplicativo,
        const std::string& aTpAutor, const std::string& aFusoHorario, const std::string& aNumDocIdent,
        const std::string& aNomeAssinanteComp, const std::string& aLatitude, const std::string& aLongitude,
        const std::string& aPathImagemEntrega, int aSequenciaEvento);
    std::string MontarXmlCancelaComprovanteEntrega(const std::string& aChaveNFe, const std::string& aNumProtocoloEvento,
                                                   const std::string& aOrgao, const std::string& aDataHoraEvento,
                                                   const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                                   const std::string& aTpAutor, const std::string& aFusoHorario,
                                                   int aSequenciaEvento);
    std::string MontarXmlEnvioAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                              const std::string& aDataHoraEvento, const std::string& aIdLote,
                                              const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                              const std::string& aTpAutor, const std::string& aTpAutorizacao,
                                              const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                              const std::string& aFusoHorario);
    std::string AssinarComprovanteEntrega(const std::string& aXml);
    std::string AssinarCancelaComprovanteEntrega(const std::string& aXml);
    std::string AssinarAtorInteressado(const std::string& aXml);
    // Sets the code when it is still empty, then signs.
    std::string AssinarComCodigo(const std::string& aXml, const char* aCodigo);
    // The author element: always wrapped, or wrapped from vm60 on.
    std::string Autor(bool aSempreEnvolvido) const;
    // The checks of a builder's list, by their ids ("K1", "O3", ...), in order.
    void Checar(std::initializer_list<const char*> aIds, const TEntradaEvento& aEntrada);
    // Runs the block; any failure becomes EzebEventosException with the message around it.
    std::string Guardado(const char* aMensagem, const std::function<std::string()>& aBloco);
    // The same with the exception class E (a Format text taking the failure's message).
    template <class E>
    std::string GuardadoComo(const char* aMensagem, const std::function<std::string()>& aBloco) {
        std::string resultado, motivo;
        if (Executar(aBloco, resultado, motivo)) return resultado;
        throw E(aMensagem, {motivo}, DiretorioLogErro());
    }
    // Runs the block: true and its result, or false and the failure's message.
    static bool Executar(const std::function<std::string()>& aBloco, std::string& aResultado,
                         std::string& aMotivo);
    std::string DhEvento(const std::string& aDataHora, const std::string& aFuso);

private:
    struct TLoteEvento;
    static const TLoteEvento kLoteCCe, kLoteComprovanteEntrega, kLoteCancelaComprovanteEntrega, kLoteAtorInteressado,
        kLotePedidoProrrogacao;
    std::string EnviarLote(const TLoteEvento& aLote, const std::string& aIdLote, const std::string& aXmlAssinado);
    // Runs the filing of a recipient file; a failure is created as its exception (the
    // exception log, OnError) and does not reach the caller, who has the accepted answer.
    void ArquivarSemFalhar(const std::function<void()>& aArquivar);
    void ArquivarManifestacao(const std::string& aCodigo, const std::string& aChaveNFe, const std::string& aAssinado,
                              const std::string& aResposta);
    // The checks of the two cancellations, then the error-log folder is made.
    void ChecarCancelamento(const std::string& aDataHoraEvento, const std::string& aFuso, const std::string& aChave,
                            const std::string& aNumProtocolo);
    std::string ValorNota(const std::string& aNota, const char* aTag, const char* aPai);
    // The EPEC event of one note; aChave receives its key.
    std::string EventoEPEC(const std::string& aModelo, const std::string& aNota, const std::string& aDHEvento,
                           const std::string& aFusoHorario, std::string& aChave);
    // The text of the first node the path selects; "" when none or the text is no XML.
    std::string XPathTexto(const std::string& aXml, const char* aXPath);
    // The shared print object; EzebEventosException when the component has none.
    TzebNFeDanfe& Danfe();
    // Checks the letter, loads the parameters (plus aMais), hands both over and runs the action.
    void AcaoCCe(const std::string& aXmlCCe, const std::vector<std::string>& aMais, void (TzebNFeDanfe::*aAcao)());
    std::string GerarDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                  const std::string& aLogRetEvento, const std::string& aSalvarComo,
                                  const char* aTemplate, const char* aMensagem);

    // The issuer's CPF or CNPJ check of the addressed-notes query and of the download.
    void ChecarEmissor();
    // The downloads folder, created with its parents when missing.
    std::string PastaDownloads();
    // Writes one retNFe of a download answer as its nfeProc file; false when it is skipped.
    bool SalvarNFeBaixada(const std::string& aRetNFe, const TStringList& aChaves, const std::string& aPasta);
    // The markup (or the text) of the first element of that local name; false when none.
    bool Elemento(const std::string& aXml, const char* aNome, bool aTexto, std::string& aValor);

    TzebNFeDanfe* FDanfeNFe;
    TStringList FPrintSettings;
    std::string FTpEvento;
    TOnXmlManDestinatarioEvent fOnXmlManDestinatario;
    std::unique_ptr<TzebImpressaoCCeSettings> FImpressaoCCeSettings;
    std::unique_ptr<TzebAdicionaPedidoProrrogacao> FItensQuantidade;
};

}  // namespace zeb
