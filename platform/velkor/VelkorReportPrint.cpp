/*
 * Sends a report to CUPS as a job with one document: find the destination, create the job, start
 * the document, stream the producer's bytes, finish. The calls must keep this order, since the
 * data travels in the request opened by cupsStartDocument. Failures are raised as EReportError
 * with the CUPS text.
 */
#include "platform/velkor/VelkorReportPrint.h"

#include <cups/cups.h>

#include <memory>

#include "platform/runtime/zebFormat.h"
#include "platform/velkor/VelkorReportError.h"

namespace zeb::velkor {

namespace {

[[noreturn]] void Failed() {
    const char* reason = cupsLastErrorString();
    throw EReportError(Format("Falha ao imprimir: %s", {std::string(reason ? reason : "")}));
}

struct TDestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};

// cupsAddOption may move the array and returns the new count, so both are kept together and freed
// together.
struct TOptions {
    int Count = 0;
    cups_option_t* Items = nullptr;
    ~TOptions() { cupsFreeOptions(Count, Items); }
    void Add(const char* name, const std::string& value) { Count = cupsAddOption(name, value.c_str(), Count, &Items); }
};

}  // namespace

std::string SidesOfDuplex(int duplex) {
    switch (duplex) {
    case 1: return "two-sided-long-edge";
    case 2: return "two-sided-short-edge";
    default: return "one-sided";
    }
}

void TCupsPrintSink::Print(const TPrintJob& job, const TReportProducer& produce) {
    // A null name asks CUPS for the default destination.
    std::unique_ptr<cups_dest_t, TDestFree> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, job.Printer.empty() ? nullptr : job.Printer.c_str(), nullptr));
    if (!dest) {
        if (job.Printer.empty()) throw EReportError("Nenhuma impressora padrão definida.");
        throw EReportError(Format("Impressora não encontrada: %s", {job.Printer}));
    }
    TOptions options;
    options.Add("copies", std::to_string(job.Copies));
    options.Add("sides", job.Sides);
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, job.Title.c_str(), options.Count, options.Items);
    if (id <= 0) Failed();
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, id, job.Title.c_str(), job.Format.c_str(), 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, id, 0);
        Failed();
    }
    try {
        // libcups keeps its default connection per thread, so produce has to call this writer on
        // the calling thread.
        produce([](const char* data, size_t size) {
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size) != HTTP_STATUS_CONTINUE) Failed();
        });
    } catch (...) {
        // The open document request is ended before the job is cancelled. The exception already
        // carries its reason, so these calls cannot alter it.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, id, 0);
        throw;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) != IPP_STATUS_OK) Failed();
}

}  // namespace zeb::velkor
