#pragma once
// The built-in simplified DANFE ("DanfeSimplificado"): one block per note of the print data,
// as many blocks to a page as its height holds. A block holds "DANFE SIMPLIFICADO", the
// access key's barcode and digits, the authorisation protocol, entry or exit, number, series
// and issue date, the issuer's and the recipient's name, CNPJ/CPF, IE and UF, and the note's
// total value only when the data's "ImprimirVlrTotalDanfeSimplific" is "1". On a page too
// narrow for the key beside the identification (a label) the key part sits above it. The
// notes share pages, so duplex printing adds no blank backs here.
#include <memory>

#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

inline constexpr char kLayoutDanfeSimplificado[] = "DanfeSimplificado";

std::unique_ptr<IReportLayout> CreateDanfeSimplificado();

}  // namespace zeb::velkor
