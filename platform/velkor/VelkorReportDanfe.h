#pragma once
// The built-in portrait DANFE ("DanfeRetrato"): the print data of one or more notes on A4
// portrait in the blocks of the taxpayer manual. Each note is a page group with its own
// sheet numbering; its item rows flow over continuation pages under a repeated header.
#include <memory>

#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

inline constexpr char kLayoutDanfeRetrato[] = "DanfeRetrato";

std::unique_ptr<IReportLayout> CreateDanfeRetrato();

}  // namespace zeb::velkor
