/*
 * Declares the vocabulary that the NF-e components share: plain enumerations, function types for
 * host callbacks, and settings classes for e-mail, printing, the validator window and the
 * certificate name. The enumerations are unscoped, so their values lie directly in the namespace,
 * convert to int without a cast and need names that are unique across the header. The print
 * settings own a COM-related object and fill their model paths on first read. The certificate list
 * calls a handler when its text is set.
 */
#pragma once
// Enumerations, host event types and the settings sub-objects of the NF-e components.
// Ordinals of the enumerations are compared and stored: keep every value in its place.
#include <functional>
#include <memory>
#include <string>

#include "core/zebProperty.h"
#include "core/zebSet.h"
#include "platform/runtime/zebClasses.h"

namespace zeb {

// Only declared here. A unique_ptr may hold an incomplete type as long as the code that destroys
// it sees the full one, which is why TDanfeSettings defines its destructor in the source file.
class TzebGovUtils;

// --- Enumerations of the components ----------------------------------------------------

enum TVersaoManual { vm202a, vm30, vm40, vm50, vm50a, vm60 };

// New values go at the end. TVersaoEsquemaSet takes its size from pl_009k + 1, which is 34 + 1 =
// 35, so a value added after pl_009k must also replace it there.
enum TVersaoEsquema {
    pl_005a, pl_005b, pl_005c, pl_005d, pl_005f,
    pl_006e, pl_006f, pl_006g, pl_006i, pl_006j, pl_006m, pl_006n, pl_006p, pl_006q,
    pl_006r, pl_006s, pl_006t, pl_006u, pl_006v,
    pl_008a, pl_008b, pl_008c, pl_008d, pl_008e, pl_008f, pl_008g, pl_008h, pl_008i,
    pl_008i1, pl_008i2,
    pl_009, pl_009g, pl_009i, pl_009j, pl_009k
};

enum TAmbienteKind { akProducao, akHomologacao };
// Not interchangeable with TTipoEmissao by ordinal: moSVCAN is 1 while teSVCAN is 5, so a
// conversion has to go value by value.
enum TModoOperacao { moNormal, moSVCAN, moSVCRS, moEPEC };
enum TCertificadoKind { ckMemory, ckLocalMachine, ckFile, ckActiveDiretory, ckSmartCard };
enum TTipoRegraKind { rkKorvi, rkSefaz };
enum TLayoutConvKind { lkTXTDic, lkTXTDataSet, lkTXTRec };
enum TNSUKind { nkUltimo, nkEspecifico, nkConsChNFe };
enum TImprimirFrenteVersoKind { fvDesabilitado, fvVertical, fvHorizontal };
enum TUseTLS { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };
enum TLogFilter {
    lfXml, lfNFe, lfEnvLot, lfRec, lfPedRec, lfProRec, lfDen, lfPedCan, lfCan, lfPedInu,
    lfInu, lfPedSit, lfSit, lfPedSta, lfSta, lfCustom
};
enum TParamConsDPEC { pcChaveNFe, pcRegDpec };
enum TAutoUpdaterNFeOption {
    auNFeReiniciarAplicacao, auNFeNaoAtualizarRTMs, auNFeNaoMostrarProgresso
};
enum TTipoAutorizacaoAtorInter { tEAINaoPermite, tEAIPermite };

using TVersaoEsquemaSet = TSet<TVersaoEsquema, pl_009k + 1>;
using TAutoUpdaterNFeOptions = TSet<TAutoUpdaterNFeOption, auNFeNaoMostrarProgresso + 1>;

// --- Enumerations of the document's domain ---------------------------------------------

enum TTipoNFe { tnEntrada, tnSaida };
enum TDestinoOperacao { doInterna, doInterestadual, doExterior };
enum TTipoImpressao {
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica
};
enum TTipoEmissao {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
// Has the same order as TAmbienteKind but is a separate type. The ordinals are 0 and 1, whereas
// the tpAmb field of an NF-e holds 1 or 2.
enum TTipoAmbiente { taProducao, taHomologacao };
enum TFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
enum TConsumidorFinal { cfNao, cfConsumidorFinal };
enum TPresencaComprador {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
    pcPresencialForaEstabelecimento, pcOutros
};
enum TIndIntermed { iiOperacaoSemIntermediador, iiOperacaoEmSiteOuPlataformaDeTerceiros };
enum TProcessoEmissao {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
enum TCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
enum TIndIEDest { inContribuinte, inIsento, inNaoContribuinte };
// The empty value comes first, so a zeroed field means none. In TIndEscala ieNenhum is last, at 2,
// and a zeroed field means ieRelevante.
enum TECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
enum TIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };
enum TIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
enum TTipoViaTransp {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria,
    tvConduto, tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvHandcarry
};
enum TTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
enum TTipoOperacao { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
enum TCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };
enum TTipoArma { taUsoPermitido, taUsoRestrito };

// --- Tax enumerations -------------------------------------------------------------------

enum TOrigemMercadoria {
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70
};
// Ordinals are positions, not tax codes: cst10 is 2 and cst90 is 17. cstVazio is 21, so a zeroed
// field reads as cst00 and the empty value must be assigned explicitly; in TCSOSNIcms the empty
// value is 0.
enum TCstIcms {
    cst00, cst02, cst10, cst15, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst53,
    cst60, cst61, cst70, cst80, cst81, cst90, cstPart10, cstPart90, cstRep41, cstVazio,
    cstICMSOutraUF, cstICMSSN, cstRep60
};
enum TCSOSNIcms {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300,
    csosn400, csosn500, csosn900
};
// The ST enumeration that follows uses another order: dbiPauta is 1 but dbisPauta is 5, so a value
// of one must not be cast to the other.
enum TDeterminacaoBaseIcms {
    dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum
};
enum TDeterminacaoBaseIcmsST {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra,
    dbisMargemValorAgregado, dbisPauta
};
enum TMotivoDesoneracaoICMS {
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora,
    mdiDiplomaticoConsular, mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos,
    mdiOutros, mdiDeficienteCondutor, mdiDeficienteNaoCondutor, mdiOrgaoFomento,
    mdiOlimpiadaRio2016, mdiSolicitadoFisco
};
// Not in numeric order: ipi00, ipi49, ipi50 and ipi99 take 0 to 3 and ipi01 follows at 4, so
// comparing ordinals says nothing about the order of the codes.
enum TCstIpi {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53,
    ipi54, ipi55
};
enum TCstPis {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09,
    pis49, pis50, pis51, pis52, pis53, pis54, pis55, pis56,
    pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67,
    pis70, pis71, pis72, pis73, pis74, pis75, pis98, pis99
};
// Has the same codes in the same places as TCstPis, from 0 for 01 to 32 for 99. A change to one
// enumeration breaks that match unless the other follows.
enum TCstCofins {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09,
    cof49, cof50, cof51, cof52, cof53, cof54, cof55, cof56,
    cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67,
    cof70, cof71, cof72, cof73, cof74, cof75, cof98, cof99
};
enum TIndISS {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade,
    iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm
};
// iiSim is 0 and iiNao is 1, so the value must be compared by name and not tested as a Boolean.
enum TIndIncentivo { iiSim, iiNao };
enum TRegTribISSQN {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais,
    RTISSCooperativa, RTISSMEI, RTISSMEEPP, RTISSNenhum
};
enum TModalidadeFrete {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente,
    mfProprioDestinatario, mfSemFrete
};
enum TFormaPagamento {
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
    fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil,
    fpBoletoBancario, fpDepositoBancario, fpPagamentoInstantaneoPIX,
    fpTransferenciaBancariaCarteiraDigital, fpProgramaFidelidadeCashbackCreditoVirtual,
    fpSemPagamento, fpOutro
};
enum TTpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
enum TBandeiraCartao {
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard,
    bcAura, bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard,
    bcGreenCard, bcHiper, bcJcB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo,
    bcValeCard, bcVerocheque, bcVR, bcTicket, bcOutros
};
// ipOutras belongs here and ipOutros, one letter apart, to TIndicadorProcesso. Both convert to
// int, with values 2 and 4, so a mix-up in an integer comparison would compile.
enum TIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
enum TIndicadorProcesso { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipOutros };

// --- Host events ------------------------------------------------------------------------

using TOnLogEventNFe = std::function<void(const std::string& aNome, const std::string& aID,
                                          const std::string& aFileName)>;
using TOnLogContentEventNFe =
    std::function<void(const std::string& aNome, const std::string& aID,
                       const std::string& aFileName, const std::string& aContent)>;
// The handler may change the certificate name.
using TOnCheckCertificateEventNFe = std::function<void(std::string& CertificateName)>;
using TOnXmlDestinatarioEvent = std::function<void(const std::string& aFileName)>;
using TOnXmlCanDestinatarioEvent = std::function<void(const std::string& aFileName)>;
using TOnXmlManDestinatarioEvent = std::function<void(const std::string& aFileName)>;
using TOnDownloadNFeEvent = std::function<void(const std::string& aFileName)>;
// The transport's request object and the caller's data, both opaque to the system.
using TOnGetValidCertificateNFe = std::function<void(void* HTTPReqResp, void* Data)>;
using TOnSetTextEvent = std::function<void(const std::string& aText)>;
// The host's save dialog of an export, asked with the default extension and the filter:
// the chosen file name, or "" when the user cancelled.
using TOnEscolherArquivoExportacao =
    std::function<std::string(const std::string& aExtensaoPadrao, const std::string& aFiltro)>;
inline constexpr char kExtensaoExportacao[] = "pdf";
// A label and a file pattern separated by the bar; the part in parentheses belongs to the label.
inline constexpr char kFiltroExportacao[] = "Arquivo PDF (*.pdf)|*.pdf";
// The file the host's dialog chose; "" without a dialog (as a cancelled one).
std::string EscolherArquivoExportacao(const TOnEscolherArquivoExportacao& aDialogo);

// --- Settings sub-objects ---------------------------------------------------------------

// E-mail settings. The first twelve properties have virtual accessors so that a
// descendant may keep the values elsewhere. Everything starts empty, 0 or false.
class TzebEmailSettings {
public:
    // Descendants may replace the accessors, and deleting one through a pointer to this class must
    // run the descendant's destructor.
    virtual ~TzebEmailSettings() = default;

    ZEB_VIRTUAL_PROPERTY(std::string, EmailDestinatario, {})
    ZEB_VIRTUAL_PROPERTY(std::string, EmailRemetente, {})
    ZEB_VIRTUAL_PROPERTY(std::string, ServidorSmtp, {})
    ZEB_VIRTUAL_PROPERTY(std::string, Usuario, {})
    ZEB_VIRTUAL_PROPERTY(std::string, Senha, {})
    ZEB_VIRTUAL_PROPERTY(std::string, Assunto, {})
    ZEB_VIRTUAL_PROPERTY(std::string, Mensagem, {})
    ZEB_VIRTUAL_PROPERTY(int, Porta, 0)
    ZEB_VIRTUAL_PROPERTY(bool, Autenticacao, false)
    ZEB_VIRTUAL_PROPERTY(std::string, CCo, {})
    ZEB_VIRTUAL_PROPERTY(std::string, CC, {})
    ZEB_VIRTUAL_PROPERTY(int, TimeOut, 0)
    ZEB_PROPERTY(bool, ConteudoHtml, false)
    ZEB_PROPERTY(bool, UseSecureBlackBox, false)
    ZEB_PROPERTY(int, QtdeTentativas, 0)
    ZEB_PROPERTY(TUseTLS, UseTLS, utNoTLSSupport)
};

// Print settings; GetParams renders them as the key=value print-parameter text.
class TDanfeSettings {
public:
    // Enters COM for the calling thread, and the destructor leaves it again, so create and destroy
    // the object on the same thread.
    TDanfeSettings();
    ~TDanfeSettings();
    // A copy would call CoUninitialize without a CoInitialize of its own, and fUtils can have only
    // one owner.
    TDanfeSettings(const TDanfeSettings&) = delete;
    TDanfeSettings& operator=(const TDanfeSettings&) = delete;

    // The server's utility object, created on first use.
    TzebGovUtils& GetGovUtils();
    // 18 lines "key=value", each followed by CR LF; Booleans "-1"/"0".
    std::string GetParams();
    // "DESABILITADO", "VERTICAL" or "HORIZONTAL"; "DESABILITADO" for any other value.
    std::string GetImprimirFrenteVersoToStr() const;

    // Report models: an empty one is filled with the default model of the base directory
    // when first read, and keeps it.
    const std::string& GetModeloRetrato();
    // Setting an empty string discards the stored path, so the next read looks for the default
    // model again. The other three model setters work alike.
    void SetModeloRetrato(const std::string& v) { fModeloRetrato = v; }
    const std::string& GetModeloPaisagem();
    void SetModeloPaisagem(const std::string& v) { fModeloPaisagem = v; }
    const std::string& GetModeloRetratoCancelamento();
    void SetModeloRetratoCancelamento(const std::string& v) { fModeloRetratoCancelamento = v; }
    const std::string& GetModeloDanfeXmlResumo();
    void SetModeloDanfeXmlResumo(const std::string& v) { fModeloDanfeXmlResumo = v; }

    // Values of 0 or less store the defaults 7 and 68.
    int InfCplMaxRow() const { return fInfCplMaxRow; }
    // Keeps the stored value positive: 12 is stored as 12, while 0 and -5 both store 7. The column
    // setter does the same with 68.
    void SetInfCplMaxRow(int v) { fInfCplMaxRow = v > 0 ? v : 7; }
    int InfCplMaxCol() const { return fInfCplMaxCol; }
    void SetInfCplMaxCol(int v) { fInfCplMaxCol = v > 0 ? v : 68; }

    // Only the properties listed in GetParams reach the parameter text; LineDelimiter and
    // ImprimirObsCont, for example, do not, nor do InfCplMaxRow and InfCplMaxCol.
    // ModeloDanfeSimplificado and ModeloRTMCCe start empty and, unlike the four models above, are
    // not given a default by DefaultModel.
    ZEB_PROPERTY(std::string, LogotipoEmitente, {})
    ZEB_PROPERTY(std::string, FraseContingencia,
                 "Danfe em contingência - Impresso em decorrência de problemas técnicos")
    ZEB_PROPERTY(std::string, FraseHomologacao, "SEM VALOR FISCAL")
    ZEB_PROPERTY(int, QtdeCopias, 1)
    ZEB_PROPERTY(std::string, LineDelimiter, "|")
    ZEB_PROPERTY(bool, ImprimirVolume, false)
    ZEB_PROPERTY(bool, ImprimirDuplicata, true)
    ZEB_PROPERTY(bool, ImprimirUnidadeTributada, false)
    ZEB_PROPERTY(std::string, ModeloDanfeSimplificado, {})
    ZEB_PROPERTY(std::string, ModeloRTMCCe, {})
    ZEB_PROPERTY(bool, MensagemPartilhaAutomatica, false)
    ZEB_PROPERTY(bool, MensagemFCP, false)
    ZEB_PROPERTY(bool, ImprimirObsCont, false)
    ZEB_PROPERTY(TImprimirFrenteVersoKind, ImprimirFrenteVerso, fvDesabilitado)
    ZEB_PROPERTY(bool, ImprimirLocalRetiradaEntrega, true)
    ZEB_PROPERTY(bool, InfCplQuebrarLinhaAut, false)
    ZEB_PROPERTY(std::string, ConfigTextoRodapeDir, {})
    ZEB_PROPERTY(std::string, ConfigTextoRodapeEsq, {})
    ZEB_PROPERTY(bool, MensagemIcmsDesonerado, false)
    ZEB_PROPERTY(std::string, EmailEmitente, {})
    ZEB_PROPERTY(bool, ImprimirVlrTotalDanfeSimplificado, false)

private:
    // Fills the field passed by reference and returns a reference to that same field, so a caller
    // that keeps the result sees later changes made by the setter.
    static const std::string& DefaultModel(std::string& field, const char* relativePath);

    // Null until GetGovUtils is first called; it has to be released before CoUninitialize.
    std::unique_ptr<TzebGovUtils> fUtils;
    std::string fModeloRetrato;
    std::string fModeloPaisagem;
    std::string fModeloRetratoCancelamento;
    std::string fModeloDanfeXmlResumo;
    // The starting values repeat the fallbacks in the setters, so change both places together.
    int fInfCplMaxRow = 7;
    int fInfCplMaxCol = 68;
};

// Height and width of the validator's HTML result window.
class TAuditorSettings {
    ZEB_PROPERTY(std::string, HeightHtml, {})
    ZEB_PROPERTY(std::string, WidthHtml, {})
};

// The certificate name held as the list's text. Setting the text through this class
// stores it and then calls OnSetText with it (once).
class TzebCertStringNFe : public TStringList {
public:
    void SetText(const std::string& text);

    // The handler field is public too, and DoOnSetText reads it directly. A descendant that keeps
    // the handler elsewhere has to override DoOnSetText as well as these accessors.
    virtual void SetOnSetText(TOnSetTextEvent handler) { OnSetText = std::move(handler); }
    virtual TOnSetTextEvent GetOnSetText() const { return OnSetText; }
    virtual ~TzebCertStringNFe() = default;

    TOnSetTextEvent OnSetText;

protected:
    // SetText calls this after storing the text, and an empty handler is skipped. An override that
    // does not call this version keeps OnSetText from running.
    virtual void DoOnSetText(const std::string& aText);
};

}  // namespace zeb
