// The senders of the events: the lot sender shared by the correction letter, the delivery
// proof, its cancellation, the interested party and the extension request; EPEC; the
// cancellation; the extension cancellation; the recipient manifestation.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils_internal.h"
#include "core/zebNFeXmlDestinatario.h"
#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Guards the keys read from the service's answer before EnviarLote and EnviarEPEC use them as file
// names.
bool Chave44(const std::string& s) { return s.size() == 44 && IsDigits(s); }

// The status of the event, not that of the lot. In an answer with <cStat>128</cStat> at the top
// and <cStat>135</cStat> inside retEvento, this path selects 135.
const char* const kCStatRetEvento = "//*[local-name()=\"retEvento\"]//*[local-name()=\"cStat\"]";
// Stricter than the path above: cStat must sit directly in infEvento and that directly in
// retEvento, so a cStat nested elsewhere in the event is not taken.
const char* const kCStatEPEC =
    "//*[local-name()=\"retEvento\"]/*[local-name()=\"infEvento\"]/*[local-name()=\"cStat\"]";

// Pairs of event code and file suffix. ArquivarManifestacao compares the code as text, so each
// code that ManifestacaoDestinatario can send needs a row here to get its suffix.
const char* const kSufixosManifestacao[][2] = {
    {"210200", "-co-mde.xml"}, {"210210", "-ci-mde.xml"}, {"210220", "-do-mde.xml"}, {"210240", "-or-mde.xml"}};

}  // namespace

// One row of the lot senders.
struct TzebNFeEventos::TLoteEvento {
    // Passed to the validation routine, which receives it along with the finished lot.
    const char* Comando;
    // This suffix and the next one serve twice in EnviarLote: as the kind of the log entry and as
    // part of the log file's name.
    const char* SufixoEnvio;
    const char* SufixoRetorno;
    const char* SufixoDestinatario;  // nullptr: no recipient file
    bool CCe;                        // its own lot template and the full check
};
// The only row with CCe set, and so the only one that uses envioCCe.xml, ValidarLoteParaEnvio and
// GerarXMLCCeDestinatario.
const TzebNFeEventos::TLoteEvento TzebNFeEventos::kLoteCCe{"ENVIOCCE", "env-lot", "rec", "-cce.xml", true};
const TzebNFeEventos::TLoteEvento TzebNFeEventos::kLoteComprovanteEntrega{"ENVIOCOMPROVANTEENTREGA", "cent-env",
                                                                          "cent-ret", "-cent.xml", false};
const TzebNFeEventos::TLoteEvento TzebNFeEventos::kLoteCancelaComprovanteEntrega{
    "CANCELACOMPROVANTEENTREGA", "canccent-env", "canccent-ret", "-canccent.xml", false};
const TzebNFeEventos::TLoteEvento TzebNFeEventos::kLoteAtorInteressado{"ENVIOATORINTERESSADO", "atorint-env",
                                                                       "atorint-ret", "-atorint.xml", false};
// Without a recipient suffix EnviarLote returns as soon as the answer is logged; neither the
// status nor the key is read.
const TzebNFeEventos::TLoteEvento TzebNFeEventos::kLotePedidoProrrogacao{"ENVIAPEDIDOPRORROGACAO", "eppenv-lot",
                                                                         "epprec", nullptr, false};

// Wraps the writing of recipient files. By then the service has accepted the event, and an
// exception from a full disk, say, would hide the answer and invite the caller to send the event
// again.
void TzebNFeEventos::ArquivarSemFalhar(const std::function<void()>& aArquivar) {
    try {
        aArquivar();
    } catch (const EzebException&) {
        // Created already: its line is in the exception log and OnError has run.
    } catch (const Exception& e) {
        // The object is built and not thrown: construction alone leaves the log line. It looks
        // unused, but removing it would make the failure vanish. The clause for EzebException
        // stands first so that those are not logged twice.
        EzebEventoXmlDestinatario falha(e.Message(), DiretorioLogErro());
    } catch (const std::exception& e) {
        EzebEventoXmlDestinatario falha(e.what(), DiretorioLogErro());
    }
}

// Used to read a status. A failed search gives an empty text, which equals no accepted code, so
// the caller skips the recipient file and still returns the answer.
std::string TzebNFeEventos::XPathTexto(const std::string& aXml, const char* aXPath) {
    std::string valor;
    try {
        Utils().XPathSelectSingleNode(aXml, aXPath, valor, kNFeNamespaceDecl, true);
    } catch (const Exception&) {
        return "";
    }
    return valor;
}

// Common path of the lot senders: check, wrap, validate, log, send, log the answer, then perhaps
// write the recipient file. Once the answer is logged it is what the method returns, whether or
// not a file is made.
std::string TzebNFeEventos::EnviarLote(const TLoteEvento& aLote, const std::string& aIdLote,
                                       const std::string& aXmlAssinado) {
    // The size is measured on the signed event alone, before the lot template is added around it.
    ValidarTamanhoArquivoEnvio(aXmlAssinado, 500);
    ChecarNumeroLote(aIdLote, "Numero do Lote não pode conter acentos: %s");
    // Both templates take the same two values in the same order, the lot number and then the
    // signed event.
    const std::string modelo = aLote.CCe ? LoadTemplateCCe("envioCCe.xml") : LoadTemplate("evento_envio.xml");
    // The header is removed before validation, so the text that is validated is also the one that
    // is logged and sent.
    const std::string lote = TzebEventosXMLUtils::RemoveHeaderXml(Format(modelo, {aIdLote, aXmlAssinado}));
    if (aLote.CCe)
        ValidarLoteParaEnvio(lote, aLote.Comando);
    else
        ValidarXmlEvento(lote, aLote.Comando);
    // Kept in a variable because the recipient file is later generated from this same log file.
    const std::string logEnvio = Utils().GetLogFileName(aLote.SufixoEnvio, aIdLote);
    // Logged ahead of the send, so the request is on record even when the transmission throws.
    Log(Utils().RemoveBOM(lote), aLote.SufixoEnvio, aIdLote, logEnvio);
    // The envelope comes off here, so the log, the status tests and the caller all get the bare
    // answer.
    const std::string resposta = TzebEventosXMLUtils::Eventos_DesenveloparSOAP(EnviarPorSoap(Utils().Escape(lote)));
    const std::string logRetorno = Utils().GetLogFileName(aLote.SufixoRetorno, aIdLote);
    Log(Utils().RemoveBOM(resposta), aLote.SufixoRetorno, aIdLote, logRetorno);
    if (!aLote.SufixoDestinatario) return resposta;
    // The answer of the signed event decides, and its key names the file.
    const std::string ret = TzebEventosXMLLogs::RetEventoDoEvento(resposta, aXmlAssinado);
    const std::string chave = TzebEventosXMLUtils::GetValueTag("chNFe", ret);
    const std::string pastaLog = Utils().ExpandPath(DiretorioLog());
    // Three conditions for a recipient file: the event has status 135, the answer's log is really
    // on disk, since the generators are given log paths and not texts, and the key is fit to name
    // a file. If one fails, the answer is returned without a file and without an error.
    if (TzebEventosXMLUtils::GetValueTag("cStat", ret) != "135" || !FileExists(pastaLog + logRetorno) ||
        !Chave44(chave))
        return resposta;
    ArquivarSemFalhar([&] {
        // The id and the target path are worked out inside the guarded block, so a failure there
        // does not cost the caller the answer either.
        const std::string id = TzebEventosXMLLogs::IdDoEvento(aXmlAssinado);
        const std::string destino = Utils().ExpandPath(DiretorioXmlDestinatario()) + chave + aLote.SufixoDestinatario;
        if (aLote.CCe)
            GerarXMLCCeDestinatario(id, pastaLog + logEnvio, pastaLog + logRetorno, destino);
        else
            GerarXMLEventoDestinatario(id, pastaLog + logEnvio, pastaLog + logRetorno, destino, "eventoxml_dest.xml");
    });
    return resposta;
}

// ---- full and two-argument lot senders ---------------------------------------------------

std::string TzebNFeEventos::EnviarCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                      const std::string& aDataHoraEvento, const std::string& aOrgao,
                                      const std::string& aIdLote, int aSequenciaEvento,
                                      const std::string& aFusoHorario) {
    // Set before the XML is built and signed, and it stays set afterwards. The two-argument form
    // does not set it.
    FTpEvento = "110110";
    const std::string xml =
        MontarXmlCCe(aChaveNFe, aTextoCorrecao, aDataHoraEvento, aOrgao, aSequenciaEvento, aFusoHorario);
    // Two arguments select the overload below, which expects the event already signed.
    return EnviarCCe(aIdLote, AssinarCCe(xml));
}

std::string TzebNFeEventos::EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe) {
    return EnviarLote(kLoteCCe, aIdLote, aXmlCCe);
}

// This sender and the three short ones after it only choose a row of the lot table. They neither
// build nor sign, so aXml must arrive signed.
std::string TzebNFeEventos::EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXml) {
    return EnviarLote(kLoteComprovanteEntrega, aIdLote, aXml);
}

std::string TzebNFeEventos::CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aXml) {
    return EnviarLote(kLoteCancelaComprovanteEntrega, aIdLote, aXml);
}

std::string TzebNFeEventos::EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXml) {
    return EnviarLote(kLoteAtorInteressado, aIdLote, aXml);
}

std::string TzebNFeEventos::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXml) {
    return EnviarLote(kLotePedidoProrrogacao, aIdLote, aXml);
}

// The lot number comes first here, whereas the full form of EnviarCCe has it in fifth place. As
// the neighbours are strings too, a swapped argument still compiles.
std::string TzebNFeEventos::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                                    const std::string& aNumProtocolo,
                                                    const std::string& aDataHoraEvento, const std::string& aOrgao,
                                                    const std::string& aTpEvento, int aSequenciaEvento,
                                                    const std::string& aFusoHorario) {
    // The member and the argument passed to the builder must be the same type, so both come from
    // aTpEvento.
    FTpEvento = aTpEvento;
    const std::string xml = MontarXmlPedidoProrrogacao(aChaveNFe, aNumProtocolo, aDataHoraEvento, aOrgao, aTpEvento,
                                                       aSequenciaEvento, aFusoHorario);
    return EnviarPedidoProrrogacao(aIdLote, AssinarPedidoProrrogacao(xml));
}

// ---- EPEC --------------------------------------------------------------------------------

std::string TzebNFeEventos::EnviarEPEC(const std::string& aXmlEPECAssinado) {
    // The caller passes the complete signed lot. It is not wrapped in a template or altered on the
    // way, as a change to signed content would invalidate the signature.
    const std::string& lote = aXmlEPECAssinado;
    ValidarTamanhoArquivoEnvio(lote, 500);
    if (!ValidaAssinatura(lote)) throw EzebEventoInvalidSigner("A nota não possui assinatura", DiretorioLogErro());
    // The schema check is optional, while the signature check before it runs on each call.
    if (ValidarEsquemaAntesEnvio()) {
        std::string mensagem;
        try {
            Utils().ValidateSchema(lote, GetURIEsquema(), GetEsquemaEPEC());
        } catch (const Exception& e) {
            // Only the text is kept, and the throw comes after the try block. Whatever kind of
            // error the validator raises, the caller sees a single schema exception.
            mensagem = e.Message();
        }
        if (!mensagem.empty()) throw EzebSchemaValidationException(mensagem, DiretorioLogErro());
    }
    // The lot number is read from the document, since the method has no parameter for it. It is
    // used only for the two logs.
    const std::string idLote = Utils().GetValueTag("idLote", lote, "", 0);
    const std::string logEnvio = Utils().GetLogFileName("epec-env", idLote);
    Log(lote, "epec-env", idLote, logEnvio);
    // Unlike EnviarLote, this sender does not unwrap the answer. The status path begins with "//",
    // so it finds retEvento at whatever depth it lies.
    const std::string resposta = EnviarPorSoap(Utils().Escape(lote));
    const std::string logRetorno = Utils().GetLogFileName("epec-ret", idLote);
    Log(resposta, "epec-ret", idLote, logRetorno);
    const std::string chave = TzebEventosXMLUtils::GetValueTag("chNFe", resposta);
    // For this event the accepted status is 136, not 135. SalvarLogsEmDisco is needed because the
    // recipient file is made from the two logs, and the key comes from the answer, so it is
    // checked before it names a file.
    if (XPathTexto(resposta, kCStatEPEC) == "136" && SalvarLogsEmDisco && Chave44(chave))
        ArquivarSemFalhar([&] {
            GerarXMLEventoDestinatario(chave, logEnvio, logRetorno,
                                       Utils().ExpandPath(DiretorioXmlDestinatario()) + chave + "-epec.xml",
                                       "manxmlevento_dest.xml");
        });
    return resposta;
}

// ---- cancellation ------------------------------------------------------------------------

void TzebNFeEventos::ChecarCancelamento(const std::string& aDataHoraEvento, const std::string& aFuso,
                                        const std::string& aChave, const std::string& aNumProtocolo) {
    // Callers fill in the default time zone first, so the value checked here is the one that goes
    // into the XML.
    CheckParamsEventos(GetUF(), aDataHoraEvento, aFuso, aChave);
    if (aNumProtocolo.empty())
        throw EzebNFeEventosNumeroProtException("Código do Protocolo não pode ser vazio.", DiretorioLogErro());
    // Comes last, so a call with bad arguments leaves no folder behind. CancelarNFeEvento later
    // hands this folder to the object that generates the recipient XML.
    ForceDirectories(DiretorioLogErro());
}

std::string TzebNFeEventos::CancelarNFeEvento(const std::string& aIdLote, const std::string& aNotaID,
                                              const std::string& aNumProtocolo, const std::string& aJustificativa,
                                              const std::string& aDataHoraEvento, int aSequenciaEvento,
                                              const std::string& aFusoHorario) {
    // Only an empty argument gets a default, the lot "1" and the zone "-03:00"; other values go on
    // to the checks as they are.
    const std::string lote = aIdLote.empty() ? "1" : aIdLote;
    const std::string fuso = aFusoHorario.empty() ? "-03:00" : aFusoHorario;
    ChecarCancelamento(aDataHoraEvento, fuso, aNotaID, aNumProtocolo);
    // Reads from the inside out: build, sign, then tidy the signature. The resulting text is both
    // sent and archived, so the recipient's copy holds exactly what the service received.
    const std::string assinado = RemoveEspacosAssinatura(AssinarEvento(
        MontarXmlCancelamento(aNotaID, aNumProtocolo, aJustificativa, aDataHoraEvento, aSequenciaEvento, fuso)));
    const std::string resposta = CancelarEvento(lote, aNotaID, assinado, "", "");
    const std::string cStat = XPathTexto(resposta, kCStatRetEvento);
    // Two statuses count as accepted, 135 and 155. SaveLogToFile is tested before the object is
    // built, so with file logging off no work is done.
    if ((cStat == "135" || cStat == "155") && Utils().SaveLogToFile())
        ArquivarSemFalhar([&] {
            TzebNFeEventoXmlCancelamentoDestinatario destinatario;
            destinatario.SetPathLog(DiretorioLogErro());
            destinatario.SetTemplate(LoadTemplate("eventoxml_dest.xml"));
            destinatario.SetIdNFe("110111" + aNotaID + "01");
            // The request and the answer are handed over as texts from memory, so this path does
            // not depend on log files being found again, as the one in EnviarLote does.
            destinatario.SetLogPedCanc(assinado);
            destinatario.SetLogRetCanc(resposta);
            const std::string xml = destinatario.GerarXmlCancelamentoDestinatario();
            // Leaves only the lambda: no file, no announcement, and the method still returns the
            // answer.
            if (Trim(xml).empty()) return;
            const std::string arquivo = IncludeTrailingPathDelimiter(DiretorioXmlDestinatario()) + aNotaID + "-caneve.xml";
            SalvarXmlDestinatarioEmArquivo(xml, arquivo);
            // Raised after the save, so the path given to the host already has its file.
            DoOnXmlCanDestinatario(arquivo);
        });
    return resposta;
}

// ---- extension cancellation --------------------------------------------------------------

std::string TzebNFeEventos::CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                                      const std::string& aNumProtocolo,
                                                      const std::string& aDataHoraEvento,
                                                      const std::string& aTpEvento, int aSequenciaEvento,
                                                      const std::string& aFusoHorario) {
    // The defaults apply in this form only; the two-argument form takes the lot number as it
    // comes.
    const std::string lote = aIdLote.empty() ? "1" : aIdLote;
    const std::string fuso = aFusoHorario.empty() ? "-03:00" : aFusoHorario;
    ChecarCancelamento(aDataHoraEvento, fuso, aChaveNFe, aNumProtocolo);
    const std::string assinado = RemoveEspacosAssinatura(AssinarEvento(MontarXmlCancelamentoPedidoProrrogacao(
        aChaveNFe, aNumProtocolo, aDataHoraEvento, aTpEvento, aSequenciaEvento, fuso)));
    return CancelarPedidoProrrogacao(lote, assinado);
}

// Takes a signed event, as the full form above supplies. It does not look at the status and makes
// no recipient file: the answer goes back just as the service sent it, and judging it is left to
// the caller.
std::string TzebNFeEventos::CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXml) {
    ChecarNumeroLote(aIdLote, "Numero do Lote não pode conter acento: %s");
    // The lot number is checked outside this block, so its exception keeps its type. Failures from
    // loading the template to logging the answer fall under the prefix given here.
    return nfeutils::Rewrap<EzebNFeException>("Erro ao cancelar Pedido de prorrogação: ", DiretorioLogErro(), [&] {
        const std::string lote =
            TzebEventosXMLUtils::RemoveHeaderXml(Format(LoadTemplate("evento_enviocancelar.xml"), {aIdLote, aXml}));
        Log(lote, "canepp-env", aIdLote, Utils().GetLogFileName("canepp-env", aIdLote));
        const std::string resposta = EnviarPorSoap(Utils().Escape(lote));
        Log(resposta, "canepp-ret", aIdLote, "");
        return resposta;
    });
}

// ---- recipient manifestation -------------------------------------------------------------

std::string TzebNFeEventos::ManifestacaoDestinatario(int aTpEvento, const std::string& aChaveNFe,
                                                     const std::string& aCNPJCPF, const std::string& aJustificativa,
                                                     const std::string& aDHEvento, const std::string& aFusoHorario,
                                                     int /*aSequenciaEvento*/) {
    // The order is part of the interface: callers pass 1 to 4, and 3 selects index 2,
    // tmdDesconhecimentoOperacao. Reordering the list would send a different event for the same
    // argument.
    static const int kCodigos[] = {tmdConfirmacaoOperacao, tmdCienciaOperacao, tmdDesconhecimentoOperacao,
                                   tmdOperacaoNaoRealizada};
    // Must stay ahead of the lookup, as it is what keeps the index within the four entries.
    if (aTpEvento < 1 || aTpEvento > 4)
        throw EzebNFeEventosTipoEventoException("Tipo do evento inválido.Apenas 1,2,3 e 4 são aceitos",
                                                DiretorioLogErro());
    const int codigo = kCodigos[aTpEvento - 1];
    const std::string fuso = aFusoHorario.empty() ? "-03:00" : aFusoHorario;
    CheckParamsEventos(GetUF(), aDHEvento, fuso, aChaveNFe);
    // Only the "operação não realizada" event needs a reason. Surrounding blanks do not count, so
    // "   recusada   " has 8 characters and is refused, but the text is passed on untrimmed.
    if (codigo == tmdOperacaoNaoRealizada && Length(Trim(aJustificativa)) < 15)
        throw EzebNFeEventosJustificativaInvalidException("Justificativa deve possuir no mínimo 15 caracteres.",
                                                          DiretorioLogErro());
    // Both catch clauses store their text here and fall through to the one throw at the end, so
    // failures in building, signing or sending surface as one type. The argument checks come
    // before the try and keep their own types.
    std::string motivo;
    try {
        const std::string assinado = RemoveEspacosAssinatura(
            AssinarEvento(MontarXmlManifestacao(codigo, aChaveNFe, aCNPJCPF, aJustificativa, aDHEvento, fuso)));
        const std::string resposta = EnviarEvento("1", "envio_manifestacaodestinatario.xml", "ENVIOMANDEST", assinado,
                                                  "mandest-env", "mandest-ret");
        const std::string cStat = XPathTexto(resposta, kCStatRetEvento);
        // Either status counts as registered. The archive runs under ArquivarSemFalhar because
        // this try block would otherwise turn a failed file write into a failed send.
        if (cStat == "135" || cStat == "136")
            ArquivarSemFalhar([&] { ArquivarManifestacao(IntToStr(codigo), aChaveNFe, assinado, resposta); });
        return resposta;
    } catch (const Exception& e) {
        motivo = e.Message();
    } catch (const std::exception& e) {
        motivo = e.what();
    }
    throw EzebNFeEventosException(
        "Um problema foi encontrado durante o Envio de Manifestação do Destinatário: \"%s\"", {motivo},
        DiretorioLogErro());
}

// May throw freely, as its caller wraps it in ArquivarSemFalhar. It works from the signed event
// and the answer in memory, not from their logs.
void TzebNFeEventos::ArquivarManifestacao(const std::string& aCodigo, const std::string& aChaveNFe,
                                          const std::string& aAssinado, const std::string& aResposta) {
    TzebNFeEventoXmlManifestacaoDestinatario destinatario;
    destinatario.SetTipoEvento(aCodigo);
    destinatario.SetTemplate(LoadTemplate("manxmlevento_dest.xml"));
    // Code, key and a fixed "01": 6 + 44 + 2 gives 52 characters. The end can be constant because
    // ManifestacaoDestinatario ignores its sequence argument.
    destinatario.SetIdNFe(aCodigo + aChaveNFe + "01");
    destinatario.SetLogPedMan(aAssinado);
    destinatario.SetLogRetMan(aResposta);
    const std::string xml = destinatario.GerarXmlManifestacaoDestinatario(DiretorioLogErro());
    // The setting is tested after generation, so the XML is built even when it will not be saved.
    // In both cases no file is written and the host is not told.
    if (Trim(xml).empty() || !Utils().SaveLogToFile()) return;
    std::string sufixo;
    // For 210210 the file name becomes the key followed by "-ci-mde.xml". A code without a row
    // leaves the suffix empty, and the name would be the bare key.
    for (const auto& s : kSufixosManifestacao)
        if (aCodigo == s[0]) sufixo = s[1];
    const std::string pasta = IncludeTrailingPathDelimiter(DiretorioXmlDestinatario());
    if (!DirectoryExists(pasta)) ForceDirectories(Utils().ExpandPath(pasta));
    const std::string arquivo = pasta + aChaveNFe + sufixo;
    SalvarXmlDestinatarioEmArquivo(xml, arquivo);
    // The last step, so the host hears only of a file whose save did not throw.
    DoOnXmlManDestinatario(arquivo);
}

// ---- the fiscal answer to an extension request --------------------------------------------

// Its layout is not settled and no event built from the known fragments fits the official
// schema, so none is sent.
std::string TzebNFeEventos::EnviarEventoFisco(const std::string&, const std::string&, const std::string&,
                                              const std::string&, TStringList*, TStringList*, TStringList*,
                                              TStringList*, TStringList*, const std::string&, const std::string&,
                                              const std::string&, const std::string&, const std::string&,
                                              const std::string&, const std::string&, int, const std::string&) {
    // Thrown without reading an argument, so null lists make no difference and nothing is logged
    // as sent.
    throw EzebEventosException("O evento de resposta do Fisco ao Pedido de Prorrogação não é suportado.",
                               DiretorioLogErro());
}

std::string TzebNFeEventos::MontarXMLEventoFisco(const std::string&, const std::string&, const std::string&,
                                                 TStringList*, TStringList*, TStringList*, TStringList*, TStringList*,
                                                 const std::string&, const std::string&, const std::string&,
                                                 const std::string&, const std::string&, const std::string&,
                                                 const std::string&, int, const std::string&) {
    // Refuses just as the sender does, so a caller cannot obtain the XML here and send it by
    // another route.
    throw EzebEventosException("O evento de resposta do Fisco ao Pedido de Prorrogação não é suportado.",
                               DiretorioLogErro());
}

}  // namespace zeb
