/*
 * Refills or empties a dataset in place, checking first whether it is closed or open as the
 * operation needs.
 */
#include "platform/recordset/zebDBClient.h"

namespace zeb {

void TClientDataSet::CreateDataSet() {
    if (Active()) Error("Cannot perform this operation on an open dataset");
    if (FieldCount() == 0)
        for (int i = 0; i < FieldDefs().Count(); ++i) FieldDefs()[i].CreateField(*this);
    if (FieldCount() == 0) Error("No fields defined");
    RemoveAllRecords();
    Open();
}

void TClientDataSet::EmptyDataSet() {
    if (!Active()) Error("Cannot perform this operation on a closed dataset");
    // A pending record goes first, before the stored ones.
    Cancel();
    RemoveAllRecords();
    First();
}

}  // namespace zeb
