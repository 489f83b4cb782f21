// Fields, their stored forms and typed accessors, and field definitions.
#include <cmath>

#include "platform/recordset/zebDB.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// One row per field type joins its text name with the function that builds the field, so a new
// type needs a row here to be named, parsed and created.
struct TFieldTypeInfo {
    TFieldType Type;
    const char* Name;
    std::unique_ptr<TField> (*Make)(int size);
};

// The size reaches string and blob fields; the other makers ignore it.
const TFieldTypeInfo kFieldTypes[] = {
    {ftString, "string", [](int size) -> std::unique_ptr<TField> { return std::make_unique<TStringField>(size); }},
    {ftInteger, "integer", [](int) -> std::unique_ptr<TField> { return std::make_unique<TIntegerField>(); }},
    {ftBoolean, "boolean", [](int) -> std::unique_ptr<TField> { return std::make_unique<TBooleanField>(); }},
    {ftFloat, "float", [](int) -> std::unique_ptr<TField> { return std::make_unique<TFloatField>(); }},
    {ftDateTime, "datetime", [](int) -> std::unique_ptr<TField> { return std::make_unique<TDateTimeField>(); }},
    {ftBlob, "blob", [](int size) -> std::unique_ptr<TField> { return std::make_unique<TBlobField>(size); }},
    {ftMemo, "memo", [](int) -> std::unique_ptr<TField> { return std::make_unique<TMemoField>(); }},
};

const TFieldTypeInfo& TypeInfo(TFieldType type) {
    for (const auto& info : kFieldTypes)
        if (info.Type == type) return info;
    throw EDatabaseError("Unknown field type");
}

// Dates are stored as the day number; a text may give the day number or a Brazilian date.
TDateTime ParseDateTime(const std::string& text) {
    // The plain number is tried first, so the stored form reads back exactly and the date reader
    // sees just the texts that are not numbers.
    double days = 0;
    if (TryStrToFloat(text, days)) return TDateTime(days);
    return StrToDateTime(text);
}

std::string DateTimeDisplay(TDateTime dt) {
    // A whole day number means midnight and shows the date alone: 2.0 gives 01/01/1900, while 2.25
    // gives 01/01/1900 06:00:00.
    bool hasTime = dt.Value() != std::floor(dt.Value());
    return FormatDateTime(hasTime ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy", dt);
}

}  // namespace

std::string FieldTypeToStr(TFieldType type) { return TypeInfo(type).Name; }

// The match is exact, letter case included, and an unknown name throws.
TFieldType StrToFieldType(const std::string& name) {
    for (const auto& info : kFieldTypes)
        if (name == info.Name) return info.Type;
    throw EDatabaseError("Unknown field type '" + name + "'");
}

std::unique_ptr<TField> NewField(TFieldType type, int size) { return TypeInfo(type).Make(size); }

TField::TField(TFieldType type, int size) : fDataType(type), fSize(size) {}

TField::~TField() = default;

// Brings a text to the one form kept in the record. IndexKey compares stored texts byte by byte,
// so equal values must not be stored in different spellings. A text that does not parse for the
// type throws here.
std::string TField::StoredForm(const std::string& value) const {
    switch (fDataType) {
    case ftString:
        // A size of zero or less means no limit, and fKeepWhole switches the cut off.
        return fSize > 0 && !fKeepWhole ? TruncateChars(value, fSize) : value;
    case ftInteger:
        return IntToStr(StrToInt64(value));
    case ftFloat:
        return FloatToStr(StrToFloat(value));
    case ftBoolean:
        return StrToBool(value) ? "True" : "False";
    case ftDateTime:
        return FloatToStr(ParseDateTime(value).Value());
    default:
        return value;
    }
}

bool TField::IsNull() const {
    // A field without a dataset, or a dataset without an active record, reads as null, so the
    // typed getters return their empty value instead of failing.
    if (!fDataSet) return true;
    auto* record = fDataSet->ActiveRecord();
    return !record || !record->Values[fIndex].has_value();
}

std::string TField::AsString() const {
    if (IsNull()) return std::string();
    const std::string& stored = *fDataSet->ActiveRecord()->Values[fIndex];
    // Dates are stored as day numbers but read as text; the display form has no milliseconds,
    // which is why AsDateTime does not go through here.
    return fDataType == ftDateTime ? DateTimeDisplay(TDateTime(StrToFloat(stored))) : stored;
}

int64_t TField::AsLargeInt() const {
    if (IsNull()) return 0;
    switch (fDataType) {
    case ftFloat:
    case ftDateTime:
        // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
        // -3. For a date this is the nearest day number, so an afternoon counts as the next day.
        return std::llround(AsFloat());
    case ftBoolean:
        return AsBoolean() ? 1 : 0;
    default:
        return StrToInt64(AsString());
    }
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

double TField::AsFloat() const {
    if (IsNull()) return 0.0;
    if (fDataType == ftDateTime) return AsDateTime().Value();
    return StrToFloat(AsString());
}

bool TField::AsBoolean() const {
    if (IsNull()) return false;
    std::string s = AsString();
    switch (fDataType) {
    case ftInteger:
    case ftFloat:
        return AsFloat() != 0.0;
    case ftBoolean:
        // StoredForm writes exactly "True" or "False", so one comparison is enough.
        return s == "True";
    default:
        // Other types go by their first letter, so "true", "T" and "Yes" all count as true.
        return CharInSet(s[0], "TtYy");
    }
}

TDateTime TField::AsDateTime() const {
    if (IsNull()) return TDateTime();
    // Reads the stored number directly, which keeps the milliseconds that AsString would drop.
    if (fDataType == ftDateTime) return TDateTime(StrToFloat(*fDataSet->ActiveRecord()->Values[fIndex]));
    return ParseDateTime(AsString());
}

// The single way in for every setter. The value is validated and converted before AssignField
// runs, so a text that fails to parse throws with the old value still in the record. A null
// pointer and an empty text both store null, so an empty string cannot be told from null
// afterwards.
void TField::Store(const std::string* value) {
    if (!fDataSet) throw EDatabaseError("Field '" + fFieldName + "' has no dataset");
    fDataSet->CheckEditing();
    if (value && !value->empty()) {
        Validate(*value);
        fDataSet->AssignField(*this, StoredForm(*value));
    } else {
        fDataSet->AssignField(*this, std::nullopt);
    }
}

void TField::SetAsString(const std::string& value) { Store(&value); }

void TField::SetAsLargeInt(int64_t value) { SetAsString(IntToStr(value)); }

void TField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

void TField::SetAsBoolean(bool value) {
    // Numeric fields need digits, since StoredForm parses their text as a number and "True" is not
    // one.
    bool numeric = fDataType == ftInteger || fDataType == ftFloat;
    SetAsString(numeric ? (value ? "1" : "0") : (value ? "True" : "False"));
}

void TField::SetAsDateTime(TDateTime value) {
    // A date field gets the number, so no precision is lost in display text; other types get the
    // readable date.
    SetAsString(fDataType == ftDateTime ? FloatToStr(value.Value()) : DateTimeDisplay(value));
}

void TField::Clear() { Store(nullptr); }

TField* TFieldDef::CreateField(TDataSet& owner) const {
    auto field = NewField(DataType, Size);
    field->SetFieldName(Name);
    field->SetRequired(Required);
    // Ownership moves to the dataset; the returned pointer is for access, not for deletion.
    return owner.AddField(std::move(field));
}

void TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    if (name.empty()) throw EDatabaseError("Field name missing");
    if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name '" + name + "'");
    // Called for its exception alone, so an unknown type is refused before it enters the list and
    // not later in CreateField.
    TypeInfo(type);
    fItems.push_back(TFieldDef{name, type, size, required});
}

const TFieldDef& TFieldDefs::operator[](int index) const {
    if (index < 0 || index >= Count()) throw EDatabaseError("Field definition index out of bounds");
    return fItems[static_cast<size_t>(index)];
}

int TFieldDefs::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(fItems[static_cast<size_t>(i)].Name, name)) return i;
    return -1;
}

}  // namespace zeb
