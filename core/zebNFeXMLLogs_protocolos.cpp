// Readers of one note's documents in the send and answer logs: the signed note, its
// protocol and the keys of a receipt answer. A key is used in a path only after it is
// checked to be an access key, and a note or protocol is matched by its key exactly (by
// the Id of infNFe, by chNFe): a note that merely quotes another note's key in its text
// never stands for that note.
//
// Each log is parsed once per reader object and its notes and protocols indexed by key, so
// that the notes of a lot cost the same each whatever the lot's size; the class-level
// readers are a reader object of one call.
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

// The Id of the infNFe of each NFe that has exactly one infNFe with an Id and holds no
// other NFe. When every NFe is such, these Ids pair in document order with the NFe elements.
const char kIdsDasNotasSimples[] = "//nfx:NFe[count(nfx:infNFe/@Id) = 1 and not(.//nfx:NFe)]/nfx:infNFe/@Id";

}  // namespace

const TzebNFeXMLLogs::TNotas& TzebNFeXMLLogs::Notas(const std::string& aLog, const std::string& aLogDir,
                                                    const std::string& aPathLog) {
    TChaveLog chave(aLogDir, aLog);
    if (auto it = fNotas.find(chave); it != fNotas.end()) return it->second;
    const std::string log = LoadLog(aLog, aLogDir);
    if (Trim(log).empty()) throw EzebNFeCheckParams("Arquivo de Log Vazio", aPathLog);
    TNotas lidas;
    nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        const nfeutils::TRegistroXPath documento(u, log);  // every query on one parse
        std::vector<std::string> notas = Nos(u, log, "//nfx:NFe", false);
        if (notas.empty())
            throw EzebNFeCheckParams("Arquivo Log não contém Chave de NFe ou é inválido.", aPathLog);
        const std::vector<std::string> ids = Nos(u, log, kIdsDasNotasSimples, true);
        if (ids.size() != notas.size()) {
            lidas.Log = log;
            return;
        }
        for (size_t i = 0; i < ids.size(); ++i) lidas.PorId.emplace(ids[i], std::move(notas[i]));
    });
    return fNotas.emplace(std::move(chave), std::move(lidas)).first->second;
}

const TzebNFeXMLLogs::TProtocolos& TzebNFeXMLLogs::Protocolos(const std::string& aLog,
                                                              const std::string& aLogDir) {
    TChaveLog chave(aLogDir, aLog);
    if (auto it = fProtocolos.find(chave); it != fProtocolos.end()) return it->second;
    const std::string log = LoadLog(aLog, aLogDir);
    TProtocolos lidos;
    nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        for (std::string& prot : Nos(u, log, ".//nfx:protNFe/nfx:infProt", false)) {
            const nfeutils::TRegistroXPath documento(u, prot);
            const std::vector<std::string> chaves = Nos(u, prot, "/nfx:infProt/nfx:chNFe", true);
            for (const std::string& c : chaves) lidos.PorChave.emplace(c, lidos.Todos.size());
            std::string cStat = PrimeiroNo(u, prot, "/nfx:infProt/nfx:cStat", true);
            lidos.Todos.push_back({std::move(prot), std::move(cStat), chaves.empty() ? "" : chaves.front()});
        }
    });
    return fProtocolos.emplace(std::move(chave), std::move(lidos)).first->second;
}

std::string TzebNFeXMLLogs::TProtocolos::InfProtDaChave(const std::string& aChave) const {
    const auto it = PorChave.find(aChave);
    return it == PorChave.end() ? "" : Todos[it->second].InfProt;
}

void TzebNFeXMLLogs::Esquecer() noexcept {
    fNotas.clear();
    fProtocolos.clear();
}

std::string TzebNFeXMLLogs::NFeAssinada(const std::string& aIdNFe, const std::string& aLogEnvLote,
                                        const std::string& aLogDir, const std::string& aPathLog) {
    ChecarChave<Exception>(aIdNFe);
    const TNotas& notas = Notas(aLogEnvLote, aLogDir, aPathLog);
    if (!notas.Log.empty())
        return nfeutils::ComGovUtils([&](TzebGovUtils& u) {
            return PrimeiroNo(u, notas.Log, "//nfx:NFe[nfx:infNFe/@Id=\"NFe" + aIdNFe + "\"]");
        });
    const auto it = notas.PorId.find("NFe" + aIdNFe);
    return it == notas.PorId.end() ? "" : it->second;
}

std::string TzebNFeXMLLogs::InfProtDoRecibo(const std::string& aIdNFe, const std::string& aLogConsRecibo,
                                            const std::string& aLogDir, const std::string& aPathLog) {
    ChecarChave<EzebChaveNFeException>(aIdNFe, aPathLog);
    return Protocolos(aLogConsRecibo, aLogDir).InfProtDaChave(aIdNFe);
}

std::string TzebNFeXMLLogs::InfProtDaConsulta(const std::string& aIdNFe, const std::string& aLogConsNF,
                                              const std::string& aLogDir) {
    ChecarChave<Exception>(aIdNFe);
    return Protocolos(aLogConsNF, aLogDir).InfProtDaChave(aIdNFe);
}

void TzebNFeXMLLogs::ChavesDoRecibo(const std::string& aLogConsRecibo, const std::vector<int>& aCStats,
                                    TStringList* aListOut, const std::string& aLogDir,
                                    const std::string& aPathLog) {
    for (int cStat : aCStats)
        if (cStat <= 0) throw EzebNFeCheckParams("O cStat deve ser informado.", aPathLog);
    if (!aListOut) throw EzebNFeCheckParams("Lista não foi instanciada.", aPathLog);
    const TProtocolos& protocolos = Protocolos(aLogConsRecibo, aLogDir);
    std::vector<int> status;  // every cStat is a number, or nothing is listed
    for (const TProtocolos::TProtocolo& p : protocolos.Todos) status.push_back(StrToInt(p.CStat));
    for (int cStat : aCStats)
        for (size_t i = 0; i < status.size(); ++i)
            if (status[i] == cStat) aListOut->Add(protocolos.Todos[i].ChNFe);
}

std::string TzebNFeXMLLogs::AchaNFeAssinadaLogEnvio(const std::string& aIdNFe,
                                                    const std::string& aLogEnvLote,
                                                    const std::string& aLogDir,
                                                    const std::string& aPathLog) {
    return TzebNFeXMLLogs().NFeAssinada(aIdNFe, aLogEnvLote, aLogDir, aPathLog);
}

std::string TzebNFeXMLLogs::AchaInfProtLogConsRec(const std::string& aIdNFe,
                                                  const std::string& aLogConsRecibo,
                                                  const std::string& aLogDir,
                                                  const std::string& aPathLog) {
    return TzebNFeXMLLogs().InfProtDoRecibo(aIdNFe, aLogConsRecibo, aLogDir, aPathLog);
}

std::string TzebNFeXMLLogs::AchaInfProtLogConsNF(const std::string& aIdNFe,
                                                 const std::string& aLogConsNF,
                                                 const std::string& aLogDir) {
    return TzebNFeXMLLogs().InfProtDaConsulta(aIdNFe, aLogConsNF, aLogDir);
}

void TzebNFeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo, int aCStat,
                                          TStringList* aListOut, const std::string& aLogDir,
                                          const std::string& aPathLog) {
    TzebNFeXMLLogs().ChavesDoRecibo(aLogConsRecibo, std::vector<int>{aCStat}, aListOut, aLogDir, aPathLog);
}

void TzebNFeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo,
                                          const std::vector<int>& aCStats, TStringList* aListOut,
                                          const std::string& aLogDir, const std::string& aPathLog) {
    TzebNFeXMLLogs().ChavesDoRecibo(aLogConsRecibo, aCStats, aListOut, aLogDir, aPathLog);
}

}  // namespace zeb
