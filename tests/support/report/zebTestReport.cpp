/*
 * Builds a small report for the tests from end to end: linked datasets become a packet, a model
 * file names the layout, and the layout turns the data into page plans. The layout works in two
 * passes over one list of measured lines, first to find where pages start and then to place the
 * boxes of each page. Other functions make notes of a known size, fill the print settings and turn
 * a server error into text. The recording sink sits at the end of the path and keeps the bytes
 * that a print job produces.
 */
#include "zebTestReport.h"

#include <cairo.h>

#include <memory>

#include "binding/NFeVelkor_TLB.h"
#include "platform/nucleo/zebSerializer2.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorReportLayout.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

using namespace zeb::velkor;

namespace {

// The layout's geometry, in points.
constexpr double kHeaderHeight = 60, kKeyBlockHeight = 56, kFooterHeight = 20;
const TTextStyle kHeading{"", 10, true};
const TTextStyle kItem{"", 9};

// Paginate must run before PlanPage on the same object, since it fills fLines and PlanPage only
// reads it. Both passes use the same heights and the same page break test; changing one alone
// would drop or repeat lines at page ends.
class TTestLayout : public IReportLayout {
public:
    explicit TTestLayout(bool failOnSecondPage) : fFail(failOnSecondPage) {}

    std::vector<TPageStart> Paginate(const TReportContext& ctx) override {
        Lines(ctx);
        // The first page exists before any line is looked at, so data without notes still gives
        // one page.
        std::vector<TPageStart> pages{{0, 0}};
        double y = BodyTop(ctx, 1);
        for (size_t i = 0; i < fLines.size(); ++i) {
            // A line that is the first of its page stays there even when it is too tall. Without
            // the second condition such a line would open another page starting at the same row.
            if (y + fLines[i].Height > BodyBottom(ctx) && i != pages.back().Row) {
                pages.push_back({i, 0});
                y = BodyTop(ctx, static_cast<int>(pages.size()));
            }
            y += fLines[i].Height;
        }
        return pages;
    }

    void PlanPage(const TReportContext& ctx, const TPageStart& start, int pageNo, int pageCount,
                  TPagePlan& plan) override {
        // Only a report that reaches a second page fails, so a test of the failure needs enough
        // items.
        if (fFail && pageNo == 2) throw EReportError("falha de teste ao planejar a folha 2");
        const TReportPage& page = ctx.Page();
        const double m = page.Margin, cw = page.ContentWidth();
        plan.Add(TImageBox{{m, m, 80, 50}});
        plan.Add(TTextBox{{m + 90, m, cw - 180, 20}, ctx.Text("Titulo", "NOTA FISCAL Eletrônica"),
                          {"", 14, true, false, taCenter}});
        plan.Add(TTextBox{{m + cw - 90, m, 90, 14},
                          "FOLHA " + std::to_string(pageNo) + "/" + std::to_string(pageCount),
                          {"", 9, false, false, taRight}});
        if (pageNo > 1)
            plan.Add(TTextBox{{m + 90, m + 24, cw - 180, 14}, "CONTINUAÇÃO", {"", 10, true, false, taCenter}});
        plan.Add(TLineBox{m, m + kHeaderHeight - 4, m + cw, m + kHeaderHeight - 4, 0.8});
        if (pageNo == 1) KeyBlock(ctx, plan);
        plan.Add(TStampBox{{m, m, cw, page.ContentHeight()}, ctx.Text("Tarja", "SEM VALOR FISCAL")});

        const TReportTable& notes = ctx.Data().Table("Notas");
        const TReportTable& items = ctx.Data().Table("Itens");
        double y = BodyTop(ctx, pageNo);
        for (size_t i = start.Row; i < fLines.size(); ++i) {
            const TLine& line = fLines[i];
            // Mirrors the break test of Paginate, so the page ends just before the row where the
            // next one starts.
            if (y + line.Height > BodyBottom(ctx) && i != start.Row) break;
            if (line.Item < 0) {
                plan.Add(TTextBox{{m, y + 2, cw, line.Height - 2}, Heading(notes, line.Note), kHeading});
            } else {
                plan.Add(TFrameBox{{m + 10, y, cw - 10, line.Height}, 0.3});
                plan.Add(TTextBox{{m + 14, y + 2, cw - 20, line.Height - 2},
                                  items.Value(static_cast<size_t>(line.Item), "Descricao"), kItem});
            }
            y += line.Height;
        }
        plan.Add(TTextBox{{m, page.Height - m - 12, cw, 12}, ctx.Text("Rodape", ""), {"", 7}});
    }

    std::string JobName(const TReportContext& ctx) const override {
        return "Teste " + ctx.Data().Table("Notas").Value(0, "Chave");
    }

private:
    struct TLine {
        size_t Note;
        long Item;  // row of Itens; -1 for the note's heading
        double Height;
    };

    static std::string Heading(const TReportTable& notes, size_t row) {
        return "Nota " + notes.Value(row, "nNF") + " - " + notes.Value(row, "Emitente");
    }

    void Lines(const TReportContext& ctx) {
        const TReportTable& notes = ctx.Data().Table("Notas");
        const TReportTable& items = ctx.Data().Table("Itens");
        // 20 points narrower than the content, the width of the item boxes in PlanPage. Headings
        // are drawn at full width, so their measured height is enough for them too.
        const double w = ctx.Page().ContentWidth() - 20;
        fLines.clear();
        for (size_t n = 0; n < notes.RowCount(); ++n) {
            // The 6 points added here, and the 4 for an item, leave room around the text: PlanPage
            // starts it 2 points below the line's top and takes those 2 off the box height.
            fLines.push_back({n, -1, ctx.Measure().Height(Heading(notes, n), kHeading, w) + 6});
            for (size_t row : items.RowsUnder(n))
                fLines.push_back({n, static_cast<long>(row),
                                  ctx.Measure().Height(items.Value(row, "Descricao"), kItem, w) + 4});
        }
    }

    // The key block is on the first page only, so the body starts 116 points below the margin
    // there and 60 points on later pages.
    static double BodyTop(const TReportContext& ctx, int pageNo) {
        return ctx.Page().Margin + kHeaderHeight + (pageNo == 1 ? kKeyBlockHeight : 0);
    }
    static double BodyBottom(const TReportContext& ctx) {
        return ctx.Page().Height - ctx.Page().Margin - kFooterHeight;
    }

    static void KeyBlock(const TReportContext& ctx, TPagePlan& plan) {
        const double m = ctx.Page().Margin, y = m + kHeaderHeight, w = ctx.Page().ContentWidth() * 0.6;
        const std::string key = ctx.Data().Table("Notas").Value(0, "Chave");
        plan.Add(TBarcodeBox{{m, y, w, 34}, key});
        std::string grouped;
        // Groups of four digits with blanks between them: a key of 44 digits gives 11 groups,
        // beginning "3524 0112 3456" for kTestKey. A last group may be shorter, as substr stops at
        // the end.
        for (size_t i = 0; i < key.size(); i += 4) grouped += (i ? " " : "") + key.substr(i, 4);
        plan.Add(TTextBox{{m, y + 38, w, 12}, grouped, {"", 8, false, false, taCenter}});
    }

    bool fFail;
    std::vector<TLine> fLines;
};

void Define(TzebDataSet& ds, const std::string& name, const std::vector<std::string>& fields) {
    ds.SetName(name);
    for (const auto& f : fields) ds.FieldDefs().Add(f, ftString, 255);
    ds.CreateDataSet();
}

// Holds master and detail with their sources for as long as a packet is built. The sources are
// declared after the datasets and so are destroyed before the datasets they point to.
struct TTestData {
    TzebDataSet Notes, Items;
    TDataSource NotesSource, ItemsSource;
    TTestData() {
        Define(Notes, "Notas", {"nNF", "Emitente", "Chave"});
        Define(Items, "Itens", {"nNF", "Descricao"});
        NotesSource.SetDataSet(&Notes);
        ItemsSource.SetDataSet(&Items);
        // Ties the items to the current note through nNF, the field both datasets have.
        Items.SetMasterSource(&NotesSource);
        Items.SetIndexFieldNames("nNF");
        Items.SetMasterFields("nNF");
    }
    std::string Packet() { return SerializeTDataSourceList({&NotesSource, &ItemsSource}); }
};

}  // namespace

void RegisterTestReportLayouts() {
    RegisterReportLayout("TesteRelatorio", [] { return std::make_unique<TTestLayout>(false); });
    RegisterReportLayout("TesteFalha", [] { return std::make_unique<TTestLayout>(true); });
}

std::string TestReportPacket(const std::vector<TTestNote>& notes) {
    TTestData data;
    for (const TTestNote& note : notes) {
        data.Notes.Append();
        data.Notes.FieldByName("nNF").SetAsString(note.nNF);
        data.Notes.FieldByName("Emitente").SetAsString(note.Emitente);
        data.Notes.FieldByName("Chave").SetAsString(note.Chave);
        data.Notes.Post();
        // The item's nNF is not written here but left to the master link, so a note's items are
        // added right after its Post and before the next note is appended.
        for (const std::string& item : note.Itens) {
            data.Items.Append();
            data.Items.FieldByName("Descricao").SetAsString(item);
            data.Items.Post();
        }
    }
    return data.Packet();
}

std::string EmptyTestReportPacket() { return TTestData().Packet(); }

std::string WriteTestModel(const std::string& path, const std::string& layout, const std::string& more) {
    // The extra text follows the Layout line directly, so it can add keys to this section first
    // and then open sections of its own.
    WriteFile(path, "[ModeloRelatorio]\r\nVersao=1\r\nLayout=" + layout + "\r\n" + more);
    return path;
}

void WriteTestPng(const std::string& path, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.1, 0.3, 0.8);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.6, 0.1);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    // Cairo counts references, so the pattern and the context can be released here; the surface is
    // still needed for writing and goes last.
    cairo_pattern_destroy(p);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

void FillTestPrintSettings(IPrintSettings& print, const std::string& folder, const std::string& packet,
                           const std::string& target, const std::string& model) {
    const std::string dir = IncludeTrailingPathDelimiter(folder);
    // A logo already in the folder is kept, so a test can put its own there before the call. The
    // model file, in contrast, is written again each time no model is given.
    if (!FileExists(dir + "logo.png")) WriteTestPng(dir + "logo.png", 120, 80);
    print.SetXML("<NFe/>");
    print.SetParams("VersaoManual=4.0");
    print.SetRTMFile(model.empty() ? WriteTestModel(dir + "teste.rtm", "TesteRelatorio",
                                                    "Papel=A4\r\n[Textos]\r\nTitulo=NOTA FISCAL Eletrônica\r\n")
                                   : model);
    print.SetDataSources(packet);
    print.SetLogo(dir + "logo.png");
    print.SetSaveAs(target);
    print.SetReportFormat(1);
    print.SetCopies(1);
}

// Catches EServerError alone; an exception of another type goes on to the test.
std::string ServerErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EServerError& e) {
        return e.Message();
    }
    return "no error";
}

std::vector<TTestNote> ThreePageNotes() {
    TTestNote first{"7", "Indústria Ótica São João", kTestKey, {}};
    for (int i = 1; i <= 70; ++i)
        first.Itens.push_back(i == 3 ? kTestProduct : "Primeira nota, item " + std::to_string(i));
    // Same number as the first note but another key and issuer, so grouping by nNF alone would mix
    // the two notes.
    TTestNote second{"7", "Comércio Ação Ltda", "35240112345678000195550010000001241000001243", {}};
    for (int i = 1; i <= 40; ++i) second.Itens.push_back("Segunda nota, item " + std::to_string(i));
    return {first, second};
}

std::vector<TTestNote> TestNotesForPages(int pages) {
    TTestNote note{"123", "Empresa Teste Ltda", kTestKey, {}};
    // One page gives 44 items and three give 146; the note's heading takes a line besides. With
    // zero pages the limit is negative and the note has no items.
    for (int i = 0; i < pages * 51 - 7; ++i)
        note.Itens.push_back("Item " + std::to_string(i + 1) + " - Parafuso sextavado <M8> & porca");
    return {note};
}

void TRecordingSink::Print(const velkor::TPrintJob& job, const velkor::TReportProducer& produce) {
    std::string bytes;
    // Wraps the producer so that each chunk is stored first and then passed to the next sink's
    // writer, if there is one. Without a next sink the producer is run once with an empty writer.
    auto keep = [&](const velkor::TByteWriter& write) {
        produce([&](const char* data, size_t size) {
            bytes.append(data, size);
            if (write) write(data, size);
        });
    };
    if (fNext)
        fNext->Print(job, keep);
    else
        keep(nullptr);
    // Reached only when printing returns, so a job that raises leaves no entry in Jobs.
    Jobs.push_back({job, bytes});
}

}  // namespace zeb::test
