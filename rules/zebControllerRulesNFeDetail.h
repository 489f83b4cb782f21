#pragma once
// Seams of the rule runner for the tests; not part of the public interface. Production
// never sets them.
#include <functional>

namespace zeb {
class TzebRule;
}

namespace zeb::detail {

// Sees each registration just before it runs; returning false leaves it out of the run.
using TGanchoDeRegras = std::function<bool(const TzebRule&)>;
void SetGanchoDeRegras(TGanchoDeRegras aGancho);
const TGanchoDeRegras& GanchoDeRegras();

// When set, a rule that reads a field or group it does not declare raises at once.
void SetExigirDeclaracoes(bool aExigir);
bool ExigirDeclaracoes();

}  // namespace zeb::detail
