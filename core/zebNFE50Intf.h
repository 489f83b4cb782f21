#pragma once
// Manual version 5.0: the services of version 4.0, unchanged.
#include "core/zebNFE40Intf.h"

namespace zeb {

class TzebNFE50Intf : public TzebNFE40Intf {
public:
    using TzebNFE40Intf::TzebNFE40Intf;
};

}  // namespace zeb
