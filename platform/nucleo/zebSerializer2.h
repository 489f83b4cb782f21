#pragma once
// A list of data sources as one UTF-8 XML data packet for the report engine, and back.
//
// <datapacket version="1">
//   <dataset name="DadosItens">                      one per data source, in list order
//     <link master="0" masterfields="nNF" indexfields="nNF"/>   only for a linked detail;
//                                                    master = list position of the master's
//                                                    data source, -1 when it is not listed
//     <fields><field name="nNF" type="string" size="255" required="0" visible="1"
//                    label="nNF"/>...</fields>
//     <rows><row id="3" parent="1"><v>123</v><n/>...</row>...</rows>
//   </dataset>
// </datapacket>
//
// Rows are every stored row of the dataset in storage order (a pending one is not stored
// yet), one value per field in field order: <v>text</v>, <n/> for null, and
// <v enc="hex">...</v> for a value that XML cannot carry as text (control characters,
// bytes that are not UTF-8). "id" identifies the row in its dataset, "parent" the row of
// the master it was appended under (0 for none).
#include <memory>
#include <string>
#include <vector>

#include "platform/nucleo/zebDataSet2.h"

namespace zeb {

// A data packet that cannot be written or read back.
ZEB_DECLARE_EXCEPTION(EDataPacketError, EDatabaseError);

// The list does not own its data sources; each must have a dataset.
std::string SerializeTDataSourceList(const std::vector<TDataSource*>& aList);

// What a packet holds: one open dataset with its data source per packet entry, in packet
// order, rows and links as they were written.
struct TDataSourcePacket {
    std::vector<std::unique_ptr<TzebDataSet>> DataSets;
    std::vector<std::unique_ptr<TDataSource>> DataSources;
};

// Parses without network, DTD loading or entity substitution; a packet that declares
// entities, is not well-formed or breaks the layout above raises EDataPacketError.
TDataSourcePacket DeserializeTDataSourceList(const std::string& aPacket);

}  // namespace zeb
