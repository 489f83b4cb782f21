// Signing of notes: accents and escaping, the access-key check, the responsible
// technician's code and hash, the emission-type rules and the signature of each infNFe.
#include <algorithm>

#include "core/zebNFe.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

constexpr size_t kMaxNotas = 50;
constexpr int kTamanhoCSRT = 36;
constexpr int kMinJustificativa = 15;

// The emission type each operation mode requires (moNormal requires none).
struct TRegraModo {
    TModoOperacao Modo;
    const char* TpEmis;
    const char* Mensagem;
};
const TRegraModo kRegrasModo[] = {
    {moSVCAN, "6", "No Modo Operação SVCAN (SVC-AN), o tipo emissão (tpEmis) deve ser igual a 6."},
    {moSVCRS, "7", "No Modo Operação SVCRS (SVC-RS), o tipo emissão (tpEmis) deve ser igual a 7."},
    {moEPEC, "4", "No Modo Operação EPEC, o tipo emissão (tpEmis) deve ser igual a 4."},
};

// The content of aTag inside aConteudo set to aValor: every element holding the old value
// is rewritten (ignoring case), or the element is appended when there was none.
std::string DefinirElemento(const std::string& aConteudo, const std::string& aTag,
                            const std::string& aValor) {
    const std::string antigo = GetValueTag(aTag, aConteudo);
    const std::string novo = "<" + aTag + ">" + aValor + "</" + aTag + ">";
    if (antigo.empty()) return aConteudo + novo;
    return StringReplace(aConteudo, "<" + aTag + ">" + antigo + "</" + aTag + ">", novo,
                         rfReplaceAll | rfIgnoreCase);
}

bool ChaveValida(const std::string& aChave) { return Length(aChave) == 44 && IsDigits(aChave); }

// One note (its infNFe stretch) with its key checked and, when the component has the
// technician's code and the note an infRespTec, the code and the hash of its own key;
// whether the note changed.
bool PrepararTecnico(TzebNFe& nfe, std::string& aNota) {
    const std::string id = nfeutils::IdInfNFe(aNota);  // unreadable: the signing reports it
    if (id.empty()) return false;
    const std::string chave = Copy(id, 4, 44);
    if (!ChaveValida(chave))
        throw EzebSignatureException(
            "Chave inválida, a chave deve conter apenas números, e conter 44 caracteres",
            nfe.DiretorioLogErro());
    const std::string conteudo = GetValueTag("infRespTec", aNota);
    if (nfe.IdCSRT().empty() || nfe.CSRT().empty() || conteudo.empty()) return false;
    const std::string hash = nfe.CalcularHashCSRT(chave, nfe.CSRT());
    const std::string novo =
        DefinirElemento(DefinirElemento(conteudo, "idCSRT", nfe.IdCSRT()), "hashCSRT", hash);
    aNota = StringReplace(aNota, "<infRespTec>" + conteudo + "</infRespTec>",
                          "<infRespTec>" + novo + "</infRespTec>", 0);
    return true;
}

// The infNFeSupl element that follows a note ending at aFim (blanks may stand between);
// "" when there is none.
std::string SuplDaNota(const std::string& aTexto, size_t aFim) {
    static const std::string abre = "<infNFeSupl", fecha = "</infNFeSupl>";
    const size_t p = aTexto.find_first_not_of(" \t\r\n", aFim);
    if (p == std::string::npos || aTexto.compare(p, abre.size(), abre) != 0) return "";
    const size_t e = aTexto.find(fecha, p);
    return e == std::string::npos ? "" : aTexto.substr(p, e + fecha.size() - p);
}

}  // namespace

// ---- notes of a batch ------------------------------------------------------------------------

int TzebNFe::GetNumNotas(const std::string& aLote) { return TzebNFeXmlUtils::GetNumNotas(aLote); }

std::string TzebNFe::CalcularCodigoBarrasNFeOffline(const std::string& aXmlEnvio) {
    const auto& calcular = NFeAnexos().CodigoBarrasNFeOffline;
    if (!calcular)
        throw EzebNFeException("O componente de impressão não está disponível.", DiretorioLogErro());
    return calcular(aXmlEnvio);
}

std::string TzebNFe::GetNota(int Index, const std::string& aLote) {
    return TzebNFeXmlUtils::GetNota(Index, aLote, false);
}

// ---- the responsible technician -------------------------------------------------------------

std::string TzebNFe::CalcularHashCSRT(const std::string& aChave, const std::string& aCSRT) {
    if (aCSRT.empty() || Length(aCSRT) != kTamanhoCSRT)
        throw EzebNFeCheckParams("aCSRT inválida para gerar a HashCSRT.", DiretorioLogErro());
    return GetGovUtils().HashSha1Base64(aCSRT + aChave);
}

// ---- emission-type rules --------------------------------------------------------------------

void TzebCustomNFe::ValidarRegraDeNegocioNFe(const std::string& aNota) {
    const std::string tpEmis = GetValueTag("tpEmis", aNota);
    if (fVersaoManual >= vm40) {
        if (Length(tpEmis) != 1 || tpEmis < "1" || tpEmis > "7")
            throw EzebNFeException("Tipo de Emissão %s é válido. Utilize (1,2,3,4 ou 5)", {tpEmis},
                                   DiretorioLogErro());
        const bool contingencia = aNota.find("xJust") != std::string::npos ||
                                  aNota.find("dhCon") != std::string::npos;
        if (tpEmis == "1" && contingencia)
            throw EzebNFeException(
                "556 - Rejeição: Justificativa de entrada em contingência não deve ser informada "
                "para tipo de emissão normal",
                DiretorioLogErro());
        if (tpEmis != "1") {
            if (!contingencia)
                throw EzebNFeException(
                    "557 - Rejeição: A Justificativa de entrada em contingência deve ser informada",
                    DiretorioLogErro());
            if (Length(GetValueTag("xJust", aNota)) < kMinJustificativa)
                throw EzebNFeException(
                    "A justificativa para entrada em contingência deve ter no mínimo 15 dígitos.",
                    DiretorioLogErro());
        }
    }
    for (const TRegraModo& regra : kRegrasModo)
        if (FModoOperacao == regra.Modo && tpEmis != regra.TpEmis)
            throw EzebNFeModoOperacaoException(regra.Mensagem, DiretorioLogErro());
}

// ---- signing --------------------------------------------------------------------------------

// The note signed by the Id of its infNFe. That Id, read from the start tag alone, is the
// note's first Id, which the Id lookup of the whole document would find: the note is parsed
// once, by the signer. Only a note the signer refuses is read again, so that it fails with
// the Id lookup's own error where that one fails.
std::string TzebNFe::Assinar(const std::string& aNota) {
    const std::string dir = DiretorioLogErro();
    const std::string id = nfeutils::IdInfNFe(aNota);
    if (id.empty()) return GetGov().SignXmlById(aNota, GetReferenceInfo(aNota, dir));
    try {
        return GetGov().SignXmlById(aNota, id);
    } catch (const Exception&) {
        const std::string referencia = GetReferenceInfo(aNota, dir);
        if (referencia == id) throw;
        return GetGov().SignXmlById(aNota, referencia);
    }
}

void TzebNFe::PrepararXMLAssinar(std::string& aNota) {
    if (aNota.find("º") != std::string::npos) aNota = StringReplace(aNota, "º", "o", rfReplaceAll);
    aNota = Format(LoadTemplate("assinar_nota.xml"), {aNota, ""});
}

std::string TzebNFe::AssinarNota(const std::string& aXML) {
    return Operacao("AssinarNota", [&] {
        UpdateNFeData();
        const std::string dir = DiretorioLogErro();
        // Counted as notes: an NFC-e's infNFeSupl is part of its note, not a note of its own.
        const int n = GetNumNotas(aXML);
        if (aXML.empty())
            throw EzebSignatureException("XML informado está vazio ou inválido", dir);
        if (n == 0)
            throw EzebNFeException("Não foi possível encontrar notas fiscais no arquivo", dir);
        if (static_cast<size_t>(n) > kMaxNotas)
            throw EzebNFeMaxSizeException("O Lote não pode possuir mais de 50 notas.", dir);
        CheckCertificate();

        // Every accented character is outside ASCII: an ASCII text has none to remove.
        const bool ascii = std::all_of(aXML.begin(), aXML.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        std::string semAcentos;
        if (!ascii) semAcentos = GetGovUtils().DynamicRemoveAccents(aXML, FCaracteresRemoverAcentos);
        std::string texto = Escape(ascii ? aXML : semAcentos);
        size_t inicio = 0;
        for (int i = 0; i < n; ++i) {
            std::string nota = GetNota(i, texto);
            const size_t pos = nota.empty() ? std::string::npos : texto.find(nota, inicio);
            if (pos == std::string::npos) continue;
            const size_t tamanho = nota.size();
            if (PrepararTecnico(*this, nota)) texto.replace(pos, tamanho, nota);
            inicio = pos + nota.size();
        }

        TzebVelkor& gov = GetGov();
        std::string resultado;
        inicio = 0;
        for (int i = 0; i < n; ++i) {
            std::string nota = GetNota(i, texto);
            const size_t pos = nota.empty() ? std::string::npos : texto.find(nota, inicio);
            if (pos == std::string::npos) continue;
            inicio = pos + nota.size();
            // An NFC-e's QR-code group follows its infNFe and stays with it, unchanged:
            // the Signature goes after it.
            nota += SuplDaNota(texto, inicio);
            PrepararXMLAssinar(nota);
            ValidarRegraDeNegocioNFe(nota);
            gov.SignerSettings()->SetXmlElement("infNFe");
            nota = nfeutils::Rewrap<EzebSignatureException>("", dir, [&] { return Assinar(nota); });
            LimparXMLAssinado(nota);
            if (resultado.empty()) resultado = std::move(nota);
            else resultado += nota;
        }
        return resultado;
    });
}

}  // namespace zeb
