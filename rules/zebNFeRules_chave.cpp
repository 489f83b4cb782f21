// The access key, identification and reference rules.
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

ZEB_PENDENTE(TzebNFeGA03);
ZEB_PENDENTE(TzebNFeGB23);
ZEB_PENDENTE(TzebNFeBA02_40_NT015_002);
ZEB_PENDENTE(TzebNFeGB06);
ZEB_PENDENTE(TzebNFeGB06_1);
ZEB_PENDENTE(TzebNFeGB07);
ZEB_PENDENTE(TzebNFeGB09);
ZEB_PENDENTE(TzebNFeGB09_1_NT003_2012);
ZEB_PENDENTE(TzebNFeGB09_2);
ZEB_PENDENTE(TzebNFeGB10_2);
ZEB_PENDENTE(TzebNFeGB10_3);
ZEB_PENDENTE(TzebNFeGB10a);
ZEB_PENDENTE(TzebNFeGB12);
ZEB_PENDENTE(TzebNFeGB12_1);
ZEB_PENDENTE(TzebNFeGB21_2);
ZEB_PENDENTE(TzebNFeGB22);
ZEB_PENDENTE(TzebNFeGB22_1);
ZEB_PENDENTE(TzebNFeGB22_3);
ZEB_PENDENTE(TzebNFeGB25);
ZEB_PENDENTE(TzebNFeGB25_1);
ZEB_PENDENTE(TzebNFeGB25_3);
ZEB_PENDENTE(TzebNFeGB25_4);
ZEB_PENDENTE(TzebNFeGB25_7);
ZEB_PENDENTE(TzebNFeGB25b);
ZEB_PENDENTE(TzebNFeGB26);
ZEB_PENDENTE(TzebNFeGB26_1);
ZEB_PENDENTE(TzebNFeGB28);
ZEB_PENDENTE(TzebNFeB09_30_NT015_002);
ZEB_PENDENTE(TzebNFeGB13);
ZEB_PENDENTE(TzebNFeGB13a_NT003_2013);
ZEB_PENDENTE(TzebNFeGB13b_NT003_2013);
ZEB_PENDENTE(TzebNFeGB17);
ZEB_PENDENTE(TzebNFeGB20_NT003_2013);
ZEB_PENDENTE(TzebNFeGB20d);
ZEB_PENDENTE(TzebNFeGB20e);
ZEB_PENDENTE(TzebNFeGB20ha_NT003_2013);
ZEB_PENDENTE(TzebNFeGB20i);
ZEB_PENDENTE(TzebNFeGB20ia_NT003_2013);
ZEB_PENDENTE(TzebNFeGB20m_NT003_2013);
ZEB_PENDENTE(TzebNFeGB25_2);
ZEB_PENDENTE(TzebNFeGB25_3_NT003_2013);
ZEB_PENDENTE(TzebNFeGB25_8);

}  // namespace

std::vector<TzebClasseDeRegra> regras::ClassesChave() {
    return {
        ZEB_CLASSE(TzebNFeGA03, frChave),
        ZEB_CLASSE(TzebNFeGB23, frChave),
        ZEB_CLASSE(TzebNFeBA02_40_NT015_002, frChave),
        ZEB_CLASSE(TzebNFeGB06, frChave),
        ZEB_CLASSE(TzebNFeGB06_1, frChave),
        ZEB_CLASSE(TzebNFeGB07, frChave),
        ZEB_CLASSE(TzebNFeGB09, frChave),
        ZEB_CLASSE(TzebNFeGB09_1_NT003_2012, frChave),
        ZEB_CLASSE(TzebNFeGB09_2, frChave),
        ZEB_CLASSE(TzebNFeGB10_2, frChave),
        ZEB_CLASSE(TzebNFeGB10_3, frChave),
        ZEB_CLASSE(TzebNFeGB10a, frChave),
        ZEB_CLASSE(TzebNFeGB12, frChave),
        ZEB_CLASSE(TzebNFeGB12_1, frChave),
        ZEB_CLASSE(TzebNFeGB21_2, frChave),
        ZEB_CLASSE(TzebNFeGB22, frChave),
        ZEB_CLASSE(TzebNFeGB22_1, frChave),
        ZEB_CLASSE(TzebNFeGB22_3, frChave),
        ZEB_CLASSE(TzebNFeGB25, frChave),
        ZEB_CLASSE(TzebNFeGB25_1, frChave),
        ZEB_CLASSE(TzebNFeGB25_3, frChave),
        ZEB_CLASSE(TzebNFeGB25_4, frChave),
        ZEB_CLASSE(TzebNFeGB25_7, frChave),
        ZEB_CLASSE(TzebNFeGB25b, frChave),
        ZEB_CLASSE(TzebNFeGB26, frChave),
        ZEB_CLASSE(TzebNFeGB26_1, frChave),
        ZEB_CLASSE(TzebNFeGB28, frChave),
        ZEB_CLASSE(TzebNFeB09_30_NT015_002, frChave),
        ZEB_CLASSE(TzebNFeGB13, frChave),
        ZEB_CLASSE(TzebNFeGB13a_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB13b_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB17, frChave),
        ZEB_CLASSE(TzebNFeGB20_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB20d, frChave),
        ZEB_CLASSE(TzebNFeGB20e, frChave),
        ZEB_CLASSE(TzebNFeGB20ha_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB20i, frChave),
        ZEB_CLASSE(TzebNFeGB20ia_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB20m_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB25_2, frChave),
        ZEB_CLASSE(TzebNFeGB25_3_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB25_8, frChave),
    };
}

}  // namespace zeb
