#pragma once
// Manual versions 2.0.2a and 3.0: the services of layout 2.00 under their first server-list names; the
// envelope of each operation is the template file of its body's name with the extension ".soap".
#include "core/zebNFEInterface.h"

namespace zeb {

class TzebNFE30Intf : public TzebNFEInterface {
public:
    using TzebNFEInterface::TzebNFEInterface;

    // The operations table of the version.
    static const TNFeTabelaServicos& Tabela();

protected:
    const TNFeTabelaServicos& Servicos() const override { return Tabela(); }
};

}  // namespace zeb
