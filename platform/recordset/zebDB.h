#pragma once
// In-memory datasets: fields, field definitions, the record cursor with its states and
// hooks, and data sources through which a dataset is linked as the detail of another.
// Values are UTF-8 text; sizes and lengths count characters.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebException.h"

namespace zeb {

// Errors of the datasets: an operation in the wrong state, a field that does not exist.
ZEB_DECLARE_EXCEPTION(EDatabaseError, Exception);

enum TFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftFloat, ftDateTime, ftBlob, ftMemo };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Stable names of the field types ("string", "integer" ...), for data packets.
std::string FieldTypeToStr(TFieldType type);
// Raises EDatabaseError for a name that is not a field type.
TFieldType StrToFieldType(const std::string& name);

class TDataSet;
class TDataSource;

class TField {
public:
    using TFieldNotifyEvent = std::function<void(TField&)>;

    explicit TField(TFieldType type, int size = 0);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TFieldType DataType() const { return fDataType; }
    const std::string& FieldName() const { return fFieldName; }
    void SetFieldName(const std::string& name) { fFieldName = name; }
    // Component name of the field (free text the owner may use to find it).
    const std::string& Name() const { return fName; }
    void SetName(const std::string& name) { fName = name; }
    // Characters kept by an assignment to a string field; 0 keeps everything.
    int Size() const { return fSize; }
    void SetSize(int size) { fSize = size; }
    // A string field that keeps every assigned text whole: its size is then only metadata
    // (what a report or a data packet is told), never a cut.
    bool KeepWhole() const { return fKeepWhole; }
    void SetKeepWhole(bool v) { fKeepWhole = v; }
    bool Required() const { return fRequired; }
    void SetRequired(bool v) { fRequired = v; }
    bool Visible() const { return fVisible; }
    void SetVisible(bool v) { fVisible = v; }
    // The field name unless a label was set.
    std::string DisplayLabel() const { return fDisplayLabel.empty() ? fFieldName : fDisplayLabel; }
    void SetDisplayLabel(const std::string& label) { fDisplayLabel = label; }

    TDataSet* DataSet() const { return fDataSet; }
    int Index() const { return fIndex; }

    // Value of the active record. Reading a closed or empty dataset gives null.
    bool IsNull() const;
    std::string AsString() const;
    int64_t AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

    // Assignments need the dataset in dsEdit or dsInsert (EDatabaseError otherwise, with
    // nothing changed); they mark the record modified and then fire OnChange. An empty
    // text makes the field null.
    void SetAsString(const std::string& value);
    void SetAsLargeInt(int64_t value);
    void SetAsInteger(int value) { SetAsLargeInt(value); }
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TDateTime value);
    void Clear();

    // The text stored for an assigned text: cut to Size for string fields (unless they keep
    // values whole), checked and put
    // in canonical form for typed ones (EConversionError for a text of the wrong kind).
    virtual std::string StoredForm(const std::string& value) const;

    TFieldNotifyEvent OnChange;

protected:
    // Runs before a non-empty text is assigned; raising refuses it and nothing is changed.
    virtual void Validate(const std::string& /*value*/) {}

private:
    friend class TDataSet;
    void Store(const std::string* value);  // nullptr or "" clears

    TFieldType fDataType;
    int fSize;
    bool fKeepWhole = false;
    std::string fFieldName;
    std::string fName;
    std::string fDisplayLabel;
    bool fRequired = false;
    bool fVisible = true;
    TDataSet* fDataSet = nullptr;
    int fIndex = -1;
};

// The field classes of the Windows runtime, by their type.
class TStringField : public TField {
public:
    explicit TStringField(int size = 20) : TField(ftString, size) {}
};
class TMemoField : public TField {
public:
    TMemoField() : TField(ftMemo) {}
};
class TBlobField : public TField {
public:
    explicit TBlobField(int size = 0) : TField(ftBlob, size) {}
};
class TIntegerField : public TField {
public:
    TIntegerField() : TField(ftInteger) {}
};
class TFloatField : public TField {
public:
    TFloatField() : TField(ftFloat) {}
};
class TBooleanField : public TField {
public:
    TBooleanField() : TField(ftBoolean) {}
};
class TDateTimeField : public TField {
public:
    TDateTimeField() : TField(ftDateTime) {}
};

// A field of the type's class.
std::unique_ptr<TField> NewField(TFieldType type, int size);

struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftString;
    int Size = 0;
    bool Required = false;
    // Creates the field of this definition, owned by the dataset, and returns it.
    TField* CreateField(TDataSet& owner) const;
};

class TFieldDefs {
public:
    void Clear() { fItems.clear(); }
    void Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    int Count() const { return static_cast<int>(fItems.size()); }
    const TFieldDef& operator[](int index) const;
    int IndexOf(const std::string& name) const;  // ignoring case; -1 when missing

private:
    std::vector<TFieldDef> fItems;
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// The dataset: fields, records kept in memory in the order they were stored, a cursor over
// the records it shows, the four states and the record hooks. A dataset linked to a master
// (SetMasterLink) shows only the records whose key fields equal the master's current values;
// a record appended to it receives those values and remembers the master record it was
// appended under (ParentRecordId).
class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const std::string& Name() const { return fName; }
    void SetName(const std::string& name) { fName = name; }

    // Fields (owned). Adding or removing fields needs a closed dataset.
    int FieldCount() const { return static_cast<int>(fFields.size()); }
    TField& Fields(int index) const;
    TField* AddField(std::unique_ptr<TField> field);
    void ClearFields();
    TField* FindField(const std::string& name) const;  // ignoring case; nullptr when missing
    TField& FieldByName(const std::string& name) const;  // ignoring case; EDatabaseError
    TFieldDefs& FieldDefs() { return fFieldDefs; }
    const TFieldDefs& FieldDefs() const { return fFieldDefs; }

    // Opening keeps the stored records and puts the cursor on the first one; closing
    // discards a pending record. A dataset without fields gets those of its definitions.
    bool Active() const { return fState != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return fState; }
    // A field was assigned since the pending record was opened.
    bool Modified() const { return fModified; }

    // Cursor. Moving settles a pending record first (posted when modified, else discarded).
    void First();
    void Next();
    void Prior();
    void Last();
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;  // records shown (the linked range of a detail)
    int RecNo() const;        // 1-based; 0 without a current record
    void SetRecNo(int recNo);
    // Moves to the first shown record whose fields (names separated by ";") hold the values.
    bool Locate(const std::string& keyFields, const std::vector<std::string>& values,
                TLocateOptions options = 0);

    // Records.
    void Append();
    void Insert();  // the new record stands before the current one
    void Edit();    // on an empty dataset: Append
    void Post();    // stores the pending record; nothing in dsBrowse
    void Cancel();  // discards a pending insert or undoes pending edits; nothing in dsBrowse
    void Delete();  // a pending insert is cancelled
    // Settles a pending record: posts it when modified, otherwise cancels it.
    void CheckBrowseMode();

    // Identity of the current record (0 without one) and of the master record it was
    // appended under (0 when it had none).
    uint64_t RecordId() const;
    uint64_t ParentRecordId() const;

    // Every stored record, in storage order, whatever the link shows.
    int StoredRecordCount() const { return static_cast<int>(fRecords.size()); }
    uint64_t StoredRecordId(int index) const;
    uint64_t StoredParentId(int index) const;
    const std::optional<std::string>& StoredValue(int index, int field) const;
    // Stores a record as it was kept elsewhere (one value per field, in field order, each
    // in the field's stored form); needs dsBrowse and an id the dataset does not hold.
    void LoadStoredRecord(uint64_t id, uint64_t parentId,
                          const std::vector<std::optional<std::string>>& values);

    // The master link as set (data source, master field names, key field names).
    TDataSource* LinkSource() const { return fMasterSource; }
    const std::string& LinkMasterFields() const { return fMasterFieldsText; }
    const std::string& LinkKeyFields() const { return fKeyFieldsText; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;

protected:
    // Removes every stored record; the dataset stays open and empty.
    void RemoveAllRecords();
    // Links this dataset to a master; the field lists hold names separated by ";", paired
    // by position. The link holds while the source has a dataset and both lists name the
    // same number of fields; the names are checked when it holds and both have fields.
    void SetMasterLink(TDataSource* source, const std::string& masterFields,
                       const std::string& keyFields);
    [[noreturn]] void Error(const std::string& message) const;

private:
    friend class TField;
    friend class TDataSource;
    struct TRecord {
        uint64_t Id = 0;
        uint64_t ParentId = 0;
        uint64_t Seq = 0;  // grows with the storage position
        std::vector<std::optional<std::string>> Values;
    };
    using TLinkKey = std::string;  // the key values, each with its length in front

    void CheckActive() const;
    void CheckInactive() const;
    void CheckEditing() const;
    TRecord* ActiveRecord() const;
    const TRecord& Stored(int index) const;
    void AssignField(TField& field, std::optional<std::string> value);
    void BeginNewRecord(bool append);
    void StorePending();
    void Fire(const TDataSetNotifyEvent& hook);
    void SetCursor(int index, bool bof, bool eof);
    void MoveTo(int index, bool bof, bool eof);
    void Scrolled();
    bool Linked() const;
    bool FilterActive() const;
    bool IsMasterField(const TField& field) const;
    void CheckNoCycle(const TDataSet* master) const;
    std::vector<std::string> MasterValues() const;
    bool InRange(const TRecord& record) const;
    void RebuildView();
    TLinkKey LinkKeyOf(const TRecord& record) const;
    void BuildLinkIndex();
    void IndexRecord(TRecord* record);
    void UnindexRecord(TRecord* record, const TLinkKey& key);
    void DropLinkIndex();
    void MasterChanged(const TField* changed);
    void NotifyDetails(const TField* changed = nullptr);

    std::string fName;
    std::vector<std::unique_ptr<TField>> fFields;
    TFieldDefs fFieldDefs;
    std::vector<std::unique_ptr<TRecord>> fRecords;
    std::vector<TRecord*> fView;
    int fCursor = -1;  // into fView
    bool fBof = true;
    bool fEof = true;
    TDataSetState fState = dsInactive;
    bool fModified = false;
    std::unique_ptr<TRecord> fPending;  // the record being inserted or edited
    int fInsertAt = -1;                 // view position of a pending insert
    TRecord* fInsertBefore = nullptr;   // stored record a pending insert goes before
    uint64_t fNextId = 1;

    TDataSource* fMasterSource = nullptr;
    std::string fMasterFieldsText;
    std::string fKeyFieldsText;
    std::vector<std::string> fMasterFieldNames;
    std::vector<std::string> fKeyFieldNames;
    // The range the view was built for: master values and master record.
    bool fRangeOn = false;
    std::vector<std::string> fRangeValues;
    uint64_t fRangeMaster = 0;
    std::vector<int> fKeyIndexes;
    // Once the range was on, while the dataset stays open and linked by the same key fields:
    // every stored record grouped by its key values, each group in storage order, so that a
    // master move finds its records without a scan.
    bool fLinkIndexed = false;
    std::unordered_map<TLinkKey, std::vector<TRecord*>> fLinkIndex;
    std::vector<TDataSource*> fSources;  // data sources whose dataset this is
};

// Connects a dataset to its users; details link to a master through its data source.
class TDataSource {
public:
    TDataSource() = default;
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    const std::string& Name() const { return fName; }
    void SetName(const std::string& name) { fName = name; }
    TDataSet* DataSet() const { return fDataSet; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const { return fDataSet ? fDataSet->State() : dsInactive; }

private:
    friend class TDataSet;
    std::string fName;
    TDataSet* fDataSet = nullptr;
    std::vector<TDataSet*> fDetails;  // datasets linked to this source as their master
};

}  // namespace zeb
