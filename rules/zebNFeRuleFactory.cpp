/*
 * Turns class names into rule objects. The fix-up classes and the tables of the six rejection
 * families are gathered once into a single list; the factory indexes that list by name on its
 * first use and then calls the creation function stored with the class. A rule class absent from
 * its family table therefore cannot be created here, even though it compiles.
 */
#include "rules/zebNFeRuleFactory.h"

#include <unordered_map>

#include "core/zebNFeException.h"
#include "rules/zebNFeRulesKorvi.h"
#include "rules/zebNFeRules_familias.h"

namespace zeb {

namespace {

std::vector<TzebClasseDeRegra> TodasAsClasses() {
    std::vector<TzebClasseDeRegra> classes = {
        ZEB_CLASSE(TzebNFeKorvi1, frKorvi),
        ZEB_CLASSE(TzebNFeKorvi2, frKorvi),
        ZEB_CLASSE(TzebNFeKorvi3, frKorvi),
        ZEB_CLASSE(TzebNFeKorvi4, frKorvi),
    };
    // Each entry is a function that returns its table by value; the table lives until its inner
    // loop ends, and the entries are copied out of it.
    for (auto familia : {&regras::ClassesChave, &regras::ClassesPartes, &regras::ClassesItens,
                         &regras::ClassesImpostos, &regras::ClassesTotais, &regras::ClassesDifal})
        for (const TzebClasseDeRegra& c : familia()) classes.push_back(c);
    return classes;
}

}  // namespace

std::string FamiliaDeRegrasToStr(TzebFamiliaDeRegras aFamilia) {
    static const char* const kNomes[] = {"korvi", "chave", "partes", "itens",
                                         "impostos", "totais", "difal"};
    // The enum value is the array index, so names and enumerators must keep the same order and
    // number: frItens is 3 and gives "itens".
    return kNomes[aFamilia];
}

const std::vector<TzebClasseDeRegra>& ClassesDeRegras() {
    static const std::vector<TzebClasseDeRegra> classes = TodasAsClasses();
    return classes;
}

std::unique_ptr<TzebNFeRule> CriarRegraNFe(const std::string& aClasse, const std::string& aName,
                                           const std::string& aFieldName,
                                           const std::string& aCodMensagem,
                                           const std::string& aMensagem,
                                           TVersaoManual aVersaoManual) {
    // Built once, on the first call. emplace keeps the first entry when a name occurs twice, so a
    // later duplicate would be ignored.
    static const auto indice = [] {
        std::unordered_map<std::string_view, TCriarRegra> m;
        for (const TzebClasseDeRegra& c : ClassesDeRegras()) m.emplace(c.Nome, c.Criar);
        return m;
    }();
    if (auto c = indice.find(aClasse); c != indice.end())
        return c->second(aName, aFieldName, aCodMensagem, aMensagem, aVersaoManual);
    throw EzebNFeRuleException("Classe de regra desconhecida: %s.", {aClasse}, "");
}

}  // namespace zeb
