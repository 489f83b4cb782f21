/*
 * Turns a serialized packet of data sets into plain text tables and answers lookups on them. Read
 * works in two passes: the first copies each data set and notes which row each record id landed
 * on, the second uses those ids to group detail rows under their master rows. Lookups by field or
 * row fall back to shared empty values, while a missing table raises an error unless it is asked
 * for through Find.
 */
#include "platform/velkor/VelkorReportData.h"

#include <unordered_map>

#include "platform/nucleo/zebSerializer2.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::velkor {

namespace {
// Lookups return references, so their fallbacks must be objects that outlive the call.
const std::string kEmpty;
const std::vector<size_t> kNoRows;

}  // namespace

// A linear search where the first match wins if two names differ only in case.
int TReportTable::FieldIndex(const std::string& field) const {
    for (size_t i = 0; i < fFields.size(); ++i)
        if (SameText(fFields[i], field)) return static_cast<int>(i);
    return -1;
}

const std::string& TReportTable::Value(size_t row, int fieldIndex) const {
    if (row >= fRows.size() || fieldIndex < 0 || static_cast<size_t>(fieldIndex) >= fFields.size())
        return kEmpty;
    return fRows[row][static_cast<size_t>(fieldIndex)];
}

// Searches the field names on each call; a loop over many rows can get the index once and use the
// other overload.
const std::string& TReportTable::Value(size_t row, const std::string& field) const {
    return Value(row, FieldIndex(field));
}

// A table without a master has an empty fUnder, so it yields no rows for any index.
const std::vector<size_t>& TReportTable::RowsUnder(size_t masterRow) const {
    return masterRow < fUnder.size() ? fUnder[masterRow] : kNoRows;
}

TReportData TReportData::Read(const std::string& packet) {
    TDataSourcePacket in;
    try {
        in = DeserializeTDataSourceList(packet);
    } catch (const Exception&) {
        throw EReportError("Dados do relatório inválidos.");
    }
    TReportData data;
    // One map per table, from record id to row index.
    std::vector<std::unordered_map<uint64_t, size_t>> rowOfId(in.DataSets.size());
    std::vector<std::shared_ptr<TReportTable>> tables;
    for (size_t t = 0; t < in.DataSets.size(); ++t) {
        const TDataSet& ds = *in.DataSets[t];
        auto table = std::make_shared<TReportTable>();
        table->fName = ds.Name();
        for (int f = 0; f < ds.FieldCount(); ++f) table->fFields.push_back(ds.Fields(f).FieldName());
        table->fRows.reserve(static_cast<size_t>(ds.StoredRecordCount()));
        for (int r = 0; r < ds.StoredRecordCount(); ++r) {
            std::vector<std::string> values;
            values.reserve(static_cast<size_t>(ds.FieldCount()));
            for (int f = 0; f < ds.FieldCount(); ++f) values.push_back(ds.StoredValue(r, f).value_or(""));
            // Taken before the row is appended, so the size is the index the row will get.
            rowOfId[t][ds.StoredRecordId(r)] = table->fRows.size();
            table->fRows.push_back(std::move(values));
        }
        tables.push_back(std::move(table));
    }
    // Each detail row goes under the master row it was appended under.
    for (size_t t = 0; t < in.DataSets.size(); ++t) {
        // This needs its own pass because a master may come after its detail in the packet.
        const TDataSet& ds = *in.DataSets[t];
        const TDataSource* source = ds.LinkSource();
        // The table count stands for "no master found"; the match is on the data set object
        // itself, not on its name.
        size_t master = in.DataSets.size();
        for (size_t m = 0; source && m < in.DataSets.size(); ++m)
            if (in.DataSets[m].get() == source->DataSet()) master = m;
        if (master == in.DataSets.size()) continue;
        TReportTable& table = *tables[t];
        // A plain pointer is enough because fTables owns master and detail together.
        table.fMaster = tables[master].get();
        table.fUnder.resize(table.fMaster->RowCount());
        for (int r = 0; r < ds.StoredRecordCount(); ++r) {
            // Rows were copied in stored order, so r is also the row index. Details with parents
            // A, B, A give A the rows 0 and 2. A row whose parent id is unknown is listed under no
            // master.
            auto it = rowOfId[master].find(ds.StoredParentId(r));
            if (it != rowOfId[master].end()) table.fUnder[it->second].push_back(static_cast<size_t>(r));
        }
    }
    data.fTables.assign(tables.begin(), tables.end());
    return data;
}

const TReportTable* TReportData::Find(const std::string& name) const {
    for (const auto& t : fTables)
        if (SameText(t->Name(), name)) return t.get();
    return nullptr;
}

const TReportTable& TReportData::Table(const std::string& name) const {
    if (const TReportTable* t = Find(name)) return *t;
    throw EReportError(Format("Tabela não encontrada nos dados do relatório: %s", {name}));
}

}  // namespace zeb::velkor
