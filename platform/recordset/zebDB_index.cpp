// The index of stored records by key values that the master-detail range is read from.
#include <algorithm>

#include "platform/recordset/zebDB.h"

namespace zeb {

namespace {

// Each value with its length in front, so that different value lists never give one key.
void AppendPart(std::string& key, const std::string& value) {
    key += std::to_string(value.size());
    key += ':';
    key += value;
}

}  // namespace

std::string TDataSet::IndexKey(const TRecord& record) const {
    std::string key;
    for (int index : fIndexKeys) {
        const auto& value = record.Values[static_cast<size_t>(index)];
        AppendPart(key, value ? *value : std::string());
    }
    return key;
}

void TDataSet::DropIndex() {
    fIndex.clear();
    fIndexKeys.clear();
}

void TDataSet::IndexAppended(TRecord* record) {
    if (!fIndexKeys.empty()) fIndex[IndexKey(*record)].push_back(record);
}

void TDataSet::UnindexRecord(TRecord* record) {
    if (fIndexKeys.empty()) return;
    auto bucket = fIndex.find(IndexKey(*record));
    if (bucket == fIndex.end()) return DropIndex();
    auto& records = bucket->second;
    records.erase(std::remove(records.begin(), records.end(), record), records.end());
}

void TDataSet::ViewFromIndex() {
    if (fIndexKeys != fKeyIndexes) {
        DropIndex();
        fIndexKeys = fKeyIndexes;
        for (const auto& record : fRecords) IndexAppended(record.get());
    }
    std::string key;
    for (const std::string& value : fRangeValues) AppendPart(key, value);
    auto bucket = fIndex.find(key);
    fView = bucket == fIndex.end() ? std::vector<TRecord*>() : bucket->second;
}

}  // namespace zeb
