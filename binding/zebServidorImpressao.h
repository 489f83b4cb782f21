#pragma once
// The server object a print driver owns: its print settings start with one copy, one-sided.
#include <memory>

#include "binding/NFeVelkor_TLB.h"

namespace zeb {

inline std::unique_ptr<TzebVelkor> CriarServidorImpressao() {
    auto gov = std::make_unique<TzebVelkor>();
    gov->PrintSettings()->SetCopies(1);
    gov->PrintSettings()->SetReportDuplex(0);
    return gov;
}

}  // namespace zeb
