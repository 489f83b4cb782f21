#pragma once
// The built-in layout of a sent CL-e ("CLe"), registered when the server library loads.
// It reads the print data of the CL-e component: "Dados" (the CL-e: its key, the
// transporter, the mode and vehicles, the states, the issue date, the situation, the
// number of keys) and "DadosChaves" (one access key per row). Page one holds the CL-e's
// data and the first keys; the keys go on over as many further pages as they need, each
// page heading with the CL-e's key.
namespace zeb::velkor {

inline constexpr char kCleReportLayout[] = "CLe";

// Registers the layout (again, when it was removed).
void RegisterCleReportLayout();

}  // namespace zeb::velkor
