// The main component's event operations that hand over to the events component: signing
// and building the correction letter, the extension items, the event senders and the event
// recipient files.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFe.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebFileUtils.h"

namespace zeb {

// The events component works with its own copy of the settings, so the copy is refreshed before
// the call. Without that step a certificate, UF or environment changed since the last operation
// would not reach it. The other operations below follow the same order, directly or through
// EventosNacional.
std::string TzebNFe::AssinarCCe(const std::string& aXmlCCe) {
    return Operacao("AssinarCCe", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventos().AssinarCCe(aXmlCCe);
    });
}

// The items gather in the events component's list over repeated calls, and the parameter form of
// EnviarPedidoProrrogacao empties that list after a successful send. No settings are copied here,
// because nothing is built or sent yet.
void TzebNFe::AdicionarItens(const std::string& aNumItens, const std::string& aQtdeItens) {
    SendTelemetryPing("AdicionarItens");
    GetNFeEventos().ItensQuantidade().AdicionarItens(aNumItens, aQtdeItens);
}

// This builds the letter and returns its text without sending it. The parameters go on in the
// order they came, and the text is not stripped of accents here, whereas the sending overload that
// takes a text does that first.
std::string TzebNFe::MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                  const std::string& aDataHoraEvento, const std::string& aOrgao, int aSequenciaEvento,
                                  const std::string& aFusoHorario) {
    return Operacao("MontarXmlCCe", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventos().MontarXmlCCe(aChaveNFe, aTextoCorrecao, aDataHoraEvento, aOrgao, aSequenciaEvento,
                                            aFusoHorario);
    });
}

// Each front door copies the settings and returns the events component's text.
#define ZEB_NFE_DESTINATARIO_EVENTO(Metodo, MetodoEventos, Depois)                                             \
    std::string TzebNFe::Metodo(const std::string& aIDEvento, const std::string& aLogEvento,                  \
                                const std::string& aLogRetEvento, const std::string& aSalvarComo) {           \
        return Operacao(#Metodo, [&] {                                                                         \
            AtualizaDadosNFeEventos();                                                                         \
            return Depois(GetNFeEventos().MetodoEventos(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo));   \
        });                                                                                                    \
    }
// These two are passed by name as Depois and expand when the body puts a parenthesis after them.
// They must therefore stay defined until the last use of the main macro. This one hands the text
// back unchanged.
#define ZEB_NFE_TEXTO(x) (x)
// For a text that may start with a byte order mark: the mark is dropped before the text reaches
// the host. The expansion sits inside a member function, which is how GetGovUtils() resolves.
#define ZEB_NFE_SEM_BOM(x) GetGovUtils().RemoveBOM(x)
// The first argument is the public method and also the operation's name, through #Metodo; the
// second is the method called on the events component. In the last three the two names differ, so
// they cannot be merged into one. EPEC is the one case that drops the byte order mark.
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLCCeDestinatario, GerarXMLCCeDestinatario, ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLManifestoDestinatario, GerarXMLManifestoDestinatario, ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLEPECDestinatario, GerarXMLEPECDestinatario, ZEB_NFE_SEM_BOM)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLAtorInteressadoDestinatario, GerarXMLDestinatarioAtorInteressado, ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLComprovanteEntregaDestinatario, GerarXMLDestinatarioComprovanteEntrega,
                            ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLCancelamentoComprovanteEntregaDestinatario,
                            GerarXMLDestinatarioCancelamentoComprovanteEntrega, ZEB_NFE_TEXTO)
#undef ZEB_NFE_SEM_BOM
#undef ZEB_NFE_TEXTO
#undef ZEB_NFE_DESTINATARIO_EVENTO

// ---- the correction letter printed, exported and mailed -------------------------------------

#define ZEB_NFE_CCE(Metodo, Chamada)                                     \
    void TzebNFe::Metodo {                                               \
        Operacao(#Metodo, [&] {                                          \
            AtualizaDadosNFeEventos();                                   \
            const std::string xml = GetXmlEscapadoImpressao(aXmlCCe);    \
            GetNFeEventos().Chamada;                                     \
        });                                                              \
    }
ZEB_NFE_CCE(ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora), ImprimirCCe(xml, aImpressora))
ZEB_NFE_CCE(VisualizarCCe(const std::string& aXmlCCe), VisualizarCCe(xml))
ZEB_NFE_CCE(EditarModeloCCe(const std::string& aXmlCCe), EditarModeloCCe(xml))
ZEB_NFE_CCE(ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo), ExportarCCe(xml, aSalvarComo))
#undef ZEB_NFE_CCE

void TzebNFe::EnviarCCeDestinatario(const std::string& aCCe) {
    // The argument is either the path of a letter's file or the part of its name before
    // "-cce.xml". An existing file wins, so a short name that happens to match a file in the
    // current directory is taken as a path.
    Operacao("EnviarCCeDestinatario", [&] {
        AtualizaDadosNFeEventos();
        TzebNFeEventos& eventos = GetNFeEventos();
        // With no such file, "123" becomes "123-cce.xml" in the events component's recipient
        // folder. Whether that file exists is not tested here. The folder is the one of the events
        // component, which is why the settings are copied first.
        eventos.EnviarCCeDestinatario(FileExists(aCCe) ? aCCe
                                                       : ExpandPath(eventos.DiretorioXmlDestinatario()) + aCCe +
                                                             "-cce.xml");
    });
}

// ---- event senders --------------------------------------------------------------------------

std::string TzebNFe::EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe) {
    // The suffix in the operation name tells this overload apart from the one that takes
    // parameters, while both share the same error prefix. The XML goes on exactly as given, with
    // no accent removal, since changing a signed text would break its signature.
    return OperacaoComPrefixo("EnviarCCe_xml", "Erro ao enviar CCe: ", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventosSefaz().EnviarCCe(aIdLote, aXmlCCe);
    });
}

std::string TzebNFe::EnviarCCe(const std::string& aNotaID, const std::string& aTextoCorrecao,
                               const std::string& aDataHoraEvento, const std::string& aOrgao,
                               const std::string& aIdLote, int aSequenciaEvento, const std::string& aFusoHorario) {
    return OperacaoComPrefixo("EnviarCCe_param", "Erro ao enviar CCe: ", [&] {
        AtualizaDadosNFeEventos();
        // Accents are removed from the correction text before the events component builds the XML.
        // The host's CaracteresRemoverAcentos setting says which characters are affected, so the
        // text sent can differ from the text given.
        const std::string texto = GetGovUtils().DynamicRemoveAccents(aTextoCorrecao, CaracteresRemoverAcentos());
        return GetNFeEventosSefaz().EnviarCCe(aNotaID, texto, aDataHoraEvento, aOrgao, aIdLote, aSequenciaEvento,
                                              aFusoHorario);
    });
}

// Accents are replaced first and escaping comes last, so the sequences that Escape writes are not
// run through the replacement. The result is ready to stand in XML and must not be escaped a
// second time. Cancellation and recipient manifestation both take their justification from here.
std::string TzebNFe::JustificativaEvento(const std::string& aJustificativa) {
    return Escape(GetGovUtils().DynamicRemoveAccents(aJustificativa, CaracteresRemoverAcentos()));
}

std::string TzebNFe::CancelarNFeEvento(const std::string& aNotaID, const std::string& aNumProtocolo,
                                       const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                       int aSequenciaEvento, const std::string& aFusoHorario,
                                       const std::string& aIdLote) {
    return Operacao("CancelarNFeEvento", [&] {
        AtualizaDadosNFeEventos();
        // The batch id is the last parameter of this method but the first of the events call.
        // These are mostly strings, so two swapped arguments would still compile; check the order
        // by name when either signature changes.
        return GetNFeEventosSefaz().CancelarNFeEvento(aIdLote, aNotaID, aNumProtocolo,
                                                      JustificativaEvento(aJustificativa), aDataHoraEvento,
                                                      aSequenciaEvento, aFusoHorario);
    });
}

std::string TzebNFe::EnviarManifestacaoDestinatario(int aTpEvento, const std::string& aNotaID,
                                                    const std::string& aCNPJCPF, const std::string& aJustificativa,
                                                    const std::string& aDataHoraEvento, int aSequenciaEvento,
                                                    const std::string& aFusoHorario, const std::string&) {
    return Operacao("EnviarManifestacaoDestinatario", [&] {
        AtualizaDadosNFeEventos();
        TzebNFeEventos& eventos = GetNFeEventosSefaz();
        // The national service is selected after the settings are copied and before the event is
        // sent. EventosNacional performs the same three steps for the operations further down.
        eventos.ConfigurarWsNacional();
        // The time zone comes before the sequence number in this call, the reverse of the order in
        // which this method receives them.
        return eventos.ManifestacaoDestinatario(aTpEvento, aNotaID, aCNPJCPF, JustificativaEvento(aJustificativa),
                                                aDataHoraEvento, aFusoHorario, aSequenciaEvento);
    });
}

// This form takes a finished XML, so the list filled by AdicionarItens is neither needed nor
// emptied here.
std::string TzebNFe::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlPedProrrogacao) {
    return OperacaoComPrefixo("EnviarPedidoProrrogacao", "Erro ao enviar o Pedido de Prorrogação: ", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventosSefaz().EnviarPedidoProrrogacao(aIdLote, aXmlPedProrrogacao);
    });
}

std::string TzebNFe::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                             const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                             const std::string& aOrgao, TTipoPedidoProrrogacao aTpEvento,
                                             int aSequenciaEvento, const std::string& aFusoHorario) {
    return OperacaoComPrefixo("EnviarPedidoProrrogacao", "Erro ao enviar o Pedido de Prorrogação: ", [&] {
        AtualizaDadosNFeEventos();
        TzebNFeEventos& eventos = GetNFeEventosSefaz();
        // The answer is held in a local variable because the item list still has to be emptied
        // between the send and the return.
        const std::string resposta =
            eventos.EnviarPedidoProrrogacao(aIdLote, aChaveNFe, aNumProtocolo, aDataHoraEvento, aOrgao,
                                            tpEvePedProrrogacaoToStr(aTpEvento), aSequenciaEvento, aFusoHorario);
        // The items belong to one request, and left in place they would be added to the next one.
        // When the send throws, this line is not reached, so the host can try again without a
        // clearing from here.
        eventos.ItensQuantidade().LimparLista();
        return resposta;
    });
}

// The cancellation has its own event type, turned into text by its own function. It refers to a
// request already made and leaves the item list alone.
std::string TzebNFe::CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                               const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                               TTipoCancelamentoPedidoProrrogacao aTpEvento, int aSequenciaEvento,
                                               const std::string& aFusoHorario) {
    return OperacaoComPrefixo(
        "CancelarPedidoProrrogacao", "Erro ao enviar o cancelamento do Pedido de Prorrogação: ", [&] {
            AtualizaDadosNFeEventos();
            return GetNFeEventosSefaz().CancelarPedidoProrrogacao(aIdLote, aChaveNFe, aNumProtocolo, aDataHoraEvento,
                                                                  tpEveCanPedProrrogacaoToStr(aTpEvento),
                                                                  aSequenciaEvento, aFusoHorario);
        });
}

// ---- DF-e distribution ----------------------------------------------------------------------

std::string TzebNFe::ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                              const std::string& aNSU, TNSUKind aTipoNSU) {
    // The empty last argument is the access key, which this query by NSU does not use. aTipoNSU
    // tells the events component how aNSU is to be read.
    return Operacao("ConsultarDistribuicaoDFe", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventosSefaz().ConsultarDistribuicaoDFe(aCodigoUF, aCNPJCPF, aNSU, aTipoNSU, "");
    });
}

std::string TzebNFe::ConsultarDistribuicaoDFeChave(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                                   const std::string& aChave) {
    return Operacao("ConsultarDistribuicaoDFeChave", [&] {
        AtualizaDadosNFeEventos();
        // The same events method serves the query by key: nkConsChNFe selects it, the key goes in
        // the last argument, and fifteen zeros fill the place of the NSU.
        return GetNFeEventosSefaz().ConsultarDistribuicaoDFe(aCodigoUF, aCNPJCPF, "000000000000000", nkConsChNFe,
                                                             aChave);
    });
}

// ---- author-block events, national ----------------------------------------------------------

TzebNFeEventos& TzebNFe::EventosNacional() {
    // The order matters: the settings are copied, then the national service is selected, and the
    // component is returned ready for use. The callers run this inside their operation, so a
    // failure while preparing is reported under the same name and prefix as a failure to send.
    AtualizaDadosNFeEventos();
    TzebNFeEventos& eventos = GetNFeEventosSefaz();
    // The selection is repeated on each call and not remembered, since other senders use the
    // component without it and the settings are copied anew each time.
    eventos.ConfigurarWsNacional();
    return eventos;
}

namespace {
// Both overloads of an operation use the same prefix, so the host sees one wording whichever form
// it calls. The operation names still tell the two apart.
const char* const kErroComprovante = "Erro ao enviar o Comprovante Entrega: ";
const char* const kErroCancComprovante = "Erro ao enviar o Cancelamento do Comprovante Entrega: ";
const char* const kErroAtor = "Erro ao enviar o Ator Interessado: ";
}  // namespace

// The XML is passed on as given. What this adds is the national service, the fresh settings and
// the error prefix.
std::string TzebNFe::EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlComprovanteEntrega) {
    return OperacaoComPrefixo("EnviarComprovanteEntrega_xml", kErroComprovante, [&] {
        return EventosNacional().EnviarComprovanteEntrega(aIdLote, aXmlComprovanteEntrega);
    });
}

std::string TzebNFe::EnviarComprovanteEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                              const std::string& aDataHoraEvento, const std::string& aIdLote,
                                              const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
                                              const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                              const std::string& aNumDocIdent, const std::string& aNomeAssinanteComp,
                                              const std::string& aLatitude, const std::string& aLongitude,
                                              const std::string& aPathImagemEntrega, int aSequenciaEvento,
                                              TTipoAutorCompEntrega aTpAutor) {
    return OperacaoComPrefixo("EnviarComprovanteEntrega", kErroComprovante, [&] {
        // The author type is the last parameter here but goes right after the application version
        // in the call, already turned into text. Latitude and longitude are passed on as strings,
        // without a check of their range or format at this level.
        return EventosNacional().EnviarComprovanteEntrega(
            aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor, aDataHoraEntrega, aVersaoAplicativo,
            tpEveTpAutorCompEntregaToStr(aTpAutor), aFusoHorario, aNumDocIdent, aNomeAssinanteComp, aLatitude,
            aLongitude, aPathImagemEntrega, aSequenciaEvento);
    });
}

std::string TzebNFe::CancelarComprovanteEntrega(const std::string& aIdLote,
                                                const std::string& aXmlCancelamentoComprovanteEntrega) {
    return OperacaoComPrefixo("CancelarComprovanteEntrega_xml", kErroCancComprovante, [&] {
        return EventosNacional().CancelarComprovanteEntrega(aIdLote, aXmlCancelamentoComprovanteEntrega);
    });
}

std::string TzebNFe::CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                                const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                                const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                                const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                                int aSequenciaEvento, TTipoAutorCompEntrega aTpAutor) {
    return OperacaoComPrefixo("CancelarComprovanteEntrega", kErroCancComprovante, [&] {
        // Three neighbours change places here: the event's date goes before the author's organ and
        // the application version, although it is received after them. All are strings, so the
        // compiler would not notice a mix-up.
        return EventosNacional().CancelarComprovanteEntrega(aIdLote, aChaveNFe, aNumProtocoloEvento, aOrgao,
                                                            aDataHoraEvento, aOrgaoAutor, aVersaoAplicativo,
                                                            tpEveTpAutorCompEntregaToStr(aTpAutor), aFusoHorario,
                                                            aSequenciaEvento);
    });
}

std::string TzebNFe::EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXmlAtorInteressado) {
    // The batch id comes first in this form, while the overload below starts with the access key
    // and takes the batch id fourth. Both begin with strings, so the number of arguments is what
    // selects the overload.
    return OperacaoComPrefixo("EnviarAtorInteressado_xml", kErroAtor, [&] {
        return EventosNacional().EnviarAtorInteressado(aIdLote, aXmlAtorInteressado);
    });
}

std::string TzebNFe::EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                           const std::string& aDataHoraEvento, const std::string& aIdLote,
                                           const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                           const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                           TTipoAutorInteressado aTpAutor, TTipoAutorizacaoAtorInter aTpAutorizacao,
                                           const std::string& aFusoHorario) {
    return OperacaoComPrefixo("EnviarAtorInteressado", kErroAtor, [&] {
        // Both enum values are turned into text and placed before the application version, though
        // they are received after the sequence number. Each has its own conversion function, so
        // the two types cannot be exchanged by accident.
        return EventosNacional().EnviarAtorInteressado(
            aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor, aCnpjCpfAutorizado,
            tpEveAutorInteressadoToStr(aTpAutor), tpEveTpAutorizacaoAutorInterToStr(aTpAutorizacao),
            aVersaoAplicativo, aSequenciaEvento, aFusoHorario);
    });
}

std::string TzebNFe::MontarEPEC(const std::string& aIdLote, const std::string& aXmlEnvio,
                                const std::string& aDHEvento, const std::string& aFusoHorario) {
    // First of three steps: the result of this goes to AssinarEPEC, and the signed text from there
    // to EnviarEPEC. Building does not contact the service, so the national configuration is not
    // asked for here.
    return Operacao("MontarEPEC", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventos().MontarXmlEPEC(aIdLote, aXmlEnvio, aDHEvento, aFusoHorario);
    });
}

std::string TzebNFe::AssinarEPEC(const std::string& aXMLEpec) {
    // Signing goes through EventosNacional as well, so the component is already set for the
    // national service when the signature is made, as it will be for the send.
    return Operacao("AssinarEPEC", [&] { return EventosNacional().AssinarEPEC(aXMLEpec); });
}

// The text must already be signed, since it goes to the events component as it is and no signing
// step is called here. A change made to it after AssinarEPEC would invalidate the signature.
std::string TzebNFe::EnviarEPEC(const std::string& aXMLEpecAssinado) {
    return OperacaoComPrefixo("EnviarEPEC", "Erro ao enviar EPEC: ",
                              [&] { return EventosNacional().EnviarEPEC(aXMLEpecAssinado); });
}

}  // namespace zeb
