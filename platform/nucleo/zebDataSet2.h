#pragma once
// The in-memory dataset class of the print data: a client dataset made from field
// definitions, emptied between fillings and linked to its master through a data source.
#include "platform/recordset/zebDBClient.h"

namespace zeb {

class TzebDataSet : public TClientDataSet {
public:
    TzebDataSet() = default;
};

}  // namespace zeb
