#pragma once
// Manual version 5.0a: the services of layout 3.10, answers unwrapped from the SOAP reply; the
// cancellation is the one of version 4.0.
#include "core/zebNFE50Intf.h"

namespace zeb {

class TzebNFE50aIntf : public TzebNFE50Intf {
public:
    using TzebNFE50Intf::TzebNFE50Intf;

    // The operations table of the version.
    static const TNFeTabelaServicos& Tabela();

protected:
    const TNFeTabelaServicos& Servicos() const override { return Tabela(); }
};

}  // namespace zeb
