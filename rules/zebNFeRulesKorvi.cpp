/*
 * Each rule first checks that a document is bound through the base execute, then reads its
 * condition and overwrites fields only when it holds.
 */
#include "rules/zebNFeRulesKorvi.h"

#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

void TzebNFeKorvi1::execute() {
    TzebNFeRule::execute();
    if (Valor("UF_E12") != "EX") return;
    Campo("CNPJ_E02").SetAsString("");
    Campo("CPF_E03").SetAsString("NULL");
}

void TzebNFeKorvi2::execute() {
    TzebNFeRule::execute();
    const std::string cpf = Valor("CPF_E03");
    // "NULL" counts as no CPF, so the value Korvi1 writes does not trigger this rewrite.
    if (!cpf.empty() && UpperCase(cpf) != "NULL") Campo("CNPJ_E02").SetAsString("NULL");
}

void TzebNFeKorvi3::execute() {
    TzebNFeRule::execute();
    const std::string cNF = Valor("cNF_B03");
    if (cNF.empty() || cNF == "0") Campo("cNF_B03").SetAsString(Valor("nNF_B08"));
}

void TzebNFeKorvi4::execute() {
    TzebNFeRule::execute();
    if (Valor("verProc_B27").empty()) Campo("verProc_B27").SetAsString("1.0");
}

}  // namespace zeb
