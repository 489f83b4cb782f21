/*
 * Turns a schema version into a document object or a class name through one table, so both answers
 * come from the same row. The two public functions go through Versao, which throws for a value
 * outside the table before it is used as an index. Adding a version means adding a row at the
 * position of its enum value and moving the upper bound.
 */
#include "datasets/zebNFeVersoesEsquema.h"

#include "core/zebNFeException.h"

namespace zeb {

namespace {

// Criar is a plain function pointer, so a row holds no object and no document is made until it is
// called.
struct TVersaoClasse {
    const char* Nome;
    std::unique_ptr<TzebNFeCustomDataSet> (*Criar)();
};

template <class T>
std::unique_ptr<TzebNFeCustomDataSet> Criar() {
    // The pointer to T converts to one to the base, so the caller owns the object through the base
    // type. T must be constructible without arguments.
    return std::make_unique<T>();
}

// Indexed by the ordinal of TVersaoEsquema.
const TVersaoClasse kVersoes[] = {
    {"TzebDS_pl005a", &Criar<TzebDS_pl005a>},
    {"TzebDS_pl005b", &Criar<TzebDS_pl005b>},
    {"TzebDS_pl005c", &Criar<TzebDS_pl005c>},
    {"TzebDS_pl005d", &Criar<TzebDS_pl005d>},
    {"TzebDS_pl005f", &Criar<TzebDS_pl005f>},
    {"TzebDS_pl006e", &Criar<TzebDS_pl006e>},
    {"TzebDS_pl006f", &Criar<TzebDS_pl006f>},
    {"TzebDS_pl006g", &Criar<TzebDS_pl006g>},
    {"TzebDS_pl006i", &Criar<TzebDS_pl006i>},
    {"TzebDS_pl006j", &Criar<TzebDS_pl006j>},
    {"TzebDS_pl006m", &Criar<TzebDS_pl006m>},
    {"TzebDS_pl006n", &Criar<TzebDS_pl006n>},
    {"TzebDS_pl006p", &Criar<TzebDS_pl006p>},
    {"TzebDS_pl006q", &Criar<TzebDS_pl006q>},
    {"TzebDS_pl006r", &Criar<TzebDS_pl006r>},
    {"TzebDS_pl006s", &Criar<TzebDS_pl006s>},
    {"TzebDS_pl006t", &Criar<TzebDS_pl006t>},
    {"TzebDS_pl006u", &Criar<TzebDS_pl006u>},
    {"TzebDS_pl006v", &Criar<TzebDS_pl006v>},
    {"TzebDS_pl008a", &Criar<TzebDS_pl008a>},
    {"TzebDS_pl008b", &Criar<TzebDS_pl008b>},
    {"TzebDS_pl008c", &Criar<TzebDS_pl008c>},
    {"TzebDS_pl008d", &Criar<TzebDS_pl008d>},
    {"TzebDS_pl008e", &Criar<TzebDS_pl008e>},
    {"TzebDS_pl008f", &Criar<TzebDS_pl008f>},
    {"TzebDS_pl008g", &Criar<TzebDS_pl008g>},
    {"TzebDS_pl008h", &Criar<TzebDS_pl008h>},
    {"TzebDS_pl008i", &Criar<TzebDS_pl008i>},
    {"TzebDS_pl008i1", &Criar<TzebDS_pl008i1>},
    {"TzebDS_pl008i2", &Criar<TzebDS_pl008i2>},
    {"TzebDS_pl009", &Criar<TzebDS_pl009>},
    {"TzebDS_pl009g", &Criar<TzebDS_pl009g>},
    {"TzebDS_pl009i", &Criar<TzebDS_pl009i>},
    {"TzebDS_pl009j", &Criar<TzebDS_pl009j>},
    {"TzebDS_pl009k", &Criar<TzebDS_pl009k>},
};
// Compares the number of rows only; their order must be kept equal to the enum by hand.
static_assert(std::size(kVersoes) == pl_009k + 1, "one class per schema version");

const TVersaoClasse& Versao(TVersaoEsquema aVersao) {
    // An enum variable can hold a number that is no enumerator, so both ends are checked.
    if (aVersao < pl_005a || aVersao > pl_009k)
        throw EzebNFeVersaoEsquemaException("Versão de esquema %d não suportada.",
                                            {static_cast<int>(aVersao)}, "");
    return kVersoes[aVersao];
}

}  // namespace

std::unique_ptr<TzebNFeCustomDataSet> CriarDocumentoDaVersao(TVersaoEsquema aVersao) {
    return Versao(aVersao).Criar();
}

std::string ClasseDaVersao(TVersaoEsquema aVersao) { return Versao(aVersao).Nome; }

}  // namespace zeb
