// EPEC, the prior-issue contingency declaration: one event per note of a text, the lot, its
// signing, and its folders.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Turns a text of notes into one lot of events and later wraps the signed events again.
// MontarXmlEPEC checks the input, loads the lot and event templates, cuts the text into infNFe
// nodes and has EventoEPEC fill the event template for each, joining the results inside the lot. A
// note that fails stops the whole lot. AssinarEPEC signs such a lot and puts the result into a
// fresh lot template under the same idLote.
const char* const kMensagemEPEC = "Um problema foi encontrado durante a geração do XML de evento EPEC: \"%s\"";

// "<CPF>n</CPF>" for 11 characters, "<CNPJ>n</CNPJ>" for 14; else "".
std::string ElementoDocumento(const std::string& aNumero) {
    if (aNumero.size() == 11) return "<CPF>" + aNumero + "</CPF>";
    if (aNumero.size() == 14) return "<CNPJ>" + aNumero + "</CNPJ>";
    return "";
}

// Notes given one after the other (a batch as text) are read as children of one root; their
// XML declarations go.
std::string UmDocumento(const std::string& aXml) {
    std::string texto = aXml;
    // An XML declaration is legal only at the start of a document, so one left inside the new root
    // would make the text unparseable.
    for (size_t p = texto.find("<?xml"); p != std::string::npos; p = texto.find("<?xml")) {
        const size_t fim = texto.find("?>", p);
        // For a 21-character declaration at p = 0, fim is 19 and 19 + 2 - 0 erases all 21. One
        // that never closes takes the rest of the text with it.
        texto.erase(p, fim == std::string::npos ? std::string::npos : fim + 2 - p);
    }
    return "<notas>" + texto + "</notas>";
}

}  // namespace

std::string TzebNFeEventos::GetTemplateEPEC(const std::string& aNome) {
    if (VersaoManual() >= vm50a) return LoadTemplate(aNome);
    std::string pasta = DiretorioTemplates();
    RemoveVersaoManualDoPath(pasta);
    return LoadTemplate(IncludeTrailingPathDelimiter(pasta) + aNome);
}

std::string TzebNFeEventos::ValorNota(const std::string& aNota, const char* aTag, const char* aPai) {
    return Utils().GetValueTag(aTag, aNota, aPai, 0);
}

std::string TzebNFeEventos::EventoEPEC(const std::string& aModelo, const std::string& aNota,
                                       const std::string& aDHEvento, const std::string& aFusoHorario,
                                       std::string& aChave) {
    std::string id;
    Utils().XPathSelectSingleNode(aNota, "//*[local-name()=\"infNFe\"]/@Id", id, "", true);
    // An Id of "NFe" plus 44 digits leaves the bare key. It also goes out to MontarXmlEPEC, which
    // names the log after the last note's key.
    aChave = ReplaceAll(id, "NFe", "");
    const std::string ufDest = ValorNota(aNota, "UF", "enderDest");
    std::string destinatario, ieDestinatario;
    // A foreign recipient is identified by idEstrangeiro alone: the CNPJ/CPF length test is
    // skipped and ieDestinatario stays empty.
    if (SameText(ufDest, "EX")) {
        destinatario = "<idEstrangeiro>" + ValorNota(aNota, "idEstrangeiro", "dest") + "</idEstrangeiro>";
    } else {
        std::string documento = ValorNota(aNota, "CNPJ", "dest");
        if (documento.empty()) documento = ValorNota(aNota, "CPF", "dest");
        destinatario = ElementoDocumento(documento);
        if (destinatario.empty()) throw Exception("CNPJ/CPF do destinatário é inválido");
        const std::string ie = ValorNota(aNota, "IE", "dest");
        if (!ie.empty() && !SameText(ie, "ISENTO")) ieDestinatario = "<IE>" + ie + "</IE>";
    }
    const std::string dhEvento = FormataDataHoraEvento(aDHEvento);
    std::string dhEmi = ValorNota(aNota, "dhEmi", "");
    // A note with only a date borrows the event's time: dEmi 2024-05-10 and dhEvento
    // 2024-05-11T14:30:00 give 2024-05-10T14:30:00 plus the offset. Copy counts from 1, so the
    // time starts at 12.
    if (dhEmi.empty()) dhEmi = Format("%sT%s%s", {ValorNota(aNota, "dEmi", ""), Copy(dhEvento, 12, 8), aFusoHorario});
    std::string emitente = ValorNota(aNota, "CNPJ", "emit");
    if (emitente.empty()) emitente = ValorNota(aNota, "CPF", "emit");
    const std::string elementoEmitente = ElementoDocumento(emitente);
    if (elementoEmitente.empty()) throw Exception("CNPJ/CPF do emitente é inválido");
    TEntradaEvento e;
    e.Chave = aChave;
    Checar({"K1", "K2", "K3"}, e);
    // The values fill the template's placeholders by position, so this order and evento_epec.xml
    // must change together.
    return Format(aModelo, {GerarIdEvento(aChave, 1), GetTipoAmbiente(Ambiente()), elementoEmitente, aChave,
                            dhEvento + aFusoHorario, LocalList().Values(ValorNota(aNota, "UF", "enderEmit")), dhEmi,
                            ValorNota(aNota, "tpNF", ""), ValorNota(aNota, "IE", "emit"), ufDest, destinatario,
                            ieDestinatario, ValorNota(aNota, "vNF", ""), ValorNota(aNota, "vICMS", "ICMSTot"),
                            ValorNota(aNota, "vST", "")});
}

std::string TzebNFeEventos::MontarXmlEPEC(const std::string& aIdLote, const std::string& aXmlEnvio,
                                          const std::string& aDHEvento, const std::string& aFusoHorario) {
    TEntradaEvento e;
    e.IdLote = aIdLote, e.DataHora = aDHEvento, e.Fuso = aFusoHorario, e.XmlEnvio = aXmlEnvio;
    // L accepts an empty idLote and D an empty date, which later becomes the current time; F
    // refuses an empty offset.
    Checar({"L", "C1", "C2", "C3", "D", "F", "M"}, e);
    FTpEvento = "110140";
    std::string lote, modelo;
    // Guardado takes a block that returns a string, so this one hands both templates out through
    // its captures and returns an empty one.
    Guardado(kMensagemEPEC, [&] {
        lote = GetTemplateEPEC("evento_envio.xml");
        modelo = GetTemplateEPEC("evento_epec.xml");
        return std::string();
    });
    TStringList notas;
    Utils().XPathSelectNodes(UmDocumento(aXmlEnvio), "//*[local-name()=\"infNFe\"]", notas, "", false);
    std::string eventos, chave;
    for (int i = 0; i < notas.Count(); ++i) {
        std::string motivo;
        // The handlers only keep the error text, so that the single throw below serves both; a
        // note that succeeds skips it with continue.
        try {
            eventos += EventoEPEC(modelo, notas[i], aDHEvento, aFusoHorario, chave);
            continue;
        } catch (const Exception& ex) {
            motivo = ex.Message();
        } catch (const std::exception& ex) {
            motivo = ex.what();
        }
        throw EzebEventoCheckParams(
            "Não foi possível montar o EPEC da nota porque o xml de entrada é inválido. Erro: " + motivo,
            DiretorioLogErro());
    }
    // The log holds the notes as passed, written once every note was built.
    Log(aXmlEnvio, "epec-lot", aIdLote, Utils().GetLogFileName("epec-lot", chave));
    return Format(lote, {aIdLote, eventos});
}

std::string TzebNFeEventos::AssinarEPEC(const std::string& aXmlEPEC) {
    const std::string assinados = AssinarEvento(aXmlEPEC);
    std::string idLote = Utils().GetValueTag("idLote", aXmlEPEC, "", 0);
    // MontarXmlEPEC lets an empty idLote through, so the lot may arrive without a number.
    if (idLote.empty()) idLote = "1";
    return Guardado(kMensagemEPEC, [&] { return Format(GetTemplateEPEC("evento_envio.xml"), {idLote, assinados}); });
}

}  // namespace zeb
