// The rules of the interstate ICMS shared with the final consumer's state.
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

ZEB_PENDENTE(TzebNFeNA01_20_NT003_2015);
ZEB_PENDENTE(TzebNFeNA01_30_NT003_2015);
ZEB_PENDENTE(TzebNFeNA09_10_NT003_2015);
ZEB_PENDENTE(TzebNFeNA09_20_NT003_2015);
ZEB_PENDENTE(TzebNFeNA09_30_NT003_2015);
ZEB_PENDENTE(TzebNFeNA11_10_NT003_2015);
ZEB_PENDENTE(TzebNFeNA13_10_NT003_2015);
ZEB_PENDENTE(TzebNFeN12_70_NT003_2015);
ZEB_PENDENTE(TzebNFeN12_80_NT003_2015);
ZEB_PENDENTE(TzebNFeN12a_70_NT003_2015);
ZEB_PENDENTE(TzebNFeN16_20_NT003_2015);
ZEB_PENDENTE(TzebNFeN23_10_NT003_2015);
ZEB_PENDENTE(TzebNFeNA15_10_NT003_2015);

}  // namespace

std::vector<TzebClasseDeRegra> regras::ClassesDifal() {
    return {
        ZEB_CLASSE(TzebNFeNA01_20_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA01_30_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA09_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA09_20_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA09_30_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA11_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA13_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN12_70_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN12_80_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN12a_70_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN16_20_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN23_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA15_10_NT003_2015, frDifal),
    };
}

}  // namespace zeb
