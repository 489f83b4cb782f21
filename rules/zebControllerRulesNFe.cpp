/*
 * Drives one validation pass over the data set set on the controller. AplicarRegras picks a loader
 * by rule kind; the loader fills the owned rule list, and ExecuteRules hands the data set to each
 * entry, applies the exception text and the optional hook, and executes what is left. The hook and
 * the declaration flag are shared by the whole process, not kept per controller.
 */
#include "rules/zebControllerRulesNFe.h"

#include "core/zebNFeUtils.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "rules/zebControllerRulesNFeDetail.h"
#include "rules/zebNFeRulesKorvi.h"

namespace zeb {

namespace {
detail::TGanchoDeRegras gGancho;
bool gExigirDeclaracoes = false;
}  // namespace

void detail::SetGanchoDeRegras(TGanchoDeRegras aGancho) { gGancho = std::move(aGancho); }
const detail::TGanchoDeRegras& detail::GanchoDeRegras() { return gGancho; }
void detail::SetExigirDeclaracoes(bool aExigir) { gExigirDeclaracoes = aExigir; }
bool detail::ExigirDeclaracoes() { return gExigirDeclaracoes; }

TzebControllerRulesNFe::TzebControllerRulesNFe() = default;

TzebControllerRulesNFe::~TzebControllerRulesNFe() = default;

void TzebControllerRulesNFe::AplicarRegras(TTipoRegraKind aTipoRegra) {
    // The destructor frees the list during stack unwinding too, so a rule that throws leaves
    // nothing behind; otherwise the next call would append its rules to the old ones.
    struct TLibera {
        TzebControllerRulesNFe& c;
        ~TLibera() { c.FreeRules(); }
    } libera{*this};
    if (aTipoRegra == rkKorvi)
        LoadRulesKorvi();
    else
        LoadRulesWebSefaz();
    ExecuteRules();
}

void TzebControllerRulesNFe::ExecuteRules() {
    for (const auto& rule : fListRules) {
        rule->SetDataSet(fNFeDataSets);
        if (EstaNaListaDeExcecoes(rule->Name())) continue;
        // The hook comes after the exception check, so it sees only rules that would really run,
        // already bound to the data set.
        if (gGancho && !gGancho(*rule)) continue;
        rule->execute();
    }
}

void TzebControllerRulesNFe::FreeRules() { fListRules.clear(); }

bool TzebControllerRulesNFe::EstaNaListaDeExcecoes(const std::string& aName) const {
    // Searching for an empty string succeeds at position 0, so without the first test a rule with
    // no id would count as excepted.
    return !aName.empty() && fExcecoesDeRegras.find(aName) != std::string::npos;
}

void TzebControllerRulesNFe::LoadRulesKorvi() {
    AddRule(std::make_unique<TzebNFeKorvi1>("Korvi1", "", "", ""));
    AddRule(std::make_unique<TzebNFeKorvi2>("Korvi2", "", "", ""));
    AddRule(std::make_unique<TzebNFeKorvi3>("Korvi3", "", "", ""));
    AddRule(std::make_unique<TzebNFeKorvi4>("Korvi4", "", "", ""));
}

void TzebControllerRulesNFe::LoadRulesWebSefaz() {
    switch (GetVersaoManualDoEsquema(fVersaoEsquema, "")) {
        case vm30: LoadRulesVM30(); break;
        case vm40: LoadRulesVM40(); break;
        case vm50: LoadRulesVM50(); break;
        case vm50a: LoadRulesVM50a(); break;
        default: break;  // no rejection list for the other manual versions
    }
}

}  // namespace zeb
