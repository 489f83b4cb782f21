// The builders of the events with an author block: the delivery proof, its cancellation and
// the interested party, with their full senders. The author's values are free text placed
// into the XML, escaped once.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The offset is trimmed and otherwise passed on as given: " -02:00 " becomes "-02:00", while an
// empty or blank one becomes "-03:00". No format check happens here, so the builders store the
// result in e.Fuso before they call Checar.
std::string OffsetPadrao(const std::string& aFuso) {
    const std::string f = Trim(aFuso);
    return f.empty() ? "-03:00" : f;
}

// An empty value yields no element at all instead of an empty tag, which is how optional fields
// vanish from the event. The value is escaped here and the result is markup, so a caller must
// insert it as it is; escaping it again would turn the tags into text.
std::string ElementoSe(const char* aNome, const std::string& aValor) {
    return aValor.empty() ? "" : Format("<%s>%s</%s>", {aNome, EscapeCaracteres(aValor), aNome});
}

// Base64 in the MIME form: CR LF between lines of 76 characters, none after the last.
std::string Base64Mime(const std::string& aBase64) {
    std::string out;
    // The break goes in front of every line but the first, which leaves none at the end. With 100
    // characters the output is 76, CR LF and 24, 102 in all; with exactly 152 it is two full lines
    // and one break. substr shortens the last piece by itself, and empty input gives empty output.
    for (size_t i = 0; i < aBase64.size(); i += 76) {
        if (i) out += "\r\n";
        out += aBase64.substr(i, 76);
    }
    return out;
}

// This text enters xCondUso without EscapeCaracteres, so it must stay free of characters such as &
// and <. The two literals join into one string, and the space ending the first keeps the words
// apart.
const char* const kCondUsoAtor =
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e";

}  // namespace

// The digest covers the key immediately followed by the image text, with no separator. The line
// breaks added by Base64Mime are part of the hashed data, so a change in line length or break
// style changes the result for the same picture.
std::string TzebNFeEventos::HashComprovante(const std::string& aChaveNFe, const std::string& aPathImagemEntrega) {
    // An argument that names no existing file is taken as the image text itself and is hashed
    // unchanged, without encoding or line breaks.
    const std::string imagem = FileExists(aPathImagemEntrega)
                                   ? Base64Mime(Utils().EncodeBase64(LoadFileToString(aPathImagemEntrega)))
                                   : aPathImagemEntrega;
    return Utils().HashSha1Base64(aChaveNFe + imagem);
}

std::string TzebNFeEventos::MontarXmlEnvioComprovanteEntrega(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aDataHoraEvento,
    const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega, const std::string& aVersaoAplicativo,
    const std::string& aTpAutor, const std::string& aFusoHorario, const std::string& aNumDocIdent,
    const std::string& aNomeAssinanteComp, const std::string& aLatitude, const std::string& aLongitude,
    const std::string& aPathImagemEntrega, int aSequenciaEvento) {
    TEntradaEvento e;
    // The default offset is applied before the checks, so Checar and the later DhEvento calls work
    // with the same value.
    e.Chave = aChaveNFe, e.Orgao = aOrgao, e.DataHora = aDataHoraEvento, e.Fuso = OffsetPadrao(aFusoHorario);
    e.Sequencia = aSequenciaEvento, e.OrgaoAutor = aOrgaoAutor, e.DataEntrega = aDataHoraEntrega;
    e.VersaoAplicativo = aVersaoAplicativo, e.NumDoc = aNumDocIdent, e.Nome = aNomeAssinanteComp;
    e.Imagem = aPathImagemEntrega;
    // The checks run outside Guardado, so their exceptions reach the caller without the generation
    // message around them. They run in list order, which decides the message reported when several
    // inputs are bad.
    Checar({"K1", "K2", "K3", "O1", "O2", "O3", "A1", "A2", "A3", "S", "D", "H1", "F", "C1", "C2", "C3", "H2", "N1",
            "N2", "X1", "X2", "V", "G"},
           e);
    return Guardado("Um problema foi encontrado durante a geração do XML de envio comprovante entrega: \"%s\"", [&] {
        // Loading the template inside the block means that a failure here is also reported with
        // the generation message.
        const std::string modelo = LoadTemplate("evento_enviocomprovanteentrega.xml");
        // Computed once because the template receives it twice, as the event time and again after
        // the hash; both places must carry the same text.
        const std::string dhEvento = DhEvento(aDataHoraEvento, e.Fuso);
        // The arguments fill the template by position, so their order must follow its
        // placeholders. Both coordinates are ready markup from ElementoSe, each dropped on its own
        // when empty, whereas the plain text values are escaped here.
        return Format(modelo, {GerarIdEvento(aChaveNFe, aSequenciaEvento), aOrgao, GetTipoAmbiente(Ambiente()),
                               Autor(false), aChaveNFe, dhEvento, "110130", IntToStr(aSequenciaEvento), aOrgaoAutor,
                               EscapeCaracteres(aTpAutor), EscapeCaracteres(aVersaoAplicativo),
                               DhEvento(aDataHoraEntrega, e.Fuso), EscapeCaracteres(aNumDocIdent),
                               EscapeCaracteres(aNomeAssinanteComp), ElementoSe("latGPS", aLatitude),
                               ElementoSe("longGPS", aLongitude), HashComprovante(aChaveNFe, aPathImagemEntrega),
                               dhEvento});
    });
}

std::string TzebNFeEventos::MontarXmlCancelaComprovanteEntrega(
    const std::string& aChaveNFe, const std::string& aNumProtocoloEvento, const std::string& aOrgao,
    const std::string& aDataHoraEvento, const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
    const std::string& aTpAutor, const std::string& aFusoHorario, int aSequenciaEvento) {
    TEntradaEvento e;
    e.Chave = aChaveNFe, e.Orgao = aOrgao, e.DataHora = aDataHoraEvento, e.Fuso = OffsetPadrao(aFusoHorario);
    e.Sequencia = aSequenciaEvento, e.OrgaoAutor = aOrgaoAutor, e.VersaoAplicativo = aVersaoAplicativo;
    e.Protocolo = aNumProtocoloEvento;
    // Compared with the delivery proof, P is added and H1, H2, N1, N2, X1, X2 and G are left out.
    // DataEntrega, NumDoc, Nome and Imagem stay empty in e, so a check that reads one of them
    // needs that field filled first.
    Checar({"K1", "K2", "K3", "O1", "O2", "O3", "A1", "A2", "A3", "S", "D", "F", "C1", "C2", "C3", "V", "P"}, e);
    return Guardado(
        "Um problema foi encontrado durante a geração do XML de envio do cancelamento comprovante entrega: \"%s\"",
        [&] {
            return Format(LoadTemplate("evento_cancelacomprovanteentrega.xml"),
                          {GerarIdEvento(aChaveNFe, aSequenciaEvento), aOrgao, GetTipoAmbiente(Ambiente()),
                           Autor(false), aChaveNFe, DhEvento(aDataHoraEvento, e.Fuso), "110131",
                           IntToStr(aSequenciaEvento), aOrgaoAutor, EscapeCaracteres(aTpAutor),
                           EscapeCaracteres(aVersaoAplicativo), EscapeCaracteres(aNumProtocoloEvento)});
        });
}

// The lot number plays no part in the event XML; it stays in the signature, and
// EnviarAtorInteressado uses it when it sends the signed event.
std::string TzebNFeEventos::MontarXmlEnvioAtorInteressado(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aDataHoraEvento,
    const std::string& /*aIdLote*/, const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
    const std::string& aTpAutor, const std::string& aTpAutorizacao, const std::string& aVersaoAplicativo,
    int aSequenciaEvento, const std::string& aFusoHorario) {
    TEntradaEvento e;
    e.Chave = aChaveNFe, e.Orgao = aOrgao, e.DataHora = aDataHoraEvento, e.Fuso = OffsetPadrao(aFusoHorario);
    e.Sequencia = aSequenciaEvento, e.OrgaoAutor = aOrgaoAutor, e.Autorizado = aCnpjCpfAutorizado;
    Checar({"K1", "K2", "K3", "O1", "O2", "O3", "A1", "A2", "A3", "S", "D", "F", "C1", "C2", "C3", "Z1", "Z2", "Z3"}, e);
    return Guardado("Um problema foi encontrado durante a geração do XML de envio: \"%s\"", [&] {
        // Only the exact text "1" adds the condition of use; "0", an empty value or " 1" leaves
        // the element out. The result is already markup and goes into the template unescaped.
        const std::string condUso = aTpAutorizacao == "1" ? Format("<xCondUso>%s</xCondUso>", {kCondUsoAtor}) : "";
        // The authorised party's tag comes from GetTagCnpjCpf, whose first argument switches at
        // manual version vm60, so this event's XML differs between versions even for equal input.
        return Format(LoadTemplate("evento_envioatorinteressado.xml"),
                      {GerarIdEvento(aChaveNFe, aSequenciaEvento), aOrgao, GetTipoAmbiente(Ambiente()), Autor(false),
                       aChaveNFe, DhEvento(aDataHoraEvento, e.Fuso), "110150", IntToStr(aSequenciaEvento),
                       aOrgaoAutor, EscapeCaracteres(aTpAutor), EscapeCaracteres(aVersaoAplicativo),
                       GetTagCnpjCpf(VersaoManual() >= vm60, aCnpjCpfAutorizado),
                       EscapeCaracteres(aTpAutorizacao), condUso});
    });
}

// ---- full senders ------------------------------------------------------------------------

std::string TzebNFeEventos::EnviarComprovanteEntrega(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aDataHoraEvento,
    const std::string& aIdLote, const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
    const std::string& aVersaoAplicativo, const std::string& aTpAutor, const std::string& aFusoHorario,
    const std::string& aNumDocIdent, const std::string& aNomeAssinanteComp, const std::string& aLatitude,
    const std::string& aLongitude, const std::string& aPathImagemEntrega, int aSequenciaEvento) {
    // The code is set before building because GerarIdEvento receives only the key and the
    // sequence, and ObterTpEvento hands out this field. Signing fills the code only when it is
    // empty, so one left by an earlier event would otherwise remain. It stays set after the call,
    // even when a step throws.
    FTpEvento = "110130";
    const std::string xml = MontarXmlEnvioComprovanteEntrega(
        aChaveNFe, aOrgao, aDataHoraEvento, aOrgaoAutor, aDataHoraEntrega, aVersaoAplicativo, aTpAutor, aFusoHorario,
        aNumDocIdent, aNomeAssinanteComp, aLatitude, aLongitude, aPathImagemEntrega, aSequenciaEvento);
    // Two arguments select the overload that sends an already signed event, so this is no
    // recursion. If building or signing throws, nothing is sent.
    return EnviarComprovanteEntrega(aIdLote, AssinarComprovanteEntrega(xml));
}

std::string TzebNFeEventos::CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                                       const std::string& aNumProtocoloEvento,
                                                       const std::string& aOrgao, const std::string& aDataHoraEvento,
                                                       const std::string& aOrgaoAutor,
                                                       const std::string& aVersaoAplicativo,
                                                       const std::string& aTpAutor, const std::string& aFusoHorario,
                                                       int aSequenciaEvento) {
    // The cancellation has its own code, one above the 110130 of the proof it cancels. The builder
    // writes the same literal into the XML, so the two must be changed together.
    FTpEvento = "110131";
    const std::string xml =
        MontarXmlCancelaComprovanteEntrega(aChaveNFe, aNumProtocoloEvento, aOrgao, aDataHoraEvento, aOrgaoAutor,
                                           aVersaoAplicativo, aTpAutor, aFusoHorario, aSequenciaEvento);
    return CancelarComprovanteEntrega(aIdLote, AssinarCancelaComprovanteEntrega(xml));
}

// The lot number is the fourth parameter here but the first in CancelarComprovanteEntrega. Nearly
// all parameters are strings, so the compiler accepts swapped arguments silently.
std::string TzebNFeEventos::EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                                  const std::string& aDataHoraEvento, const std::string& aIdLote,
                                                  const std::string& aOrgaoAutor,
                                                  const std::string& aCnpjCpfAutorizado, const std::string& aTpAutor,
                                                  const std::string& aTpAutorizacao,
                                                  const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                                  const std::string& aFusoHorario) {
    FTpEvento = "110150";
    const std::string xml =
        MontarXmlEnvioAtorInteressado(aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor, aCnpjCpfAutorizado,
                                      aTpAutor, aTpAutorizacao, aVersaoAplicativo, aSequenciaEvento, aFusoHorario);
    // The signature is made over the finished XML, so any change to the event belongs in the
    // builder, before this point.
    return EnviarAtorInteressado(aIdLote, AssinarAtorInteressado(xml));
}

}  // namespace zeb
