// Voiding a range of note numbers: its Id, the signed request, the log of the exchange and
// the recipient file of an accepted voiding.
#include "core/zebNFEInterface.h"
#include "core/zebNFe.h"
#include "core/zebNFe_internal.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

using nfeops::Digitos;

namespace {

constexpr int kMinJustificativa = 15;
constexpr int kMaxFaixa = 10000;

// The six fields of a range in argument order: the message when one is not an integer, and
// the digits it must have, since every one of them names the exchange's log files.
struct TCampoInutilizacao {
    const char* MsgInteiro;
    const char* Nome;
    // Inclusive counts of digits, not limits on the value. For the CNPJ/CPF row they are the only
    // two lengths allowed, not the ends of a range.
    int Min, Max;
};
// CalculaChaveInutilizacao walks this table and its own array of arguments with one index, so a
// row moved here without its argument would check one field by another's rule.
const TCampoInutilizacao kCampos[] = {
    {"O Ano da Inutilização \"%s\" deve ser um número Inteiro.", "O Ano da Inutilização", 1, 2},
    {"O CNPJ/CPF do Emitente \"%s\" deve ser um número Inteiro.", "O CNPJ/CPF do Emitente", 11, 14},
    {"O Código do Modelo do Documento Fiscal \"%s\" deve ser um número Inteiro.",
     "O Código do Modelo do Documento Fiscal", 2, 2},
    {"A Série do Documento Fiscal \"%s\" deve ser um número Inteiro.", "A Série do Documento Fiscal",
     1, 3},
    {"O Número da Nota Fiscal Inicial \"%s\" deve ser um número Inteiro.",
     "O Número da Nota Fiscal Inicial", 1, 9},
    {"O Número da Nota Fiscal Final \"%s\" deve ser um número Inteiro.",
     "O Número da Nota Fiscal Final", 1, 9},
};

// A minimum of 11 marks the CNPJ/CPF row, where 12 or 13 digits must fail although they lie
// between Min and Max. Another row given a minimum of 11 would fall under the same rule.
bool DigitosDoCampo(const TCampoInutilizacao& aCampo, const std::string& aValor) {
    if (aCampo.Min == 11) return Digitos(aValor, 11, 11) || Digitos(aValor, 14, 14);
    return Digitos(aValor, aCampo.Min, aCampo.Max);
}

// Restores a flag when the scope ends, whatever happened in it.
struct TRestauraFlag {
    bool& Campo;
    bool Valor;
    ~TRestauraFlag() { Campo = Valor; }
};

}  // namespace

// Builds the number part of the Id, without the "ID" prefix that InutilizarNF adds. InutilizarNF
// also relies on these checks, since it calls this before it uses the arguments itself.
std::string TzebNFe::CalculaChaveInutilizacao(const std::string& aAno, const std::string& aCNPJCPF,
                                              const std::string& aModelo, const std::string& aSerie,
                                              const std::string& aNFIni, const std::string& aNFFin) {
    return Operacao("CalculaChaveInutilizacao", [&] {
        UpdateNFeData();
        const std::string dir = DiretorioLogErro();
        const std::string campos[] = {aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin};
        for (const std::string& c : campos)
            if (c.empty())
                throw EzebNFeCheckParams(
                    "Os Campos: Ano de inutilização = %s \rCNPJ/CPF do Emitente = %s \rCódigo do "
                    "Modelo do Documento Fiscal = %s \rSérie do Documento Fiscal = %s\rNúmero da "
                    "Nota Fiscal Inicial = %s\rNúmero da Nota Fiscal Final = %s\rsão campos "
                    "obrigatórios para o cálculo da chave de inutilização.",
                    {aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin}, dir);
        for (size_t i = 0; i < std::size(kCampos); ++i)
            if (!nfeutils::IsInt64(campos[i]))
                throw EzebNFeCheckParams(kCampos[i].MsgInteiro, {campos[i]}, dir);
        // Years are compared as two-digit numbers: when the current year ends in 25, 6 to 25 pass,
        // while 05, 26 and a four-digit 2025 are refused.
        const std::string anoAtual = FormatDateTime("yy", Now());
        const int64_t ano = StrToInt64(aAno);
        if (ano < 6 || ano > StrToInt64(anoAtual))
            throw EzebNFeCheckParams("O Ano da Inutilização deve ser entre %s e %s", {"06", anoAtual},
                                     dir);
        if (Length(aSerie) > 3)
            throw EzebCheckParams("A Série do Documento Fiscal não pode ser maior que 999", dir);
        // Signs, blanks and over-long values read as integers too, but would change the Id's
        // layout and the names of the log and recipient files.
        for (size_t i = 0; i < std::size(kCampos); ++i)
            if (!DigitosDoCampo(kCampos[i], campos[i]))
                throw EzebNFeCheckParams(
                    kCampos[i].Min == 11 ? "%s \"%s\" deve conter somente dígitos: 11 (CPF) ou 14 (CNPJ)."
                                         : "%s \"%s\" deve conter somente dígitos: de %d a %d.",
                    {kCampos[i].Nome, campos[i], kCampos[i].Min, kCampos[i].Max}, dir);
        // A CPF is widened to the 14 digits of a CNPJ, 12345678901 becoming 00012345678901, so the
        // Id keeps one layout for both.
        const std::string documento = Length(aCNPJCPF) == 11 ? "000" + aCNPJCPF : aCNPJCPF;
        TzebGovUtils& utils = GetGovUtils();
        // With 14 digits of document and 2 of model, the widths 3, 9 and 9 make 37 digits: series
        // 1 and notes 5 to 12 give 001, 000000005 and 000000012.
        const std::string faixa = documento + aModelo + utils.Czro(aSerie, 3) +
                                  utils.Czro(aNFIni, 9) + utils.Czro(aNFFin, 9);
        const std::string cUF = NFeData().LocalCode;
        // These two versions have no year in the Id, so they leave before the two-digit test and
        // accept a year given as "6"; the others need "06".
        if (fVersaoManual == vm202a || fVersaoManual == vm30) return cUF + faixa;
        if (Length(aAno) != 2)
            throw EzebNFeIDInutilizacao(
                "O Ano informado na Inutilização deve possuir exatamente 2 dígitos.", dir);
        return cUF + aAno + faixa;
    });
}

// aNotaID is an output, overwritten as soon as the fields pass, so it holds the new Id even when a
// later step throws. No status is turned into an exception here: the caller must read cStat in the
// answer.
std::string TzebNFe::InutilizarNF(std::string& aNotaID, const std::string& aAno,
                                  const std::string& aCNPJCPF, const std::string& aModelo,
                                  const std::string& aSerie, const std::string& aNFIni,
                                  const std::string& aNFFin, const std::string& aJustificativa) {
    SendTelemetryPing("InutilizarNF");
    UpdateNFeData();
    // Built after UpdateNFeData, so the value put back is the one in force at this point, on a
    // normal return and on a throw alike.
    const TRestauraFlag restaura{FValidarEsquemaAntesEnvio, FValidarEsquemaAntesEnvio};
    const std::string dir = DiretorioLogErro();
    aNotaID = CalculaChaveInutilizacao(aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin);
    CheckCertificate();
    if (Length(aJustificativa) < kMinJustificativa)
        throw EzebNFeCheckParams("Justificativa deve conter no mínimo 15 caracteres: %s",
                                 {aJustificativa}, dir);
    int inicial = 0, final = 0;
    if (TryStrToInt(aNFIni, inicial) && TryStrToInt(aNFFin, final) &&
        static_cast<int64_t>(final) - inicial > kMaxFaixa)
        throw EzebNFeRuleException(
            "[I04]: 201 - Rejeição: Número máximo de numeração a inutilizar ultrapassou o limite "
            "(10000).",
            dir);

    // Series and numbers go in as given, unpadded, while the Id holds them at fixed width. The
    // justification is free text and has to be escaped before it enters the XML.
    const std::string infInut =
        Format(LoadTemplate("infinut_inutilizarnf.xml"),
               {"ID" + aNotaID, GetTipoAmbiente(FAmbiente), NFeData().LocalCode, aAno,
                GetTagCnpjCpf(fVersaoManual >= vm60, aCNPJCPF), aModelo, aSerie, aNFIni, aNFFin,
                EscapeCaracteres(aJustificativa)});
    std::string documento = Format(LoadTemplate("assinar_inutilizacao.xml"), {infInut, ""});
    // Text changes belong before the signature: it covers a digest of infInut, and altering a
    // character there afterwards would invalidate it.
    documento = Escape(GetGovUtils().DynamicRemoveAccents(documento, FCaracteresRemoverAcentos));
    TzebVelkor& gov = GetGov();
    gov.SignerSettings()->SetXmlElement("infInut");
    documento = nfeutils::Rewrap<EzebSignatureException>(
        "", dir, [&] { return gov.SignXmlById(documento, GetReferenceInfo(documento, "")); });
    LimparXMLAssinado(documento);

    TzebNFEInterface& ws = GetNFE();
    const std::string pedido = ws.GetPedido_InutilizarNF(documento);
    // A request of a CPF is sent without schema validation.
    if (Length(aCNPJCPF) != 11) ValidarXMLNFe(pedido, "INUTILIZACAO");
    // Joined from the raw arguments, so it differs from the Id: model 55, series 1 and notes 5 to
    // 12 end it in 551512. The year is present in every version.
    const std::string idLog = aAno + aCNPJCPF + aModelo + aSerie + aNFIni + aNFFin;
    Log(pedido, "ped-inu", idLog, "");
    const std::string resposta = GuardaComPrefixo("InutilizarNF", "Erro ao inutilizar NF-e: ", [&] {
        std::string r = ws.InutilizarNF(pedido);
        // Only status 102, a voiding accepted, produces the recipient file. SalvarInutilizacao
        // lets no exception out, so trouble with the file cannot make an accepted voiding look
        // like a failed send.
        if (FSalvarLogsEmDisco && GetValueTag("cStat", r) == "102") SalvarInutilizacao(aNotaID, pedido, r);
        return r;
    });
    Log(resposta, "inu", idLog, "");
    return resposta;
}

// Being noexcept, it ends the process if anything escapes, including a throw from ReportarFalha;
// the handler takes std::exception only.
void TzebNFe::SalvarInutilizacao(const std::string& aNotaID, const std::string& aPedido,
                                 const std::string& aResposta) noexcept {
    try {
        const std::string destinatario = GerarXmlDestinatarioInutilizacao(aResposta, aPedido);
        const std::string pasta = DiretorioXmlDestinatario();
        ForceDirectories(pasta);
        GetGovUtils().SaveToFileUtf8(destinatario,
                                     IncludeTrailingPathDelimiter(pasta) + aNotaID + "-inut.xml");
    } catch (const std::exception& e) {
        // The voiding stands: a recipient file that cannot be written is only reported.
        ReportarFalha("InutilizaNF", e);
    }
}

}  // namespace zeb
