// The rules of the parties, transport, billing, export and purchase groups.
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

ZEB_PENDENTE(TzebNFeGC02);
ZEB_PENDENTE(TzebNFeGC02_a);
ZEB_PENDENTE(TzebNFeGC02_a1);
ZEB_PENDENTE(TzebNFeGC10);
ZEB_PENDENTE(TzebNFeGC10_1);
ZEB_PENDENTE(TzebNFeGC17);
ZEB_PENDENTE(TzebNFeGC18_14);
ZEB_PENDENTE(TzebNFeGC18_40);
ZEB_PENDENTE(TzebNFeGD01);
ZEB_PENDENTE(TzebNFeGD01_2);
ZEB_PENDENTE(TzebNFeGE01);
ZEB_PENDENTE(TzebNFeGE02);
ZEB_PENDENTE(TzebNFeGE02_1);
ZEB_PENDENTE(TzebNFeGE02_2);
ZEB_PENDENTE(TzebNFeGE03);
ZEB_PENDENTE(TzebNFeGE03a);
ZEB_PENDENTE(TzebNFeGE03a_1);
ZEB_PENDENTE(TzebNFeGE03a_2);
ZEB_PENDENTE(TzebNFeGE03a_3);
ZEB_PENDENTE(TzebNFeGE04);
ZEB_PENDENTE(TzebNFeGE05);
ZEB_PENDENTE(TzebNFeGE10);
ZEB_PENDENTE(TzebNFeGE10_1);
ZEB_PENDENTE(TzebNFeGE10_2);
ZEB_PENDENTE(TzebNFeGE10_2_NT005_2013);
ZEB_PENDENTE(TzebNFeGE12);
ZEB_PENDENTE(TzebNFeGE12_1);
ZEB_PENDENTE(TzebNFeGE12_2);
ZEB_PENDENTE(TzebNFeGE12_3);
ZEB_PENDENTE(TzebNFeGE14);
ZEB_PENDENTE(TzebNFeGE14_NT005_2013);
ZEB_PENDENTE(TzebNFeGE14_1);
ZEB_PENDENTE(TzebNFeGE14_1_NT005_2013);
ZEB_PENDENTE(TzebNFeGE16a);
ZEB_PENDENTE(TzebNFeGE17);
ZEB_PENDENTE(TzebNFeGE17_1);
ZEB_PENDENTE(TzebNFeGE17_2);
ZEB_PENDENTE(TzebNFeGE17_3);
ZEB_PENDENTE(TzebNFeE16a_30_NT003_2015);
ZEB_PENDENTE(TzebNFeGF02);
ZEB_PENDENTE(TzebNFeGF02_a);
ZEB_PENDENTE(TzebNFeGF07);
ZEB_PENDENTE(TzebNFeGF07_1);
ZEB_PENDENTE(TzebNFeGF07_2);
ZEB_PENDENTE(TzebNFeGG02);
ZEB_PENDENTE(TzebNFeGG02_a);
ZEB_PENDENTE(TzebNFeGG07);
ZEB_PENDENTE(TzebNFeGG07_1);
ZEB_PENDENTE(TzebNFeGG07_2);
ZEB_PENDENTE(TzebNFeG07_20_NT015_002);
ZEB_PENDENTE(TzebNFeGX04);
ZEB_PENDENTE(TzebNFeGX04_1);
ZEB_PENDENTE(TzebNFeGX05);
ZEB_PENDENTE(TzebNFeGX07);
ZEB_PENDENTE(TzebNFeGX17);
ZEB_PENDENTE_ITEM(TzebNFeGY01);
ZEB_PENDENTE(TzebNFeGZA01);
ZEB_PENDENTE(TzebNFeGZA01_1);
ZEB_PENDENTE(TzebNFeGZB02);
ZEB_PENDENTE(TzebNFeGG07_20);

}  // namespace

std::vector<TzebClasseDeRegra> regras::ClassesPartes() {
    return {
        ZEB_CLASSE(TzebNFeGC02, frPartes),
        ZEB_CLASSE(TzebNFeGC02_a, frPartes),
        ZEB_CLASSE(TzebNFeGC02_a1, frPartes),
        ZEB_CLASSE(TzebNFeGC10, frPartes),
        ZEB_CLASSE(TzebNFeGC10_1, frPartes),
        ZEB_CLASSE(TzebNFeGC17, frPartes),
        ZEB_CLASSE(TzebNFeGC18_14, frPartes),
        ZEB_CLASSE(TzebNFeGC18_40, frPartes),
        ZEB_CLASSE(TzebNFeGD01, frPartes),
        ZEB_CLASSE(TzebNFeGD01_2, frPartes),
        ZEB_CLASSE(TzebNFeGE01, frPartes),
        ZEB_CLASSE(TzebNFeGE02, frPartes),
        ZEB_CLASSE(TzebNFeGE02_1, frPartes),
        ZEB_CLASSE(TzebNFeGE02_2, frPartes),
        ZEB_CLASSE(TzebNFeGE03, frPartes),
        ZEB_CLASSE(TzebNFeGE03a, frPartes),
        ZEB_CLASSE(TzebNFeGE03a_1, frPartes),
        ZEB_CLASSE(TzebNFeGE03a_2, frPartes),
        ZEB_CLASSE(TzebNFeGE03a_3, frPartes),
        ZEB_CLASSE(TzebNFeGE04, frPartes),
        ZEB_CLASSE(TzebNFeGE05, frPartes),
        ZEB_CLASSE(TzebNFeGE10, frPartes),
        ZEB_CLASSE(TzebNFeGE10_1, frPartes),
        ZEB_CLASSE(TzebNFeGE10_2, frPartes),
        ZEB_CLASSE(TzebNFeGE10_2_NT005_2013, frPartes),
        ZEB_CLASSE(TzebNFeGE12, frPartes),
        ZEB_CLASSE(TzebNFeGE12_1, frPartes),
        ZEB_CLASSE(TzebNFeGE12_2, frPartes),
        ZEB_CLASSE(TzebNFeGE12_3, frPartes),
        ZEB_CLASSE(TzebNFeGE14, frPartes),
        ZEB_CLASSE(TzebNFeGE14_NT005_2013, frPartes),
        ZEB_CLASSE(TzebNFeGE14_1, frPartes),
        ZEB_CLASSE(TzebNFeGE14_1_NT005_2013, frPartes),
        ZEB_CLASSE(TzebNFeGE16a, frPartes),
        ZEB_CLASSE(TzebNFeGE17, frPartes),
        ZEB_CLASSE(TzebNFeGE17_1, frPartes),
        ZEB_CLASSE(TzebNFeGE17_2, frPartes),
        ZEB_CLASSE(TzebNFeGE17_3, frPartes),
        ZEB_CLASSE(TzebNFeE16a_30_NT003_2015, frPartes),
        ZEB_CLASSE(TzebNFeGF02, frPartes),
        ZEB_CLASSE(TzebNFeGF02_a, frPartes),
        ZEB_CLASSE(TzebNFeGF07, frPartes),
        ZEB_CLASSE(TzebNFeGF07_1, frPartes),
        ZEB_CLASSE(TzebNFeGF07_2, frPartes),
        ZEB_CLASSE(TzebNFeGG02, frPartes),
        ZEB_CLASSE(TzebNFeGG02_a, frPartes),
        ZEB_CLASSE(TzebNFeGG07, frPartes),
        ZEB_CLASSE(TzebNFeGG07_1, frPartes),
        ZEB_CLASSE(TzebNFeGG07_2, frPartes),
        ZEB_CLASSE(TzebNFeG07_20_NT015_002, frPartes),
        ZEB_CLASSE(TzebNFeGX04, frPartes),
        ZEB_CLASSE(TzebNFeGX04_1, frPartes),
        ZEB_CLASSE(TzebNFeGX05, frPartes),
        ZEB_CLASSE(TzebNFeGX07, frPartes),
        ZEB_CLASSE(TzebNFeGX17, frPartes),
        ZEB_CLASSE(TzebNFeGY01, frPartes),
        ZEB_CLASSE(TzebNFeGZA01, frPartes),
        ZEB_CLASSE(TzebNFeGZA01_1, frPartes),
        ZEB_CLASSE(TzebNFeGZB02, frPartes),
        ZEB_CLASSE(TzebNFeGG07_20, frPartes),
    };
}

}  // namespace zeb
