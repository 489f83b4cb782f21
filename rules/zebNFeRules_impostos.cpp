// The rules of each item's tax groups and fuel data.
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

ZEB_PENDENTE_ITEM(TzebNFeGN12);
ZEB_PENDENTE_ITEM(TzebNFeGN28);
ZEB_PENDENTE_ITEM(TzebNFeGN28_NT003_2012);
ZEB_PENDENTE_ITEM(TzebNFeGN28_1);
ZEB_PENDENTE_ITEM(TzebNFeGN28_1_NT003_2012);
ZEB_PENDENTE_ITEM(TzebNFeGN28_2_NT005_2013);
ZEB_PENDENTE_ITEM(TzebNFeGN28_2);
ZEB_PENDENTE_ITEM(TzebNFeGN16_NT005_2012);
ZEB_PENDENTE_ITEM(TzebNFeGN16_NT006_2013);
ZEB_PENDENTE_ITEM(TzebNFeGN16_04);
ZEB_PENDENTE_ITEM(TzebNFeGN17);
ZEB_PENDENTE_ITEM(TzebNFeGN17_NT005_2013);
ZEB_PENDENTE_ITEM(TzebNFeGN17_2);
ZEB_PENDENTE(TzebNFeGN17_10);
ZEB_PENDENTE_ITEM(TzebNFeGN16a);
ZEB_PENDENTE_ITEM(TzebNFeGN16c);
ZEB_PENDENTE_ITEM(TzebNFeGQ01_2);
ZEB_PENDENTE_ITEM(TzebNFeGS01_2);
ZEB_PENDENTE_ITEM(TzebNFeGO09_10);
ZEB_PENDENTE_ITEM(TzebNFeGL101_NT003_2012);
ZEB_PENDENTE_ITEM(TzebNFeGL102a);
ZEB_PENDENTE_ITEM(TzebNFeGLA11_10);
ZEB_PENDENTE_ITEM(TzebNFeGLA16_10);
ZEB_PENDENTE_ITEM(TzebNFeGLB01_3);
ZEB_PENDENTE_ITEM(TzebNFeGL109_1);

}  // namespace

std::vector<TzebClasseDeRegra> regras::ClassesImpostos() {
    return {
        ZEB_CLASSE(TzebNFeGN12, frImpostos),
        ZEB_CLASSE(TzebNFeGN28, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_NT003_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_1, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_1_NT003_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_2_NT005_2013, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_2, frImpostos),
        ZEB_CLASSE(TzebNFeGN16_NT005_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGN16_NT006_2013, frImpostos),
        ZEB_CLASSE(TzebNFeGN16_04, frImpostos),
        ZEB_CLASSE(TzebNFeGN17, frImpostos),
        ZEB_CLASSE(TzebNFeGN17_NT005_2013, frImpostos),
        ZEB_CLASSE(TzebNFeGN17_2, frImpostos),
        ZEB_CLASSE(TzebNFeGN17_10, frImpostos),
        ZEB_CLASSE(TzebNFeGN16a, frImpostos),
        ZEB_CLASSE(TzebNFeGN16c, frImpostos),
        ZEB_CLASSE(TzebNFeGQ01_2, frImpostos),
        ZEB_CLASSE(TzebNFeGS01_2, frImpostos),
        ZEB_CLASSE(TzebNFeGO09_10, frImpostos),
        ZEB_CLASSE(TzebNFeGL101_NT003_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGL102a, frImpostos),
        ZEB_CLASSE(TzebNFeGLA11_10, frImpostos),
        ZEB_CLASSE(TzebNFeGLA16_10, frImpostos),
        ZEB_CLASSE(TzebNFeGLB01_3, frImpostos),
        ZEB_CLASSE(TzebNFeGL109_1, frImpostos),
    };
}

}  // namespace zeb
