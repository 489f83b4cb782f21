#pragma once
// Printing a report: the PDF goes to a print sink with the job's options. The built-in
// sink is CUPS (libcups; names and titles reach the API as data, never a command line).
#include <functional>
#include <string>

#include "platform/velkor/VelkorReportOutput.h"

namespace zeb::velkor {

struct TPrintJob {
    std::string Printer;  // "" = the default destination
    std::string Title;
    int Copies = 1;
    std::string Sides = "one-sided";  // or "two-sided-long-edge", "two-sided-short-edge"
    std::string Format = "application/pdf";
};

class IPrintSink {
public:
    virtual ~IPrintSink() = default;
    // Sends one document; produce writes its bytes through the writer it is given. Raises
    // EReportError.
    virtual void Print(const TPrintJob& job, const TReportProducer& produce) = 0;
};

// Jobs to the CUPS server of the environment (CUPS_SERVER, else the local one). Raises
// "Impressora não encontrada: %s", "Nenhuma impressora padrão definida." and "Falha ao
// imprimir: %s" with CUPS's reason; a job whose document fails midway is cancelled.
class TCupsPrintSink : public IPrintSink {
public:
    void Print(const TPrintJob& job, const TReportProducer& produce) override;
};

// The "sides" of ReportDuplex: 1 long edge, 2 short edge, anything else one-sided.
std::string SidesOfDuplex(int duplex);

}  // namespace zeb::velkor
