#pragma once
// INI section names of the CL-e component's configuration file.

namespace zeb {

inline constexpr char C_CLESECTION[] = "CLE";
inline constexpr char C_EMAILSECTION[] = "MAIL";

}  // namespace zeb
