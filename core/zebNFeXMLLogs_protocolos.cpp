// Readers of one note's documents in the send and answer logs: the signed note, its
// protocol and the keys of a receipt answer. A key is used in a path only after it is
// checked to be an access key, and a note or protocol is matched by its key exactly (by
// the Id of infNFe, by chNFe): a note that merely quotes another note's key in its text
// never stands for that note.
#include <vector>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "core/zebNFeXMLLogs.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const char kSoNumeros[] = "A Chave deve ser composta apenas por Números";

// Raises E (with the extra directory argument of the tree, when it has one) unless the
// key is 44 digits.
template <class E, class... Dir>
void ChecarChave(const std::string& aChave, const Dir&... aDir) {
    if (StartsStr("N", aChave) || (!aChave.empty() && !IsDigits(aChave))) throw E(kSoNumeros, aDir...);
    if (Length(aChave) != 44) throw E("A Chave deve ter 44 dígitos: " + aChave, aDir...);
}

// The nodes of the path; none in an empty log.
std::vector<std::string> Nos(TzebGovUtils& aUtils, const std::string& aXml, const std::string& aXPath,
                             bool aTexto) {
    if (Trim(aXml).empty()) return {};
    TStringList nos;
    aUtils.XPathSelectNodes(aXml, aXPath, nos, kNFeNamespaceDecl, aTexto);
    return nos.Items();
}

std::string PrimeiroNo(TzebGovUtils& aUtils, const std::string& aXml, const std::string& aXPath,
                       bool aTexto = false) {
    const std::vector<std::string> nos = Nos(aUtils, aXml, aXPath, aTexto);
    return nos.empty() ? "" : nos.front();
}

std::string PrimeiroNo(const std::string& aXml, const std::string& aXPath) {
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) { return PrimeiroNo(u, aXml, aXPath); });
}

// The first text of the path in the infProt; "" when it has none.
std::string TextoDoProtocolo(TzebGovUtils& aUtils, const std::string& aInfProt, const char* aTag) {
    return PrimeiroNo(aUtils, aInfProt, std::string("/nfx:infProt/nfx:") + aTag, true);
}

// The infProt of the key: the one whose chNFe is the key, below a protNFe.
std::string InfProtDaChave(const std::string& aChave, const std::string& aLog) {
    return PrimeiroNo(aLog, ".//nfx:protNFe/nfx:infProt[nfx:chNFe=\"" + aChave + "\"]");
}

}  // namespace

std::string TzebNFeXMLLogs::AchaNFeAssinadaLogEnvio(const std::string& aIdNFe,
                                                    const std::string& aLogEnvLote,
                                                    const std::string& aLogDir,
                                                    const std::string& aPathLog) {
    ChecarChave<Exception>(aIdNFe);
    const std::string log = LoadLog(aLogEnvLote, aLogDir);
    if (Trim(log).empty()) throw EzebNFeCheckParams("Arquivo de Log Vazio", aPathLog);
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        const nfeutils::TRegistroXPath documento(u, log);  // both queries on one parse
        std::string primeira;
        if (!u.XPathSelectSingleNode(log, "//nfx:NFe", primeira, kNFeNamespaceDecl, true))
            throw EzebNFeCheckParams("Arquivo Log não contém Chave de NFe ou é inválido.", aPathLog);
        return PrimeiroNo(u, log, "//nfx:NFe[nfx:infNFe/@Id=\"NFe" + aIdNFe + "\"]");
    });
}

std::string TzebNFeXMLLogs::AchaInfProtLogConsRec(const std::string& aIdNFe,
                                                  const std::string& aLogConsRecibo,
                                                  const std::string& aLogDir,
                                                  const std::string& aPathLog) {
    ChecarChave<EzebChaveNFeException>(aIdNFe, aPathLog);
    return InfProtDaChave(aIdNFe, LoadLog(aLogConsRecibo, aLogDir));
}

std::string TzebNFeXMLLogs::AchaInfProtLogConsNF(const std::string& aIdNFe,
                                                 const std::string& aLogConsNF,
                                                 const std::string& aLogDir) {
    ChecarChave<Exception>(aIdNFe);
    return InfProtDaChave(aIdNFe, LoadLog(aLogConsNF, aLogDir));
}

void TzebNFeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo, int aCStat,
                                          TStringList* aListOut, const std::string& aLogDir,
                                          const std::string& aPathLog) {
    ListaChavesLogRecibo(aLogConsRecibo, std::vector<int>{aCStat}, aListOut, aLogDir, aPathLog);
}

void TzebNFeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo,
                                          const std::vector<int>& aCStats, TStringList* aListOut,
                                          const std::string& aLogDir, const std::string& aPathLog) {
    for (int cStat : aCStats)
        if (cStat <= 0) throw EzebNFeCheckParams("O cStat deve ser informado.", aPathLog);
    if (!aListOut) throw EzebNFeCheckParams("Lista não foi instanciada.", aPathLog);
    const std::string log = LoadLog(aLogConsRecibo, aLogDir);
    // The log and each protocol are read once, whatever the number of statuses asked for.
    std::vector<std::pair<int, std::string>> protocolos;
    nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        for (const std::string& prot : Nos(u, log, ".//nfx:protNFe/nfx:infProt", false)) {
            const nfeutils::TRegistroXPath documento(u, prot);
            const int cStat = StrToInt(TextoDoProtocolo(u, prot, "cStat"));
            protocolos.emplace_back(cStat, TextoDoProtocolo(u, prot, "chNFe"));
        }
    });
    for (int cStat : aCStats)
        for (const auto& [status, chave] : protocolos)
            if (status == cStat) aListOut->Add(chave);
}

}  // namespace zeb
