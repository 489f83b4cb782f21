#pragma once
// Event XML held as text: counting and cutting the infEvento elements of a lot, plain tag
// pickers, unwrapping a SOAP reply, escaping, template files and the character-pattern test
// (TzebEventosXMLUtils); reading request and answer logs given as a name, a path or the XML
// itself (TzebEventosXMLLogs); and the procEventoNFe recipient document of an accepted event
// (TzebEventosXmlDestinatario).
//
// The class operations keep no state: each call that needs the server creates its own
// utility object inside the thread's apartment. Their exceptions carry an empty log folder,
// so their lines go to the exception log of the base directory.
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebEventosXMLUtils {
public:
    TzebEventosXMLUtils() = delete;

    // Number of elements whose local name is infEvento.
    static int ObterNumEventos(const std::string& aLote);
    // Markup of the aIndex-th (0 first) infEvento, with the namespaces it uses; "" when out
    // of range.
    static std::string ObterEvento(int aIndex, const std::string& aLote);
    // Markup of the Index-th match of ".//nfx:" + aElemento (nfx: the NF-e namespace).
    static std::string getNotaXPath(int Index, const std::string& aElemento, const std::string& aLote);
    // Text between the first "<tag>" (written exactly so) and the first "</tag>"; "" when
    // either is missing or the end tag comes first.
    static std::string GetValueTag(const std::string& aTag, const std::string& aTxt);
    static std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho,
                                        const std::string& aXML);
    // Markup of the document element, without the XML declaration.
    static std::string RemoveHeaderXml(const std::string& aXml);
    // The first child element of the SOAP body; the input unchanged when there is none or
    // the text cannot be read. Never raises.
    static std::string Eventos_DesenveloparSOAP(const std::string& aXML);
    static std::string EscapeXml(const std::string& aXML);
    static std::string UnEscapeXml(const std::string& aXML);
    // The content of a CDATA section, or the first escaped document of the text unescaped,
    // or the text itself.
    static std::string ExtractEscapedContent(const std::string& aXML);
    static bool IsSignedXml(const std::string& aXml);
    // A template file (name expanded), its accents removed; EzebTemplateNotFoundException
    // when it does not exist.
    static std::string LoadTemplate(const std::string& aXMLFileName);
    // Same length, and per position: "#" a digit, "&" a lowercase letter, "@" an uppercase
    // letter, anything else itself. Counted in characters.
    static bool SeguePadrao(const std::string& aStr, const std::string& aPadrao);
};

class TzebEventosXMLLogs {
public:
    TzebEventosXMLLogs() = default;
    virtual ~TzebEventosXMLLogs() = default;

    // The log's content: an absolute name must exist (EzebEventoLogNotFoundException); the
    // file-name part of any other text is looked up in the expanded log folder, else the
    // text is the XML. A leading byte-order mark is dropped.
    static std::string LoadLog(const std::string& aLog, const std::string& aLogDir);
    // Every evento element of a send log (taken as XML when it holds "<infEvento ID=" in
    // any case, else read with LoadLog), in document order.
    static std::vector<std::string> EventosAssinadosLogEnvio(const std::string& aLogEnvio,
                                                            const std::string& aLogDir);
    // The first of them; "" when none.
    static std::string AchaEventosAssinadaLogEnvio(const std::string& aLogEnvio, const std::string& aLogDir);
    // The first retEnvEvento of the answer log whose markup holds aIdEvento in any case.
    static std::string AchaInfChaveLogConsRec(const std::string& aIdEvento, const std::string& aLogConsRecibo,
                                              const std::string& aLogDir);
    // The retEvento of the answer that answers the signed event (its chNFe, tpEvento and
    // nSeqEvento); the first retEvento when none does; "" when there is none.
    static std::string RetEventoDoEvento(const std::string& aResposta, const std::string& aEventoAssinado);
    // The Id of the first infEvento.
    static std::string IdDoEvento(const std::string& aXml);
    // Id of the first infNFe: whole with aLiteralNFE, else the key behind "NFe".
    static std::string getIDNotaXPath(const std::string& aXmlNota, bool aLiteralNFE);
    // Appends the chNFe of every infEvento of the send log, in document order.
    static void ListaChavesLogEnv(const std::string& aLogEnv, TStringList* aListOut, const std::string& aLogDir);
};

using TOnGenerateXMLDestinatario = std::function<void(const std::string& aFileName, const std::string& aXML)>;

class TzebEventosXmlDestinatario {
public:
    TzebEventosXmlDestinatario() = default;
    virtual ~TzebEventosXmlDestinatario() = default;
    TzebEventosXmlDestinatario(const TzebEventosXmlDestinatario&) = delete;
    TzebEventosXmlDestinatario& operator=(const TzebEventosXmlDestinatario&) = delete;

#define ZEB_EVDEST_PROP(Name)                                             \
    virtual void Set##Name(const std::string& v) { f##Name = v; }         \
    virtual std::string Get##Name() const { return f##Name; }             \
    std::string Name() const { return Get##Name(); }
    ZEB_EVDEST_PROP(Template)
    ZEB_EVDEST_PROP(IdEvento)
    ZEB_EVDEST_PROP(DiretorioLog)
    ZEB_EVDEST_PROP(DiretorioXmlDestinatario)
    ZEB_EVDEST_PROP(LogConsChave)
    ZEB_EVDEST_PROP(LogConsRec)
    ZEB_EVDEST_PROP(LogEnvio)
    ZEB_EVDEST_PROP(SalvarComo)
#undef ZEB_EVDEST_PROP
    virtual void SetOnGenerateXMLDestinatario(TOnGenerateXMLDestinatario v) { fOnGenerateXMLDestinatario = std::move(v); }
    const TOnGenerateXMLDestinatario& OnGenerateXMLDestinatario() const { return fOnGenerateXMLDestinatario; }

    // MontarXmlDestinatario(IdEvento), then SalvarEmArquivo of it; returns the document.
    std::string GerarXmlDestinatario();
    // The template filled with the signed evento of the send log and its retEvento of the
    // answer: the event whose infEvento Id (with or without "ID") or chNFe is aIdEvento,
    // and the retEvento of that event's chNFe, tpEvento and nSeqEvento; the first of each
    // only when none matches. No retEvento gives the event alone.
    std::string MontarXmlDestinatario(const std::string& aIdEvento);
    // Nothing for an empty SalvarComo; OnGenerateXMLDestinatario once after a write.
    void SalvarEmArquivo(const std::string& aXML);

private:
    TzebEventosXMLLogs fXmlLog;
    std::string fLogConsRec, fLogEnvio, fSalvarComo, fLogConsChave, fDiretorioXmlDestinatario,
        fDiretorioLog, fIdEvento, fTemplate;
    TOnGenerateXMLDestinatario fOnGenerateXMLDestinatario;
};

}  // namespace zeb
