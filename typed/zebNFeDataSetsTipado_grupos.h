#pragma once
// How a group class holds its sub-groups and collections.
#include <memory>

#include "typed/zebNFeDataSetsTipado_base.h"

namespace zeb::tipado {
// A stored reference given as nothing: EzebNFeCheckParams naming the property.
[[noreturn]] void ErroGrupoNulo(const char* aPropriedade);
}  // namespace zeb::tipado

// A sub-group held by reference: writing the property stores the given object (shared
// ownership: the replaced one lives on while someone else holds it); nothing is written.
#define ZEB_TIPADO_REFERENCIA(Classe, Nome, Setter)                                         \
public:                                                                                    \
    Classe& Nome() const { return *f##Nome; }                                              \
    void Setter(std::shared_ptr<Classe> value) {                                           \
        if (!value) ::zeb::tipado::ErroGrupoNulo(#Nome);                                   \
        f##Nome = std::move(value);                                                        \
    }                                                                                      \
                                                                                           \
private:                                                                                   \
    std::shared_ptr<Classe> f##Nome = std::make_shared<Classe>();

// A sub-group or collection owned for good: writing the property copies the given one
// into it by its Assign (every field of a group is written again; a collection becomes a
// list copy, which writes nothing).
#define ZEB_TIPADO_COPIADO(Classe, Nome, Setter)                                            \
public:                                                                                    \
    Classe& Nome() const { return *f##Nome; }                                              \
    void Setter(const Classe& value) { f##Nome->Assign(value); }                           \
                                                                                           \
private:                                                                                   \
    std::unique_ptr<Classe> f##Nome = std::make_unique<Classe>();

// A class whose Assign is its table's order.
#define ZEB_TIPADO_ASSIGN_DA_TABELA(Classe)                                                 \
public:                                                                                    \
    void Assign(const Classe& Source) { CopiaValores(Source); }                            \
                                                                                           \
private:

// A class of one table whose Assign is the table's order.
#define ZEB_TIPADO_GRUPO_SIMPLES(Classe, TABELA)                                            \
    class Classe {                                                                         \
        ZEB_TIPADO_PROPRIEDADES(Classe, TABELA)                                            \
        ZEB_TIPADO_ASSIGN_DA_TABELA(Classe)                                                \
    };
