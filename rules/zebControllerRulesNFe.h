#pragma once
// Builds the list of rules of one kind for a note, runs it and frees it: the maker's
// fix-up rules before a save, the tax authority's rejection rules of the note's manual
// version after it.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zebNFeType.h"
#include "rules/zebNFeRules.h"

namespace zeb {

class TzebNFeCustomDataSet;

class TzebControllerRulesNFe {
public:
    TzebControllerRulesNFe();
    virtual ~TzebControllerRulesNFe();
    TzebControllerRulesNFe(const TzebControllerRulesNFe&) = delete;
    TzebControllerRulesNFe& operator=(const TzebControllerRulesNFe&) = delete;

    // Loads the rules of the kind, runs them and frees them, also when one raises.
    void AplicarRegras(TTipoRegraKind aTipoRegra);
    // Runs the rules in order; the first failure ends the run.
    void ExecuteRules();
    void FreeRules();
    virtual void LoadRulesKorvi();
    virtual void LoadRulesWebSefaz();
    virtual void LoadRulesVM30();
    virtual void LoadRulesVM40();
    virtual void LoadRulesVM50();
    virtual void LoadRulesVM50a();
    // The id occurs in ExcecoesDeRegras (case-sensitive substring); an empty id never does.
    bool EstaNaListaDeExcecoes(const std::string& aName) const;

    TzebNFeCustomDataSet* NFeDataSet() const { return fNFeDataSets; }
    void SetNFeDataSet(TzebNFeCustomDataSet* value) { fNFeDataSets = value; }
    const std::string& ExcecoesDeRegras() const { return fExcecoesDeRegras; }
    void SetExcecoesDeRegras(const std::string& value) { fExcecoesDeRegras = value; }
    TVersaoEsquema VersaoEsquema() const { return fVersaoEsquema; }
    void SetVersaoEsquema(TVersaoEsquema value) { fVersaoEsquema = value; }
    const std::vector<std::unique_ptr<TzebRule>>& ListRules() const { return fListRules; }

protected:
    void AddRule(std::unique_ptr<TzebRule> aRule) { fListRules.push_back(std::move(aRule)); }
    // Appends the registrations of the ids in run order, each with its class in the list.
    void CarregarLista(TVersaoManual aLista, std::span<const std::string_view> aOrdem);

private:
    std::vector<std::unique_ptr<TzebRule>> fListRules;
    TzebNFeCustomDataSet* fNFeDataSets = nullptr;  // not owned
    std::string fExcecoesDeRegras;
    TVersaoEsquema fVersaoEsquema = pl_009k;
};

}  // namespace zeb
