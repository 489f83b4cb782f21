#pragma once
// The maker's fix-up rules: they never fail; they rewrite fields of the note in place.
#include "rules/zebNFeRules.h"

namespace zeb {

// A foreign recipient (UF_E12 "EX") has no CNPJ and its CPF is left out.
class TzebNFeKorvi1 : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;
    ZEB_REGRA(TzebNFeKorvi1)
    ZEB_LE("UF_E12", "CNPJ_E02", "CPF_E03")
    void execute() override;
};

// A recipient with a CPF has its CNPJ left out.
class TzebNFeKorvi2 : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;
    ZEB_REGRA(TzebNFeKorvi2)
    ZEB_LE("CPF_E03", "CNPJ_E02")
    void execute() override;
};

// A missing numeric code (empty or "0") takes the note's number.
class TzebNFeKorvi3 : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;
    ZEB_REGRA(TzebNFeKorvi3)
    ZEB_LE("cNF_B03", "nNF_B08")
    void execute() override;
};

// A missing application version becomes "1.0".
class TzebNFeKorvi4 : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;
    ZEB_REGRA(TzebNFeKorvi4)
    ZEB_LE("verProc_B27")
    void execute() override;
};

}  // namespace zeb
