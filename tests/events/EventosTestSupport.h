#pragma once
// Pieces shared by the event tests: correction-letter events from the built-in template,
// signed with the test PKI, and the tax authority's answer to a lot of them.
#include <string>
#include <vector>

#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

inline const std::string kNFeNs = "http://www.portalfiscal.inf.br/nfe";

inline bool ContainsStr(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }

inline std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// The infEvento of a correction letter of the key with sequence nSeq, from the template
// text (the built-in one unless given).
std::string InfEventoCCe(const std::string& chave, int nSeq, const std::string& xCorrecao,
                         const std::string& templateCCe = "");
// The wrapper (a Format text taking the infEvento and then "", the built-in "evento" one
// unless given) around the infEvento, signed on its Id with the test PKI's signer.
std::string AssinarEvento(const std::string& infEvento, const std::string& wrapper = "");
// The envEvento lot of the signed events.
std::string EnvEvento(const std::vector<std::string>& eventos, const std::string& idLote = "1");

// One retEvento as the tax authority writes it.
struct TRetEvento {
    std::string Chave, TpEvento = "110110", NSeq = "1", CStat = "135";
};
std::string RetEvento(const TRetEvento& r);
// The retEnvEvento answer holding the given retEvento elements.
std::string RetEnvEvento(const std::vector<TRetEvento>& rets);

}  // namespace zeb::test
