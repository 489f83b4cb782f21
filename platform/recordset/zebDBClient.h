#pragma once
// The client dataset: a dataset created from its field definitions, emptied in place, and
// linked as a detail through a master data source with master and index fields.
#include <string>

#include "platform/recordset/zebDB.h"

namespace zeb {

class TClientDataSet : public TDataSet {
public:
    TClientDataSet() = default;

    // Closed dataset: creates the fields from FieldDefs when it has none, drops every
    // stored record and opens it empty.
    void CreateDataSet();
    // Deletes every stored record (a pending one is cancelled); the dataset stays open.
    void EmptyDataSet();

    // Master-detail link: the detail shows the records whose index fields equal the
    // master's current values of the master fields (names separated by ";", paired by
    // position). The link holds while the source is set and both lists name the same
    // number of fields.
    TDataSource* MasterSource() const { return LinkSource(); }
    void SetMasterSource(TDataSource* source) { SetMasterLink(source, LinkMasterFields(), LinkKeyFields()); }
    const std::string& MasterFields() const { return LinkMasterFields(); }
    void SetMasterFields(const std::string& fields) { SetMasterLink(LinkSource(), fields, LinkKeyFields()); }
    const std::string& IndexFieldNames() const { return LinkKeyFields(); }
    void SetIndexFieldNames(const std::string& fields) { SetMasterLink(LinkSource(), LinkMasterFields(), fields); }
};

}  // namespace zeb
