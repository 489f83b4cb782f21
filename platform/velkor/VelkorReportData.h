#pragma once
// The data of a report as the engine reads it from the print settings' DataSources: named
// tables of text values, in packet order. Table and field names are found without regard
// to letter case. A detail table's rows are reached per master row by the master row they
// were appended under, never by matching link values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/velkor/VelkorReportError.h"

namespace zeb::velkor {

class TReportTable {
public:
    const std::string& Name() const { return fName; }
    const std::vector<std::string>& FieldNames() const { return fFields; }
    int FieldIndex(const std::string& field) const;  // -1 when missing
    bool HasField(const std::string& field) const { return FieldIndex(field) >= 0; }
    size_t RowCount() const { return fRows.size(); }
    bool Empty() const { return fRows.empty(); }
    // "" for a null value or a field the table does not have.
    const std::string& Value(size_t row, const std::string& field) const;
    const std::string& Value(size_t row, int fieldIndex) const;
    // The master table, nullptr when this table is not a linked detail of a listed one.
    const TReportTable* Master() const { return fMaster; }
    // Rows of this detail appended under the master's row masterRow, in order.
    const std::vector<size_t>& RowsUnder(size_t masterRow) const;

private:
    friend class TReportData;
    std::string fName;
    std::vector<std::string> fFields;
    std::vector<std::vector<std::string>> fRows;
    const TReportTable* fMaster = nullptr;
    std::vector<std::vector<size_t>> fUnder;  // per master row
};

class TReportData {
public:
    // Raises EReportError "Dados do relatório inválidos." for a packet that cannot be read.
    static TReportData Read(const std::string& packet);

    size_t TableCount() const { return fTables.size(); }
    const TReportTable& Table(size_t index) const { return *fTables.at(index); }
    const TReportTable* Find(const std::string& name) const;  // nullptr when missing
    // Raises EReportError "Tabela não encontrada nos dados do relatório: %s".
    const TReportTable& Table(const std::string& name) const;

private:
    std::vector<std::shared_ptr<const TReportTable>> fTables;  // shared by copies
};

}  // namespace zeb::velkor
