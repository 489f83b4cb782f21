// The infEvento builders of the correction letter, the cancellation, the ICMS-suspension
// extension request and its cancellation, and the recipient manifestation. Free text placed
// into the XML is escaped once (EscapeCaracteres keeps character references, so text the
// main component already escaped is not escaped twice).
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeTemplates.h"
#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Each event is built by filling the positional placeholders of a template with the Id, the
// environment, the author, the key, the time and the values of its own kind. The correction letter
// and the extension request first run a check list through Checar and then build inside Guardado,
// which reports failures under the message below. The two cancellations and the manifestation load
// and fill their templates directly, so errors there leave as they were thrown. DhEvento, Autor
// and GerarIdEvento supply the shared pieces, and FTpEvento is the state of the object that
// several builders set on the way.
const char* const kMensagemEnvio = "Um problema foi encontrado durante a geração do XML de envio: \"%s\"";

// The correction letter and the extension request call this before rule F, which would refuse an
// empty offset. Blanks around a given offset are cut; its form is left for F to judge.
std::string OffsetPadrao(const std::string& aFuso) {
    const std::string f = Trim(aFuso);
    return f.empty() ? "-03:00" : f;
}

// Line breaks of a correction text become one blank each: the schema allows none.
std::string SemQuebras(const std::string& s) {
    // The pair goes first: "a\r\nb" becomes "a b", while replacing "\n" and "\r" separately would
    // leave two blanks.
    return ReplaceAll(ReplaceAll(ReplaceAll(s, "\r\n", " "), "\n", " "), "\r", " ");
}

}  // namespace

// Turns an exception into a false result with its text in aMotivo; the exception's type is lost.
// When the block throws, aResultado keeps its former value. Something thrown that is neither of
// the two caught types passes through.
bool TzebNFeEventos::Executar(const std::function<std::string()>& aBloco, std::string& aResultado,
                              std::string& aMotivo) {
    try {
        aResultado = aBloco();
        return true;
    } catch (const Exception& e) {
        aMotivo = e.Message();
    } catch (const std::exception& e) {
        aMotivo = e.what();
    }
    return false;
}

std::string TzebNFeEventos::Guardado(const char* aMensagem, const std::function<std::string()>& aBloco) {
    return GuardadoComo<EzebEventosException>(aMensagem, aBloco);
}

// From vm60 on the flag is true for each caller. Below that it depends on the argument: the
// correction letter passes true, the cancellations and the extension request pass false.
std::string TzebNFeEventos::Autor(bool aSempreEnvolvido) const {
    return GetTagCnpjCpf(aSempreEnvolvido || VersaoManual() >= vm60, CNPJ());
}

// The offset is only appended and the time is not converted: 2024-05-10T14:30:00 with -03:00 gives
// 2024-05-10T14:30:00-03:00. An empty offset leaves the time without one.
std::string TzebNFeEventos::DhEvento(const std::string& aDataHora, const std::string& aFuso) {
    return FormataDataHoraEvento(aDataHora) + aFuso;
}

std::string TzebNFeEventos::LoadTemplateCCe(const std::string& aNome) {
    // Manuals from vm50a on go through TzebNFeTemplates. Older ones read a file per state, so for
    // UF "SP" the path ends in cce/SP/ plus the name.
    if (VersaoManual() >= vm50a) return TzebNFeTemplates::LoadTemplate(VersaoManual(), GetUF(), aNome, nullptr);
    std::string pasta = DiretorioTemplates();
    RemoveVersaoManualDoPath(pasta);
    const std::string arquivo = Utils().ExpandPath(IncludeTrailingPathDelimiter(pasta) + "cce/" + GetUF() + "/") + aNome;
    if (!FileExists(arquivo))
        throw EzebEventoFileNotFoundException("Arquivo de template não encontrado: %s", {arquivo}, DiretorioLogErro());
    // Accents are removed from the template only; the values are placed into it afterwards.
    return Utils().RemoveAccents(Utils().LoadFromFile(arquivo));
}

std::string TzebNFeEventos::MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                         const std::string& aDataHoraEvento, const std::string& aOrgao,
                                         int aSequenciaEvento, const std::string& aFusoHorario) {
    const std::string fuso = OffsetPadrao(aFusoHorario);
    FTpEvento = "110110";
    TEntradaEvento e;
    e.Chave = aChaveNFe, e.Orgao = aOrgao, e.Texto = aTextoCorrecao, e.Sequencia = aSequenciaEvento;
    e.DataHora = aDataHoraEvento, e.Fuso = fuso;
    // The checks stay outside Guardado, so a refused value reaches the caller as
    // EzebEventoCheckParams with the rule's own message. T2 measures the text as passed, before
    // the replacements and escaping below.
    Checar({"K1", "K2", "K3", "O1", "O2", "O3", "C1", "C2", "C3", "T1", "T2", "S", "D", "F"}, e);
    return Guardado(kMensagemEnvio, [&] {
        const std::string modelo = LoadTemplateCCe("eventoCCe.xml");
        // The en dash becomes a hyphen: the authority's pattern refuses it in any form.
        const std::string texto = SemQuebras(EscapeCaracteres(ReplaceAll(aTextoCorrecao, "\u2013", "-")));
        return Format(modelo, {GerarIdEvento(aChaveNFe, aSequenciaEvento), aOrgao, GetTipoAmbiente(Ambiente()),
                               Autor(true), aChaveNFe, DhEvento(aDataHoraEvento, fuso), IntToStr(aSequenciaEvento),
                               texto});
    });
}

std::string TzebNFeEventos::MontarXmlCancelamento(const std::string& aNotaID, const std::string& aNumProtocolo,
                                                  const std::string& aJustificativa,
                                                  const std::string& aDataHoraEvento, int aSequenciaEvento,
                                                  const std::string& aFusoHorario) {
    FTpEvento = "110111";
    // No check list and no default offset apply here, so the caller must pass values fit for the
    // event. A date that cannot be read makes FormataDataHoraEvento throw.
    return Format(LoadTemplate("evento_cancelar.xml"),
                  {GerarIdEvento(aNotaID, aSequenciaEvento), GetCodeUF(GetUF()), GetTipoAmbiente(Ambiente()),
                   Autor(false), aNotaID, DhEvento(aDataHoraEvento, aFusoHorario), FTpEvento,
                   IntToStr(aSequenciaEvento), EscapeCaracteres(aNumProtocolo), EscapeCaracteres(aJustificativa)});
}

std::string TzebNFeEventos::MontarXmlPedidoProrrogacao(const std::string& aChaveNFe, const std::string& aNumProtocolo,
                                                       const std::string& aDataHoraEvento, const std::string& aOrgao,
                                                       const std::string& aTpEvento, int aSequenciaEvento,
                                                       const std::string& aFusoHorario) {
    const std::string fuso = OffsetPadrao(aFusoHorario);
    TEntradaEvento e;
    e.Chave = aChaveNFe, e.Orgao = aOrgao, e.Sequencia = aSequenciaEvento, e.DataHora = aDataHoraEvento;
    e.Fuso = fuso, e.TpEvento = aTpEvento;
    Checar({"K1", "K2", "K3", "O1", "O2", "O3", "I1", "I2", "Q1", "Q2", "S", "D", "F", "E1", "E2"}, e);
    return Guardado(kMensagemEnvio, [&] {
        const std::string modelo = LoadTemplate("evento_pedidoprorrogacao.xml");
        const TStringList& itens = ItensQuantidade().itens();
        const TStringList& quantidades = ItensQuantidade().quantidade();
        std::string pedidos;
        for (int i = 0; i < itens.Count(); ++i) {
            // Items and quantities are paired by index. Q1 and Q2 prove only that there are
            // quantities and that none is empty, not that there are enough: items 1 and 3 with the
            // single quantity 10 throw at i = 1, for item 3. Quantities beyond the last item are
            // not read.
            if (i >= quantidades.Count())
                throw EzebEventoCheckParams("Quantidade não informada para o item %s", {itens[i]}, DiretorioLogErro());
            pedidos += Format("<itemPedido numItem=\"%s\"><qtdeItem>%s</qtdeItem></itemPedido>",
                              {EscapeCaracteres(itens[i]), EscapeCaracteres(quantidades[i])});
        }
        return Format(modelo, {GerarIdEvento(aChaveNFe, aSequenciaEvento), aOrgao, GetTipoAmbiente(Ambiente()),
                               Autor(false), aChaveNFe, DhEvento(aDataHoraEvento, fuso), aTpEvento,
                               IntToStr(aSequenciaEvento), EscapeCaracteres(aNumProtocolo), pedidos});
    });
}

std::string TzebNFeEventos::MontarXmlCancelamentoPedidoProrrogacao(const std::string& aChaveNFe,
                                                                   const std::string& aNumProtocolo,
                                                                   const std::string& aDataHoraEvento,
                                                                   const std::string& aTpEvento, int aSequenciaEvento,
                                                                   const std::string& aFusoHorario) {
    FTpEvento = aTpEvento;
    // Rebuilds the Id of the request being cancelled: type 111502 points back to 111500, any other
    // to 111501. With a 44-digit key and sequence 1 it is "ID", 111500, the key and "01", 54
    // characters. The request and its cancellation therefore share one sequence number.
    const std::string pedido = Format("ID%s%s%2.2d", {aTpEvento == "111502" ? "111500" : "111501", aChaveNFe,
                                                      aSequenciaEvento});
    return Format(LoadTemplate("evento_cancelarpedidoprorrogacao.xml"),
                  {GerarIdEvento(aChaveNFe, aSequenciaEvento), GetCodeUF(GetUF()), GetTipoAmbiente(Ambiente()),
                   Autor(false), aChaveNFe, DhEvento(aDataHoraEvento, aFusoHorario), aTpEvento,
                   IntToStr(aSequenciaEvento), pedido, EscapeCaracteres(aNumProtocolo)});
}

std::string TzebNFeEventos::MontarXmlManifestacao(int aTpEvento, const std::string& aNotaID,
                                                  const std::string& aCNPJCPF, const std::string& aJustificativa,
                                                  const std::string& aDHEvento, const std::string& aFusoHorario) {
    FTpEvento = IntToStr(aTpEvento);
    // A manifestation has a fixed sequence of 1, here and in the "1" passed to the template.
    const std::string id = GerarIdEvento(aNotaID, 1);
    const std::string dhEvento = DhEvento(aDHEvento, aFusoHorario);
    const size_t n = aCNPJCPF.size();
    const bool digitos = IsDigits(aCNPJCPF);
    std::string modelo;
    // The length picks the template and the check digits are verified before it is loaded. Digits
    // of another length, or 14 or 11 characters that are not all digits, end in the last branch.
    if (n == 14 && digitos) {
        if (!Utils().ValidateCNPJ(aCNPJCPF))
            throw EzebNFeEventosCNPJInvalidException("CNPJ é inválido.", DiretorioLogErro());
        modelo = LoadTemplate("evento_manifestacaodestinatariocnpj.xml");
    } else if (n == 11 && digitos) {
        if (!Utils().ValidateCPF(aCNPJCPF))
            throw EzebNFeEventosCPFInvalidException("CPF é inválido.", DiretorioLogErro());
        modelo = LoadTemplate("evento_manifestacaodestinatariocpf.xml");
    } else {
        throw EzebNFeEventosCNPJCPFInvalidException("Campo CNPJ/CPF é inválido.", DiretorioLogErro());
    }
    const std::string descricao = GetDescricaoManifestacao(static_cast<TTipoManifestacaoDestinatario>(aTpEvento));
    // Only this kind carries a justification, so it alone passes ten values.
    if (aTpEvento == tmdOperacaoNaoRealizada)
        return Format(modelo, {id, GetCodeUF(GetUF()), GetTipoAmbiente(Ambiente()), aCNPJCPF, aNotaID, dhEvento,
                               FTpEvento, "1", descricao, EscapeCaracteres(aJustificativa)});
    // The other kinds pass nine values, so the xJust element is cut out together with its
    // placeholder. The search is literal: if the template wrote that element differently, it would
    // stay without a value.
    return Format(ReplaceAll(modelo, "<xJust>%s</xJust>", ""),
                  {id, GetCodeUF(GetUF()), GetTipoAmbiente(Ambiente()), aCNPJCPF, aNotaID, dhEvento, FTpEvento, "1",
                   descricao});
}

}  // namespace zeb
