#pragma once
// The built-in layouts of the fiscal documents that are not notes, registered when the
// server library loads. Each reads the one dataset "Dados" of its print data:
//  - "CCe": a correction letter on A4 portrait: the note's key as a barcode and in groups of
//    four, the issuer's and recipient's documents, organ, sequence, protocol and
//    registration time, the correction text wrapped (flowing over further pages when
//    long), then the condition-of-use text of the model ([Textos] CondicaoUso), the logo;
//  - "Cancelamento": the cancellation of a note on one A4 portrait form;
//  - "Resumo": NF-e summaries on A4 landscape, one table row each, the table's heading
//    repeated on every page, pages numbered.
namespace zeb::velkor {

inline constexpr char kLayoutCCe[] = "CCe";
inline constexpr char kLayoutCancelamento[] = "Cancelamento";
inline constexpr char kLayoutResumo[] = "Resumo";

// Registers the three layouts (again, when one was removed).
void RegisterEventReportLayouts();

}  // namespace zeb::velkor
