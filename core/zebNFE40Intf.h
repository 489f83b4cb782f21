#pragma once
// Manual version 4.0: the services of layout 2.00; the compression switch is ignored.
#include "core/zebNFEInterface.h"

namespace zeb {

class TzebNFE40Intf : public TzebNFEInterface {
public:
    using TzebNFEInterface::TzebNFEInterface;

    // The operations table of the version.
    static const TNFeTabelaServicos& Tabela();

protected:
    const TNFeTabelaServicos& Servicos() const override { return Tabela(); }
};

}  // namespace zeb
