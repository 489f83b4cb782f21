#pragma once
// What the family units of the rejection rules share: the entry of a class in the
// factory, and the form of a class whose check is not built yet.
#include <memory>
#include <vector>

#include "rules/zebNFeRuleFactory.h"

namespace zeb::regras {

template <class C>
std::unique_ptr<TzebNFeRule> Criar(const std::string& aName, const std::string& aFieldName,
                                   const std::string& aCodMensagem, const std::string& aMensagem,
                                   TVersaoManual aVersaoManual) {
    return std::make_unique<C>(aName, aFieldName, aCodMensagem, aMensagem, aVersaoManual);
}

// The classes of each family, in the order of its unit.
std::vector<TzebClasseDeRegra> ClassesChave();
std::vector<TzebClasseDeRegra> ClassesPartes();
std::vector<TzebClasseDeRegra> ClassesItens();
std::vector<TzebClasseDeRegra> ClassesImpostos();
std::vector<TzebClasseDeRegra> ClassesTotais();
std::vector<TzebClasseDeRegra> ClassesDifal();

}  // namespace zeb::regras

// The factory entry of a class of the family.
#define ZEB_CLASSE(Classe, Familia) \
    ::zeb::TzebClasseDeRegra { #Classe, Familia, &::zeb::regras::Criar<Classe> }

// A document rule whose check is not built yet: running it raises EAbstractCallError.
#define ZEB_PENDENTE(Classe)                           \
    class Classe final : public TzebNFeRule {          \
    public:                                            \
        using TzebNFeRule::TzebNFeRule;                \
        ZEB_REGRA(Classe)                              \
        void execute() override { RegraPendente(); }   \
    }

// An item rule whose check is not built yet.
#define ZEB_PENDENTE_ITEM(Classe)                                  \
    class Classe final : public TzebNFeTemplateItem {              \
    public:                                                        \
        using TzebNFeTemplateItem::TzebNFeTemplateItem;            \
        ZEB_REGRA(Classe)                                          \
        void execute() override { RegraPendente(); }               \
        bool ExpressaoDeValidacao() override { RegraPendente(); }  \
    }

// A document rule with its check: the body after the macro returns true when the note
// breaks the rule. Base is TzebNFeRule or a helper class of the family derived from it.
#define ZEB_REGRA_DOCUMENTO(Classe, Base, ...)                 \
    class Classe final : public Base {                         \
    public:                                                    \
        using Base::Base;                                      \
        ZEB_REGRA(Classe)                                      \
        ZEB_LE(__VA_ARGS__)                                    \
        void execute() override {                              \
            TzebNFeRule::execute();                            \
            if (Falha()) FalharValidacao();                    \
        }                                                      \
                                                               \
    private:                                                   \
        bool Falha();                                          \
    };                                                         \
    bool Classe::Falha()

// An item rule with its check: the body returns true when the current item is valid.
#define ZEB_REGRA_ITEM(Classe, Base, ...)      \
    class Classe final : public Base {         \
    public:                                    \
        using Base::Base;                      \
        ZEB_REGRA(Classe)                      \
        ZEB_LE(__VA_ARGS__)                    \
        bool ExpressaoDeValidacao() override;  \
    };                                         \
    bool Classe::ExpressaoDeValidacao()
