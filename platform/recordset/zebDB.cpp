// The dataset's states, cursor, record storage and master-detail range; data sources.
#include "platform/recordset/zebDB.h"

#include <algorithm>

#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Blanks around names and empty parts are dropped, so "A; B;;" gives A and B. The order is kept,
// because master and key lists are paired by position.
std::vector<std::string> SplitFieldList(const std::string& text) {
    std::vector<std::string> names;
    for (const auto& part : Split(text, ";")) {
        std::string name = Trim(part);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// Makes a null value compare and key like an empty text. The result refers either to the
// optional's own text or to the shared empty string, so it must not outlive the record's value.
const std::string& TextOf(const std::optional<std::string>& value) {
    static const std::string empty;
    return value ? *value : empty;
}

// With loPartialKey the value is first cut to the length of the wanted text: "Silva" against "Sil"
// becomes "Sil" and matches. The case option then applies to what is left.
bool Matches(const std::string& value, const std::string& wanted, TLocateOptions options) {
    std::string v = value;
    if (options & loPartialKey) v = LeftStr(v, Length(wanted));
    return (options & loCaseInsensitive) ? SameText(v, wanted) : v == wanted;
}

// The length in front keeps neighbouring values from running together: "ab","c" gives "2:ab1:c"
// while "a","bc" gives "1:a2:bc". Without it both would share one index group.
void AppendKeyPart(std::string& key, const std::string& value) {
    key += std::to_string(value.size());
    key += ':';
    key += value;
}

// Records by storage position.
template <class R>
bool SeqBefore(const R* a, const R* b) {
    return a->Seq < b->Seq;
}

template <class T>
void EraseValue(std::vector<T>& items, const T& value) {
    items.erase(std::remove(items.begin(), items.end(), value), items.end());
}

}  // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // The master's source holds a raw pointer to this dataset, so it has to be taken off that list
    // before the memory goes.
    if (fMasterSource) EraseValue(fMasterSource->fDetails, this);
    for (TDataSource* source : fSources) {
        // The source is emptied before its details are told, so that they find no master, leave
        // their range and show every stored record. An exception may not leave a destructor, hence
        // the catch around each detail.
        source->fDataSet = nullptr;
        // Works on a copy, since settling a detail runs its hooks and these may relink datasets
        // and so change the source's own list.
        for (TDataSet* detail : std::vector<TDataSet*>(source->fDetails)) {
            try {
                detail->MasterChanged(nullptr);
            } catch (...) {
                // A detail that cannot settle keeps its pending record; nothing to report.
            }
        }
    }
}

void TDataSet::Error(const std::string& message) const {
    throw EDatabaseError(fName.empty() ? message : fName + ": " + message);
}

void TDataSet::CheckActive() const {
    if (!Active()) Error("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckEditing() const {
    if (fState != dsEdit && fState != dsInsert) Error("Dataset not in edit or insert mode");
}

void TDataSet::CheckInactive() const {
    if (Active()) Error("Cannot perform this operation on an open dataset");
}

void TDataSet::Fire(const TDataSetNotifyEvent& hook) {
    if (hook) hook(*this);
}

TField& TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) Error("Field index out of bounds");
    return *fFields[static_cast<size_t>(index)];
}

TField* TDataSet::AddField(std::unique_ptr<TField> field) {
    CheckInactive();
    if (!field || field->FieldName().empty()) Error("Field name missing");
    if (FindField(field->FieldName())) Error("Duplicate field name '" + field->FieldName() + "'");
    field->fDataSet = this;
    field->fIndex = FieldCount();
    // Values are held by field position, so records kept from an earlier opening get a null for
    // the new field. Each record must have as many values as there are fields.
    for (auto& record : fRecords) record->Values.emplace_back();
    fFields.push_back(std::move(field));
    return fFields.back().get();
}

void TDataSet::ClearFields() {
    CheckInactive();
    fFields.clear();
    // The stored records go too, as their values have no meaning without the fields at their
    // positions.
    fRecords.clear();
}

TField* TDataSet::FindField(const std::string& name) const {
    for (const auto& field : fFields)
        if (SameText(field->FieldName(), name)) return field.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* field = FindField(name);
    if (!field) Error("Field '" + name + "' not found");
    return *field;
}

void TDataSet::SetActive(bool value) {
    if (value == Active()) return;
    if (value) {
        Fire(BeforeOpen);
        // The definitions are used just when no field exists yet, so fields added beforehand or
        // left from an earlier opening are kept.
        if (fFields.empty())
            for (int i = 0; i < fFieldDefs.Count(); ++i) fFieldDefs[i].CreateField(*this);
        if (fFields.empty()) Error("No fields defined");
        fState = dsBrowse;
        try {
            RebuildView();
        } catch (...) {
            // Building the view can raise, for instance when a key field is not found; the dataset
            // then goes back to closed instead of staying half open.
            fState = dsInactive;
            throw;
        }
        Fire(AfterOpen);
        Scrolled();
        return;
    }
    // Closing drops a pending record without posting it and without the cancel hooks. The stored
    // records stay for the next opening; the view, range and link index are rebuilt then.
    Fire(BeforeClose);
    fPending.reset();
    fModified = false;
    fState = dsInactive;
    fView.clear();
    fRangeOn = false;
    DropLinkIndex();
    SetCursor(-1, true, true);
    Fire(AfterClose);
    // The state is already dsInactive here, so linked details see no active master and go back to
    // showing all their records.
    NotifyDetails();
}

// Field reads and record ids go through this. While editing or inserting it gives the pending
// record, so unsaved values are seen by readers and by linked details; on a closed or empty
// dataset it gives null.
TDataSet::TRecord* TDataSet::ActiveRecord() const {
    if (fState == dsEdit || fState == dsInsert) return fPending.get();
    if (fState == dsBrowse && fCursor >= 0 && fCursor < static_cast<int>(fView.size()))
        return fView[static_cast<size_t>(fCursor)];
    return nullptr;
}

void TDataSet::SetCursor(int index, bool bof, bool eof) {
    fCursor = index;
    fBof = bof;
    fEof = eof;
}

void TDataSet::Scrolled() {
    Fire(AfterScroll);
    NotifyDetails();
}

void TDataSet::MoveTo(int index, bool bof, bool eof) {
    Fire(BeforeScroll);
    SetCursor(index, bof, eof);
    Scrolled();
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    MoveTo(fView.empty() ? -1 : 0, true, fView.empty());
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    MoveTo(static_cast<int>(fView.size()) - 1, fView.empty(), true);
}

void TDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    // At the last record the cursor stays and just Eof turns true, with no scroll hooks. With
    // three records the first two calls move to rows 1 and 2, and the third ends a loop that tests
    // Eof.
    if (fCursor + 1 < static_cast<int>(fView.size()))
        MoveTo(fCursor + 1, false, false);
    else
        fEof = true;
}

void TDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    if (fCursor > 0)
        MoveTo(fCursor - 1, false, false);
    else
        fBof = true;
}

// A pending insert counts as a record of its own, so neither end is reported while it is open,
// even in an empty view.
bool TDataSet::Bof() const { return fState == dsInsert ? false : fBof; }

bool TDataSet::Eof() const { return fState == dsInsert ? false : fEof; }

int TDataSet::RecordCount() const { return Active() ? static_cast<int>(fView.size()) : 0; }

int TDataSet::RecNo() const {
    // During an insert the cursor still marks the old row, so the number comes from the planned
    // position: appending to three records gives fInsertAt 3 and record number 4.
    if (fState == dsInsert) return fInsertAt + 1;
    return Active() ? fCursor + 1 : 0;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    // A number outside 1 to the record count is ignored without an error and without scroll hooks,
    // though a pending record has been settled by then.
    if (recNo >= 1 && recNo <= static_cast<int>(fView.size())) MoveTo(recNo - 1, false, false);
}

// Scans the shown records in view order, so a linked detail is searched within its range alone.
// When nothing matches the cursor stays where it was. Null fields match an empty wanted text.
bool TDataSet::Locate(const std::string& keyFields, const std::vector<std::string>& values,
                      TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    std::vector<int> indexes;
    for (const auto& name : SplitFieldList(keyFields)) indexes.push_back(FieldByName(name).Index());
    if (indexes.empty() || indexes.size() != values.size())
        Error("Locate needs one value per key field");
    for (size_t row = 0; row < fView.size(); ++row) {
        bool all = true;
        for (size_t k = 0; k < indexes.size() && all; ++k)
            all = Matches(TextOf(fView[row]->Values[static_cast<size_t>(indexes[k])]), values[k], options);
        if (all) {
            MoveTo(static_cast<int>(row), false, false);
            return true;
        }
    }
    return false;
}

// Post can raise, for example on an empty required field. The move or other operation that called
// this then stops, with the record still pending.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (fState == dsEdit || fState == dsInsert) {
        if (fModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Append() { BeginNewRecord(true); }

void TDataSet::Insert() { BeginNewRecord(false); }

void TDataSet::BeginNewRecord(bool append) {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeInsert);
    // Repeated because the BeforeInsert hook may itself have opened a record on this dataset,
    // which must be settled before fPending is replaced.
    CheckBrowseMode();
    Fire(BeforeScroll);
    auto record = std::make_unique<TRecord>();
    record->Id = fNextId++;
    record->ParentId = fRangeOn ? fRangeMaster : 0;
    record->Values.resize(fFields.size());
    // With no current row an Insert is the same as an Append. Otherwise both places are noted: the
    // row in the view and the stored record to go before, since a linked view's row numbers differ
    // from storage positions.
    bool atEnd = append || fCursor < 0;
    fInsertAt = atEnd ? static_cast<int>(fView.size()) : fCursor;
    fInsertBefore = atEnd ? nullptr : fView[static_cast<size_t>(fCursor)];
    fPending = std::move(record);
    // The state has to change before the key values are filled in, because field assignments are
    // refused outside dsEdit and dsInsert.
    fState = dsInsert;
    try {
        if (fRangeOn)
            for (size_t i = 0; i < fKeyIndexes.size(); ++i)
                if (!fRangeValues[i].empty()) Fields(fKeyIndexes[i]).SetAsString(fRangeValues[i]);
    } catch (...) {
        // A field may refuse the master's value; the half-made record is then discarded and the
        // dataset is back in dsBrowse with its cursor unmoved.
        fPending.reset();
        fState = dsBrowse;
        throw;
    }
    // Filling in the master's values marked the record as modified. Clearing the mark lets an
    // insert the user never touched be cancelled, not posted, when the cursor moves on.
    fModified = false;
    NotifyDetails();
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Edit() {
    CheckActive();
    if (fState != dsBrowse) return;
    if (fView.empty()) {
        Append();
        return;
    }
    Fire(BeforeEdit);
    // Edits go to a copy with the same id, so Cancel has just to drop it, and details linked to
    // this record still see the same master.
    fPending = std::make_unique<TRecord>(*fView[static_cast<size_t>(fCursor)]);
    fState = dsEdit;
    fModified = false;
    Fire(AfterEdit);
}

void TDataSet::AssignField(TField& field, std::optional<std::string> value) {
    CheckEditing();
    fPending->Values[static_cast<size_t>(field.fIndex)] = std::move(value);
    fModified = true;
    if (field.OnChange) field.OnChange(field);
    // Passing the field lets details ignore assignments to fields they are not linked by, while a
    // changed link field moves them at once, before Post.
    NotifyDetails(&field);
}

void TDataSet::Post() {
    CheckActive();
    if (fState == dsBrowse) return;
    Fire(BeforePost);
    if (fState == dsBrowse) return;  // the hook settled the record itself
    // The check runs before anything is stored, so when it raises the record stays pending and can
    // be completed and posted again.
    for (const auto& field : fFields)
        if (field->Required() && !fPending->Values[static_cast<size_t>(field->fIndex)])
            Error("Field '" + field->FieldName() + "' must have a value");
    StorePending();
    fModified = false;
    Fire(AfterPost);
    NotifyDetails();
}

void TDataSet::StorePending() {
    int size = static_cast<int>(fView.size());
    if (fState == dsInsert) {
        TRecord* record = fPending.get();
        auto at = fInsertBefore ? std::find_if(fRecords.begin(), fRecords.end(),
                                               [&](const auto& r) { return r.get() == fInsertBefore; })
                                : fRecords.end();
        // Noted now because the insertion below makes the iterator unusable.
        const bool atEnd = at == fRecords.end();
        // The new record first gets a number above all others, which is right for an append. When
        // it goes in the middle, all are renumbered: inserting before the second of 0, 1, 2 puts 3
        // there, and the loop turns 0, 3, 1, 2 into 0, 1, 2, 3. Index groups stay sorted, since
        // the old records keep their relative order.
        record->Seq = fRecords.empty() ? 0 : fRecords.back()->Seq + 1;
        fRecords.insert(at, std::move(fPending));
        if (!atEnd)
            for (size_t i = 0; i < fRecords.size(); ++i) fRecords[i]->Seq = i;
        IndexRecord(record);
        // The key fields may have been changed before posting. A record that no longer fits the
        // master's values is stored but not shown.
        if (InRange(*record)) {
            fView.insert(fView.begin() + fInsertAt, record);
            fCursor = fInsertAt;
        }
    } else {
        TRecord* record = fView[static_cast<size_t>(fCursor)];
        // Taken before the values are replaced, as the record is still filed in the index under
        // its old key. The record object itself stays in place, so pointers in the view and index
        // remain valid.
        TLinkKey oldKey = LinkKeyOf(*record);
        record->Values = std::move(fPending->Values);
        fPending.reset();
        if (fLinkIndexed && LinkKeyOf(*record) != oldKey) {
            UnindexRecord(record, oldKey);
            IndexRecord(record);
        }
        if (!InRange(*record)) fView.erase(fView.begin() + fCursor);
    }
    size = static_cast<int>(fView.size());
    fState = dsBrowse;
    fInsertBefore = nullptr;
    // If the edited record left the range, the next one has moved into its row. If it was the
    // last, the cursor steps back: row 2 of three becomes row 1 of two.
    SetCursor(std::min(fCursor, size - 1), size == 0, size == 0);
}

void TDataSet::Cancel() {
    CheckActive();
    if (fState == dsBrowse) return;
    Fire(BeforeCancel);
    bool wasInsert = fState == dsInsert;
    fPending.reset();
    fInsertBefore = nullptr;
    fState = dsBrowse;
    fModified = false;
    // An insert leaves fCursor alone, so cancelling returns to the record that was current before.
    // Both end flags are cleared unless the view is empty.
    SetCursor(fCursor, fView.empty(), fView.empty());
    Fire(AfterCancel);
    NotifyDetails();
    if (wasInsert) Fire(AfterScroll);
}

void TDataSet::Delete() {
    CheckActive();
    if (fState == dsInsert) {
        Cancel();
        return;
    }
    if (fView.empty()) Error("Cannot perform this operation on an empty dataset");
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    // Pending edits of the record to be deleted are dropped without the cancel hooks.
    fPending.reset();
    fState = dsBrowse;
    fModified = false;
    TRecord* record = fView[static_cast<size_t>(fCursor)];
    // The index and view hold plain pointers to records owned by fRecords, so both are cleared of
    // this one before the storage erase frees it.
    UnindexRecord(record, LinkKeyOf(*record));
    fView.erase(fView.begin() + fCursor);
    fRecords.erase(std::find_if(fRecords.begin(), fRecords.end(),
                                [&](const auto& r) { return r.get() == record; }));
    int size = static_cast<int>(fView.size());
    SetCursor(std::min(fCursor, size - 1), size == 0, size == 0);
    Fire(AfterDelete);
    Scrolled();
}

uint64_t TDataSet::RecordId() const {
    TRecord* record = ActiveRecord();
    return record ? record->Id : 0;
}

uint64_t TDataSet::ParentRecordId() const {
    TRecord* record = ActiveRecord();
    return record ? record->ParentId : 0;
}

const TDataSet::TRecord& TDataSet::Stored(int index) const {
    if (index < 0 || index >= StoredRecordCount()) Error("Record index out of bounds");
    return *fRecords[static_cast<size_t>(index)];
}

uint64_t TDataSet::StoredRecordId(int index) const { return Stored(index).Id; }

uint64_t TDataSet::StoredParentId(int index) const { return Stored(index).ParentId; }

const std::optional<std::string>& TDataSet::StoredValue(int index, int field) const {
    const TRecord& record = Stored(index);
    // Called for its bounds check alone; it raises before the value is reached with a bad index.
    Fields(field);
    return record.Values[static_cast<size_t>(field)];
}

void TDataSet::LoadStoredRecord(uint64_t id, uint64_t parentId,
                                const std::vector<std::optional<std::string>>& values) {
    CheckActive();
    if (fState != dsBrowse) Error("Dataset in edit or insert mode");
    if (id == 0) Error("Record id missing");
    if (values.size() != fFields.size())
        Error("Record with " + IntToStr(static_cast<int64_t>(values.size())) + " values for " +
              IntToStr(FieldCount()) + " fields");
    auto record = std::make_unique<TRecord>();
    record->Id = id;
    record->ParentId = parentId;
    // Empty texts are stored as null. A text the field cannot convert raises here, before the
    // record is added or any counter changed.
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] && !values[i]->empty())
            record->Values.emplace_back(fFields[i]->StoredForm(*values[i]));
        else
            record->Values.emplace_back();
    }
    // Keeps later inserts from reusing a loaded id: with the next id at 1, loading id 7 moves it
    // to 8, and loading id 3 afterwards leaves it there.
    fNextId = std::max(fNextId, id + 1);
    TRecord* stored = record.get();
    stored->Seq = fRecords.empty() ? 0 : fRecords.back()->Seq + 1;
    fRecords.push_back(std::move(record));
    IndexRecord(stored);
    if (InRange(*stored)) {
        fView.push_back(stored);
        if (fCursor < 0) SetCursor(0, true, false);
    }
}

void TDataSet::RemoveAllRecords() {
    // fLinkIndexed is left as it is, so a linked dataset goes on indexing records added later,
    // starting from empty groups.
    fLinkIndex.clear();
    fRecords.clear();
    fView.clear();
    SetCursor(-1, true, true);
}

// Master-detail range.

bool TDataSet::Linked() const {
    return fMasterSource && fMasterSource->fDataSet && !fMasterFieldNames.empty() &&
           fMasterFieldNames.size() == fKeyFieldNames.size();
}

// Linked tells that the link is complete; this also needs the master open. Between the two, with
// the master closed, the detail shows everything but keeps its index.
bool TDataSet::FilterActive() const { return Linked() && fMasterSource->fDataSet->Active(); }

std::vector<std::string> TDataSet::MasterValues() const {
    std::vector<std::string> values;
    const TDataSet& master = *fMasterSource->fDataSet;
    for (const auto& name : fMasterFieldNames) values.push_back(master.FieldByName(name).AsString());
    return values;
}

bool TDataSet::IsMasterField(const TField& field) const {
    if (!Linked() || field.DataSet() != fMasterSource->fDataSet) return false;
    for (const auto& name : fMasterFieldNames)
        if (SameText(name, field.FieldName())) return true;
    return false;
}

// Compares with the values saved when the view was built, not with the master's present ones, so a
// record settled during a master move is judged by the range it was entered in.
bool TDataSet::InRange(const TRecord& record) const {
    if (!fRangeOn) return true;
    for (size_t i = 0; i < fKeyIndexes.size(); ++i)
        if (TextOf(record.Values[static_cast<size_t>(fKeyIndexes[i])]) != fRangeValues[i]) return false;
    return true;
}

// Field lookups and master values come first because they can raise; until they succeed, the old
// range and view are untouched. The view is then either all stored records or the index group for
// the master's values.
void TDataSet::RebuildView() {
    const bool on = FilterActive();
    std::vector<int> keys;
    std::vector<std::string> values;
    if (on) {
        for (const auto& name : fKeyFieldNames) keys.push_back(FieldByName(name).Index());
        values = MasterValues();
    }
    fRangeOn = on;
    fRangeValues = std::move(values);
    fRangeMaster = on ? fMasterSource->fDataSet->RecordId() : 0;
    fView.clear();
    if (!fRangeOn) {
        // A master that is merely closed keeps the index up to date for its reopening.
        if (!Linked()) DropLinkIndex();
        for (const auto& record : fRecords) fView.push_back(record.get());
    } else {
        // The index depends on the key fields and not on the master's values, so moving the master
        // reuses it. It is built anew just when absent or made for other field positions.
        if (!fLinkIndexed || keys != fKeyIndexes) {
            fKeyIndexes = std::move(keys);
            BuildLinkIndex();
        }
        // Must be composed in the same field order as LinkKeyOf, or nothing would be found: values
        // "12" and "A" give "2:121:A".
        TLinkKey key;
        for (const auto& value : fRangeValues) AppendKeyPart(key, value);
        auto group = fLinkIndex.find(key);
        if (group != fLinkIndex.end()) fView = group->second;
    }
    SetCursor(fView.empty() ? -1 : 0, true, fView.empty());
}

TDataSet::TLinkKey TDataSet::LinkKeyOf(const TRecord& record) const {
    TLinkKey key;
    if (!fLinkIndexed) return key;
    for (int index : fKeyIndexes) AppendKeyPart(key, TextOf(record.Values[static_cast<size_t>(index)]));
    return key;
}

void TDataSet::BuildLinkIndex() {
    fLinkIndex.clear();
    // Set before the loop, since LinkKeyOf gives an empty key while the index is off and every
    // record would land in one group.
    fLinkIndexed = true;
    for (const auto& record : fRecords) fLinkIndex[LinkKeyOf(*record)].push_back(record.get());
}

void TDataSet::DropLinkIndex() {
    fLinkIndexed = false;
    fLinkIndex.clear();
    fKeyIndexes.clear();
}

void TDataSet::IndexRecord(TRecord* record) {
    if (!fLinkIndexed) return;
    auto& group = fLinkIndex[LinkKeyOf(*record)];
    // Inserts by storage number, so into a group of 0, 4, 9 a record numbered 5 goes before 9. The
    // record's number must therefore be final before this is called.
    group.insert(std::upper_bound(group.begin(), group.end(), record, SeqBefore<TRecord>), record);
}

// The caller passes the key the record was filed under, since its values may have changed already.
// The search relies on groups sorted by storage number and checks the pointer before erasing; a
// group left empty is removed.
void TDataSet::UnindexRecord(TRecord* record, const TLinkKey& key) {
    if (!fLinkIndexed) return;
    auto group = fLinkIndex.find(key);
    if (group == fLinkIndex.end()) return;
    auto& rows = group->second;
    auto at = std::lower_bound(rows.begin(), rows.end(), record, SeqBefore<TRecord>);
    if (at != rows.end() && *at == record) rows.erase(at);
    if (rows.empty()) fLinkIndex.erase(group);
}

// A null argument means the master's record or state may have changed; a field means just that
// field was assigned.
void TDataSet::MasterChanged(const TField* changed) {
    if (!Active() || (changed && !IsMasterField(*changed))) return;
    bool on = FilterActive();
    // The record id is compared as well as the values: two master records can share key values,
    // and new detail records must remember the right one. If nothing differs, the detail's cursor
    // and pending record are left alone.
    if (on == fRangeOn &&
        (!on || (fMasterSource->fDataSet->RecordId() == fRangeMaster && MasterValues() == fRangeValues)))
        return;
    // Comes before the rebuild so that the pending record is posted or cancelled under the old
    // range and the view row it was opened on.
    CheckBrowseMode();
    RebuildView();
    // Also notifies this dataset's own details, so a change passes down a chain of linked
    // datasets.
    Scrolled();
}

void TDataSet::NotifyDetails(const TField* changed) {
    for (TDataSource* source : fSources) {
        if (source->fDetails.empty()) continue;
        for (TDataSet* detail : std::vector<TDataSet*>(source->fDetails)) detail->MasterChanged(changed);
    }
}

void TDataSet::CheckNoCycle(const TDataSet* master) const {
    // Walks upwards from the proposed master through each one's own master. Meeting this dataset,
    // at the first step too, means the link would make change notices run in a circle.
    for (const TDataSet* m = master; m; m = m->fMasterSource ? m->fMasterSource->fDataSet : nullptr)
        if (m == this) Error("Circular datalinks are not allowed");
}

void TDataSet::SetMasterLink(TDataSource* source, const std::string& masterFields,
                             const std::string& keyFields) {
    if (source) CheckNoCycle(source->fDataSet);
    // A pending record is settled while the old link and its key fields still apply.
    if (Active()) CheckBrowseMode();
    if (fMasterSource != source) {
        if (fMasterSource) EraseValue(fMasterSource->fDetails, this);
        fMasterSource = source;
        if (source) source->fDetails.push_back(this);
    }
    fMasterFieldsText = masterFields;
    fKeyFieldsText = keyFields;
    fMasterFieldNames = SplitFieldList(masterFields);
    std::vector<std::string> keyNames = SplitFieldList(keyFields);
    if (keyNames != fKeyFieldNames) DropLinkIndex();
    fKeyFieldNames = std::move(keyNames);
    if (Linked()) {
        const TDataSet& master = *fMasterSource->fDataSet;
        // Names are checked just on a side that already has fields, so a link can be set before
        // the fields are created; lookups at opening then find missing names.
        if (master.FieldCount() > 0)
            for (const auto& name : fMasterFieldNames) master.FieldByName(name);
        if (FieldCount() > 0)
            for (const auto& name : fKeyFieldNames) FieldByName(name);
    }
    if (Active()) {
        RebuildView();
        Scrolled();
    }
}

// Data sources.

TDataSource::~TDataSource() {
    if (fDataSet) EraseValue(fDataSet->fSources, this);
    for (TDataSet* detail : std::vector<TDataSet*>(fDetails)) {
        // Unlinked before the notice, so the detail sees no master and no pointer to this source
        // remains in it.
        detail->fMasterSource = nullptr;
        try {
            detail->MasterChanged(nullptr);
        } catch (...) {
            // A detail that cannot settle keeps its pending record; nothing to report.
        }
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == fDataSet) return;
    // All details are checked before anything changes, so a refused dataset leaves the source
    // connected as it was.
    for (TDataSet* detail : fDetails) detail->CheckNoCycle(dataSet);
    if (fDataSet) EraseValue(fDataSet->fSources, this);
    fDataSet = dataSet;
    if (dataSet) dataSet->fSources.push_back(this);
    // Details then take the new master's range, or show all their records when the source was
    // given null or a closed dataset.
    for (TDataSet* detail : std::vector<TDataSet*>(fDetails)) detail->MasterChanged(nullptr);
}

}  // namespace zeb
