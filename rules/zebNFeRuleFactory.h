#pragma once
// Every rule class of the system by its designed name, with the family it belongs to,
// and the factory that builds a rule of a class with its registration.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zebNFeType.h"
#include "rules/zebNFeRules.h"

namespace zeb {

// The maker's fix-up rules and the six families of the rejection rules.
enum TzebFamiliaDeRegras { frKorvi, frChave, frPartes, frItens, frImpostos, frTotais, frDifal };
// "korvi", "chave", "partes", "itens", "impostos", "totais", "difal".
std::string FamiliaDeRegrasToStr(TzebFamiliaDeRegras aFamilia);

using TCriarRegra = std::unique_ptr<TzebNFeRule> (*)(const std::string& aName,
                                                     const std::string& aFieldName,
                                                     const std::string& aCodMensagem,
                                                     const std::string& aMensagem,
                                                     TVersaoManual aVersaoManual);

struct TzebClasseDeRegra {
    std::string_view Nome;
    TzebFamiliaDeRegras Familia;
    TCriarRegra Criar;
};

// The classes, family by family.
const std::vector<TzebClasseDeRegra>& ClassesDeRegras();
// A rule of the named class, created with the five-argument constructor;
// EzebNFeRuleException for a name that is no rule class.
std::unique_ptr<TzebNFeRule> CriarRegraNFe(const std::string& aClasse, const std::string& aName,
                                           const std::string& aFieldName,
                                           const std::string& aCodMensagem,
                                           const std::string& aMensagem,
                                           TVersaoManual aVersaoManual);

}  // namespace zeb
