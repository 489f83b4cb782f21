#pragma once
// Manual version 6.0: the services of layout 4.00 (no state code in the envelopes) and the GTIN
// query; the cancellation is the one of version 4.0.
#include "core/zebNFE50aIntf.h"

namespace zeb {

class TzebNFE60Intf : public TzebNFE50aIntf {
public:
    using TzebNFE50aIntf::TzebNFE50aIntf;

    // The operations table of the version.
    static const TNFeTabelaServicos& Tabela();

protected:
    const TNFeTabelaServicos& Servicos() const override { return Tabela(); }
};

}  // namespace zeb
