/*
 * Adds the NF-e specifics to the event base and connects the result to the main component. Signing
 * methods supply a default event code and leave the work to the base; recipient methods first
 * require an accepted answer and then let the base build the document. Schema and template folders
 * are derived from the manual version when asked for. At program start a table of hooks is filled,
 * through which the main component creates the events object and copies its settings into it;
 * those settings must be carried over before folders or services are used.
 */
#include "events/zebNFeEventos.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFe.h"
#include "core/zebNFeException.h"
#include "core/zebNFeTemplates.h"
#include "events/zebEventosXML.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// Builds one "Name=Value" line per setting, so two copies give "QtdeCopias=2".
std::string TzebImpressaoCCeSettings::GetParams() const {
    TStringList linhas;
    linhas.Add("ModeloRTM=" + ModeloRTM());
    linhas.Add("LogotipoEmitente=" + LogotipoEmitente());
    linhas.Add("QtdeCopias=" + IntToStr(QtdeCopias()));
    return linhas.Text();
}

// The pointers refer to objects of the creating component and are not released here, so that
// component has to outlive this one. Only the two objects made in the initialiser list belong to
// this class.
TzebNFeEventos::TzebNFeEventos(TzebVelkor* aGov, TzebGovUtils* aUtils, TzebEmailSettings* aEmailSettings,
                               TzebNFeDanfe* aDanfeNFe, const std::string& aDiretorioLogErro)
    : TzebEventos(aGov, aUtils, aEmailSettings),
      FDanfeNFe(aDanfeNFe),
      FImpressaoCCeSettings(std::make_unique<TzebImpressaoCCeSettings>()),
      FItensQuantidade(std::make_unique<TzebAdicionaPedidoProrrogacao>()) {
    SetDiretorioLogErro(aDiretorioLogErro);
}

TzebNFeEventos::~TzebNFeEventos() = default;

// ---- host events -------------------------------------------------------------------------

void TzebNFeEventos::DoOnDownloadNFe(const std::string& aFileName) {
    // The test lets a host leave the event unassigned; calling an empty handler would raise. The
    // other three forwarders follow the same pattern.
    if (OnDownloadNFe) OnDownloadNFe(aFileName);
}
void TzebNFeEventos::DoOnXmlCanDestinatario(const std::string& aFileName) {
    if (OnXmlCanDestinatario) OnXmlCanDestinatario(aFileName);
}
void TzebNFeEventos::DoOnXmlManDestinatario(const std::string& aFileName) {
    if (fOnXmlManDestinatario) fOnXmlManDestinatario(aFileName);
}
void TzebNFeEventos::DoOnLog(const std::string& aNome, const std::string& aId, const std::string& aFileName) {
    if (OnLog) OnLog(aNome, aId, aFileName);
}

// ---- folders -----------------------------------------------------------------------------

void TzebNFeEventos::UpdatePathVersaoManual(std::string& aPath) {
    // Removing an earlier version folder first makes the call repeatable: a path ending in "vm50/"
    // becomes one ending in "vm60/", not in "vm50/vm60/".
    RemoveVersaoManualDoPath(aPath);
    const char* pasta = nullptr;
    switch (VersaoManual()) {
        // vm202a has no folder of its own and shares that of vm30.
        case vm202a:
        case vm30: pasta = "vm30/"; break;
        case vm40: pasta = "vm40/"; break;
        case vm50: pasta = "vm50/"; break;
        case vm50a: pasta = "vm50a/"; break;
        case vm60: pasta = "vm60/"; break;
    }
    // Still null when the version matches no case. Raising here prevents a path without a version
    // folder from being used. A new manual version needs its own case above, or it ends here.
    if (!pasta)
        throw EzebNFeVersaoManualException("Não foi possível completar o processo. A versão do manual não é válida.",
                                           DiretorioLogErro());
    // The folder names end in a slash, so a file name can be appended to the result directly.
    aPath = IncludeTrailingPathDelimiter(aPath) + pasta;
}

std::string TzebNFeEventos::GetDiretorioEsquemas() {
    // Works on a copy: the configured folder stays as the host set it, and a later change of
    // version is picked up by the next call.
    std::string pasta = ExtractFilePath(DiretorioEsquemas());
    UpdatePathVersaoManual(pasta);
    return pasta;
}

std::string TzebNFeEventos::GetDiretorioTemplates() {
    std::string pasta = ExtractFilePath(DiretorioTemplates());
    UpdatePathVersaoManual(pasta);
    return pasta;
}

std::string TzebNFeEventos::GetEsquemaEPEC() {
    // The EPEC schema lies beside the version folders, not inside one, so the version is removed
    // and none is added: "esquemas/vm60/" leads to "esquemas/epec/envEPEC_v1.00.xsd".
    std::string pasta = DiretorioEsquemas();
    RemoveVersaoManualDoPath(pasta);
    return IncludeTrailingPathDelimiter(pasta) + "epec/envEPEC_v1.00.xsd";
}

// ---- signing -----------------------------------------------------------------------------

std::string TzebNFeEventos::AssinarComCodigo(const std::string& aXml, const char* aCodigo) {
    // Fills the code only when none is set; a code already present wins over the one of the
    // calling method. It has to happen before AssinarEvento, which receives nothing but the XML.
    if (FTpEvento.empty()) FTpEvento = aCodigo;
    return AssinarEvento(aXml);
}

std::string TzebNFeEventos::AssinarCCe(const std::string& aXmlCCe) { return AssinarComCodigo(aXmlCCe, "110110"); }
std::string TzebNFeEventos::AssinarComprovanteEntrega(const std::string& aXml) {
    return AssinarComCodigo(aXml, "110130");
}
std::string TzebNFeEventos::AssinarCancelaComprovanteEntrega(const std::string& aXml) {
    return AssinarComCodigo(aXml, "110131");
}
std::string TzebNFeEventos::AssinarAtorInteressado(const std::string& aXml) {
    return AssinarComCodigo(aXml, "110150");
}
// Passes no default because the extension request has more than one code, 111500 and 111501. The
// caller chooses it beforehand.
std::string TzebNFeEventos::AssinarPedidoProrrogacao(const std::string& aXml) { return AssinarEvento(aXml); }

// ---- recipient files ---------------------------------------------------------------------

bool TzebNFeEventos::CheckXmlAutorizado(const std::string& aXml) {
    // A bare log name is looked up in the log folder as the recipient builder does.
    const std::string texto = FileExists(aXml)        ? Utils().LoadFromFile(aXml)
                              : StartsStr("/", aXml) ? aXml
                                                     : TzebEventosXMLLogs::LoadLog(aXml, DiretorioLog());
    // A text that is no XML (a path that names no file) is no authorised answer.
    if (texto.find('<') == std::string::npos) return false;
    // The search is limited to retEvento because the lot carries a cStat too: an answer with 128
    // for the lot and 135 for the event must give "135". The byte-order mark is dropped before the
    // text is read.
    const std::string cStat = Utils().GetValueTag("cStat", Utils().RemoveBOM(texto), "retEvento", 0);
    // Both codes mean that the event was registered: 135 linked to its note, 136 not linked.
    // Anything else, an empty status included, counts as not authorised.
    return cStat == "135" || cStat == "136";
}

bool TzebNFeEventos::CheckXmlImpressao(const std::string& aXml) {
    // Never returns false: the result is either true or an exception.
    if (!CheckXmlAutorizado(aXml)) throw EzebEventoCheckParams("A CCe não está Autorizada.", DiretorioLogErro());
    return true;
}

std::string TzebNFeEventos::GerarDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                              const std::string& aLogRetEvento, const std::string& aSalvarComo,
                                              const char* aTemplate, const char* aMensagem) {
    // Comes before the builder, so a refused event writes no file. The answer is passed on as
    // given and read again there, which is why a name, a path or the XML itself will do.
    if (!CheckXmlAutorizado(aLogRetEvento))
        throw EzebEventoXmlDestinatario(std::string("Não foi possível gerar o XML Destinatário: ") + aMensagem,
                                        DiretorioLogErro());
    return GerarXMLEventoDestinatario(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo, aTemplate);
}

// Generates six public methods that differ only in template and message. The message is appended
// to the common prefix in GerarDestinatario, so it should be a full sentence.
#define ZEB_EVENTOS_DESTINATARIO(Metodo, Template, Mensagem)                                                  \
    std::string TzebNFeEventos::Metodo(const std::string& aIDEvento, const std::string& aLogEvento,            \
                                       const std::string& aLogRetEvento, const std::string& aSalvarComo) {     \
        return GerarDestinatario(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo, Template, Mensagem);        \
    }
ZEB_EVENTOS_DESTINATARIO(GerarXMLCCeDestinatario, "eventoxml_dest.xml", "A CCe não está autorizada.")
ZEB_EVENTOS_DESTINATARIO(GerarXMLDestinatarioAtorInteressado, "eventoxml_dest.xml",
                         "O evento Ator Interessado não está autorizado.")
ZEB_EVENTOS_DESTINATARIO(GerarXMLDestinatarioCancelamentoComprovanteEntrega, "eventoxml_dest.xml",
                         "O cancelamento do comprovante de entrega não está autorizado.")
ZEB_EVENTOS_DESTINATARIO(GerarXMLDestinatarioComprovanteEntrega, "eventoxml_dest.xml",
                         "O comprovante de entrega não está autorizado.")
ZEB_EVENTOS_DESTINATARIO(GerarXMLEPECDestinatario, "manxmlevento_dest.xml", "O EPEC não está autorizado.")
ZEB_EVENTOS_DESTINATARIO(GerarXMLManifestoDestinatario, "manxmlevento_dest.xml",
                         "A Manifestação não está autorizada.")
#undef ZEB_EVENTOS_DESTINATARIO

// ---- registration with the main component ------------------------------------------------

namespace {

// Part of the main component's settings that the events component carries, in this order.
void AtualizaDados(TzebNFe& nfe, TzebNFeEventos& ev) {
    // Copies in one direction, from the main component to the events object, and overwrites what
    // was set there directly. Later changes in the main component arrive only when this runs
    // again.
    ev.SeCNPJ(nfe.CNPJ());
    ev.SetUF(nfe.UF());
    // The web-service state is set to the same UF. The base reads the servers file by this value,
    // so it must follow a change of state.
    ev.SetUFWS(nfe.UF());
    ev.SetVersaoProduto(nfe.Versao());
    ev.SetArquivoServidoresHom(nfe.ArquivoServidoresHom());
    ev.SetArquivoServidoresProd(nfe.ArquivoServidoresProd());
    ev.SetDiretorioEsquemas(nfe.DiretorioEsquemas());
    ev.SetDiretorioTemplates(nfe.DiretorioTemplates());
    ev.SetDiretorioLog(nfe.DiretorioLog());
    // Decides the schema and template folders as well as the envelopes and services used, so it
    // has to match the main component.
    ev.SetVersaoManual(nfe.VersaoManual());
    ev.SetAmbiente(nfe.Ambiente());
    ev.SetValidarEsquemaAntesEnvio(nfe.ValidarEsquemaAntesEnvio());
    ev.SetDiretorioXmlDestinatario(nfe.DiretorioXmlDestinatario());
    ev.SetDiretorioDownloads(nfe.DiretorioDownloadsArmazenado());
    // An unassigned handler is copied as well, which clears one set earlier on the events object.
    ev.OnXmlCanDestinatario = nfe.OnXmlCanDestinatario;
    // Held by reference, so the setters below change the object inside the events component and
    // not a copy.
    TzebImpressaoCCeSettings& cce = ev.ImpressaoCCeSettings();
    TDanfeSettings& danfe = nfe.DanfeSettings();
    cce.SetQtdeCopias(danfe.QtdeCopias());
    cce.SetLogotipoEmitente(danfe.LogotipoEmitente());
    // The correction letter has its own print model; copies, logo and line delimiter are shared
    // with the DANFE.
    cce.SetModeloRTM(danfe.ModeloRTMCCe());
    cce.SetLineDelimiter(danfe.LineDelimiter());
    ev.SetAnexarDanfePDF(nfe.AnexarDanfePDF());
    // Already given to the constructor; repeated so that a folder changed since then is taken
    // over.
    ev.SetDiretorioLogErro(nfe.DiretorioLogErro());
    ev.SetDiretorioTemporario(nfe.DiretorioTemporario());
    ev.OnDownloadNFe = nfe.OnDownloadNFe;
    ev.OnLog = nfe.OnLog;
    ev.SetModoOperacao(nfe.ModoOperacao());
    ev.OnEscolherArquivoExportacao = nfe.OnEscolherArquivoExportacao;
}

// The constant exists only for its initialiser, which runs during static initialisation and fills
// the hook table. If the linker leaves this object file out of a program, the hooks are not set.
const bool kRegistrado = [] {
    TzebNFeAnexos& anexos = NFeAnexos();
    anexos.CriarEventos = [](TzebCustomNFe& nfe) {
        // Hands over addresses of objects reached through nfe, so the events object must not
        // outlive it. The deleter goes along with the pointer, so the slot's holder can destroy
        // the object without knowing its full type.
        return TSlot<TzebNFeEventos>(new TzebNFeEventos(&nfe.GetGov(), &nfe.GetGovUtils(), &nfe.EmailSettings(),
                                                        &nfe.GetDanfeNFe(), nfe.DiretorioLogErro()),
                                     [](TzebNFeEventos* e) { delete e; });
    };
    // A small function instead of direct access, so the main component can switch the flag without
    // including this class.
    anexos.EventosSetSalvarLogs = [](TzebNFeEventos& ev, bool salvar) { ev.SalvarLogsEmDisco = salvar; };
    anexos.EventosSetDiretorioLogErro = [](TzebNFeEventos& ev, const std::string& dir) {
        ev.SetDiretorioLogErro(dir);
    };
    anexos.AtualizaDadosEventos = AtualizaDados;
    return true;
}();

}  // namespace

}  // namespace zeb
