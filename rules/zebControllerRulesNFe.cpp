#include "rules/zebControllerRulesNFe.h"

#include "core/zebNFeUtils.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "rules/zebNFeRulesKorvi.h"

namespace zeb {

TzebControllerRulesNFe::TzebControllerRulesNFe() = default;

TzebControllerRulesNFe::~TzebControllerRulesNFe() = default;

void TzebControllerRulesNFe::AplicarRegras(TTipoRegraKind aTipoRegra) {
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
        if (!EstaNaListaDeExcecoes(rule->Name())) rule->execute();
    }
}

void TzebControllerRulesNFe::FreeRules() { fListRules.clear(); }

bool TzebControllerRulesNFe::EstaNaListaDeExcecoes(const std::string& aName) const {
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

// The rejection lists of the manual versions.
void TzebControllerRulesNFe::LoadRulesVM30() {}
void TzebControllerRulesNFe::LoadRulesVM40() {}
void TzebControllerRulesNFe::LoadRulesVM50() {}
void TzebControllerRulesNFe::LoadRulesVM50a() {}

}  // namespace zeb
