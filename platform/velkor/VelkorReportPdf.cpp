/*
 * Turns a report run into a PDF stream: cairo draws on a stream surface and hands the bytes to the
 * caller's writer through WritePdfBytes. ForEachPage supplies the plans, and each one is sized,
 * painted, shown and checked before the next. An exception from the writer is parked in
 * TPdfStream, as it must not unwind through cairo's C frames, and CheckCairo raises it again.
 */
#include "platform/velkor/VelkorReportPdf.h"

#include <cairo-pdf.h>

#include <exception>

#include "platform/velkor/VelkorReportPainter.h"

namespace zeb::velkor {

namespace {

struct TPdfStream {
    const TByteWriter* Write;
    std::exception_ptr Failure;  // the first failure of Write, raised once cairo returns
};

cairo_status_t WritePdfBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* stream = static_cast<TPdfStream*>(closure);
    // After one failure nothing more reaches the writer, so its output never continues past a gap.
    if (stream->Failure) return CAIRO_STATUS_WRITE_ERROR;
    try {
        (*stream->Write)(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        stream->Failure = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

struct TSurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TCairoFree {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

void CheckCairo(cairo_status_t status, const TPdfStream& stream) {
    // The writer's own exception goes first; cairo's status would only report a write error.
    if (stream.Failure) std::rethrow_exception(stream.Failure);
    if (status != CAIRO_STATUS_SUCCESS)
        throw EReportError(std::string("Falha ao desenhar o relatório: ") + cairo_status_to_string(status));
}

}  // namespace

void WriteReportPdf(TReportRun& run, const TByteWriter& write) {
    // Declared before surface so that it outlives it: destroying a surface can still flush bytes
    // through this closure.
    TPdfStream stream{&write, nullptr};
    const TReportPage& page = run.Context().Page();
    std::unique_ptr<cairo_surface_t, TSurfaceFree> surface(
        cairo_pdf_surface_create_for_stream(WritePdfBytes, &stream, page.Width, page.Height));
    CheckCairo(cairo_surface_status(surface.get()), stream);
    const std::string title = run.JobName();
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "zebnotas");
    std::unique_ptr<cairo_t, TCairoFree> cr(cairo_create(surface.get()));
    TCairoPainter painter(cr.get(), page.Font, run.Logo());
    run.ForEachPage([&](const TPagePlan& plan) {
        // The size must be set before anything is drawn on the page.
        cairo_pdf_surface_set_size(surface.get(), plan.Width, plan.Height);
        painter.Paint(plan);
        cairo_show_page(cr.get());
        CheckCairo(cairo_status(cr.get()), stream);
    });
    // The context goes first, then finish writes the rest of the document, so only the check after
    // it covers the last bytes.
    cr.reset();
    cairo_surface_finish(surface.get());
    CheckCairo(cairo_surface_status(surface.get()), stream);
}

}  // namespace zeb::velkor
