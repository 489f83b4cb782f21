/*
 * Lays out a CL-e and its list of access keys. Paginate turns the number of keys into the first
 * row of each page, and PlanPage later draws a page from that row; the layout object keeps nothing
 * between the two calls. Both ask PerPage how many keys fit, and PerPage adds up the same heights
 * that PlanPage steps through. A height changed in one must therefore change in the other, or keys
 * would run into the footer or leave unused room.
 */
#include "platform/velkor/VelkorReportCle.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

namespace {

// Geometry in points: a header on every page, the CL-e's data on page one, then one line
// per key. Every line has the same height, so pages are found by arithmetic alone.
constexpr double kHeaderHeight = kFormHeaderHeight, kCellHeight = 24, kCellRows = 4;
constexpr double kListHeading = 16, kKeyLine = 12.5, kFooterHeight = 14, kGap = 4;
constexpr double kContinuationKey = 16;

const TTextStyle kLabel{"", 6, false, false, taLeft, tvTop, false};
const TTextStyle kValue{"", 9, false, false, taLeft, tvTop, false};
const TTextStyle kHeading{"", 8, true, false, taLeft, tvMiddle, false};

// The widths of a row add up to 1, so its cells fill the content width. The number of rows in
// kCells must stay equal to kCellRows, from which the room above the key list is reckoned.
struct TCell {
    const char* Label;
    const char* Field;
    double Width;                // fraction of the content width
    const char* Otherwise = "";  // the field shown when Field is empty
};
// The CL-e's data, row by row.
const std::vector<std::vector<TCell>> kCells = {
    {{"TRANSPORTADOR", "TraNome", 0.65}, {"CNPJ / CPF", "TraCNPJ", 0.35, "TraCPF"}},
    {{"MODALIDADE", "Modalidade", 0.25},
     {"VEÍCULO", "VeicPlaca", 0.25},
     {"CARRETA", "VeicCarreta", 0.25},
     {"2ª CARRETA", "VeicCarreta2", 0.25}},
    {{"UF ORIGEM / DESTINO", "UFOrigDest", 0.34},
     {"DATA DE EMISSÃO", "DataEmi", 0.33},
     {"QUANTIDADE DE CHAVES", "Quantidade", 0.33}},
    {{"SITUAÇÃO", "Situacao", 1.0}},
};


class TCleLayout : public IReportLayout {
public:
    TLayoutDefaults Defaults() const override { return FormDefaults(); }

    std::vector<TPageStart> Paginate(const TReportContext& ctx) override {
        const size_t keys = Keys(ctx).RowCount();
        // Page one exists even without keys, since it carries the CL-e's own data. With room for
        // 30 keys on page one and 50 on later pages, 100 keys give pages starting at rows 0, 30
        // and 80.
        std::vector<TPageStart> pages{{0, 0}};
        for (size_t row = PerPage(ctx, 1); row < keys; row += PerPage(ctx, 2)) pages.push_back({row, 0});
        return pages;
    }

    void PlanPage(const TReportContext& ctx, const TPageStart& start, int pageNo, int pageCount,
                  TPagePlan& plan) override {
        const TReportPage& page = ctx.Page();
        const double m = page.Margin, cw = page.ContentWidth();
        AddFormHeader(ctx, "CL-e", pageNo, pageCount, plan);
        double y = m + kHeaderHeight + kGap;
        if (pageNo == 1) {
            const std::string key = Value(ctx, "ChaveCLe");
            AddKeyBlock(ctx, y, "CHAVE DE ACESSO DA CL-E", key, key, plan);
            y += kKeyBlockHeight + kGap;
            Cells(ctx, y, plan);
            y += kCellRows * kCellHeight + kGap;
        } else {
            plan.Add(TTextBox{{m, y, cw, kContinuationKey}, "CHAVE DA CL-E: " + Value(ctx, "ChaveCLe"), kHeading});
            y += kContinuationKey;
        }
        plan.Add(TFrameBox{{m, y, cw, kListHeading}, 0.5, 0.9});
        plan.Add(TTextBox{{m + 4, y, cw - 8, kListHeading},
                          pageNo == 1 ? "CHAVES DE ACESSO DAS NF-E" : "CHAVES DE ACESSO DAS NF-E (CONTINUAÇÃO)", kHeading});
        y += kListHeading;
        const TReportTable& keys = Keys(ctx);
        // The last page stops at the end of the table; the others stop where the next page starts.
        const size_t end = std::min(keys.RowCount(), start.Row + PerPage(ctx, pageNo));
        const int field = keys.FieldIndex("ChaveAcesso");
        for (size_t row = start.Row; row < end; ++row, y += kKeyLine) {
            // The number comes from the row in the whole table, so counting goes on across pages
            // instead of restarting.
            plan.Add(TTextBox{{m + 4, y + 2, 40, kKeyLine}, std::to_string(row + 1), {"", 9, false, false, taRight}});
            plan.Add(TTextBox{{m + 56, y + 2, cw - 60, kKeyLine}, keys.Value(row, field), kValue});
            plan.Add(TLineBox{m, y + kKeyLine, m + cw, y + kKeyLine, 0.2});
        }
        const std::string footer = ctx.Text("Rodape");
        if (!footer.empty())
            plan.Add(TTextBox{{m, page.Height - m - kFooterHeight + 4, cw, kFooterHeight - 4}, footer, {"", 7}});
    }

    std::string JobName(const TReportContext& ctx) const override { return "CL-e " + Value(ctx, "ChaveCLe"); }

private:
    static const TReportTable& Keys(const TReportContext& ctx) { return ctx.Data().Table("DadosChaves"); }

    static std::string Value(const TReportContext& ctx, const std::string& field) {
        const TReportTable& dados = ctx.Data().Table("Dados");
        // Without a row in "Dados" every field reads as empty, and the form is drawn with blank
        // values.
        return dados.Empty() ? "" : dados.Value(0, field);
    }

    // Keys that fit on a page (at least one).
    static size_t PerPage(const TReportContext& ctx, int pageNo) {
        const TReportPage& page = ctx.Page();
        double top = page.Margin + kHeaderHeight + kGap + kListHeading;
        // Page one gives up room to the key block and the data cells, later pages only to the line
        // that repeats the key.
        top += pageNo == 1 ? kKeyBlockHeight + kGap + kCellRows * kCellHeight + kGap : kContinuationKey;
        const double bottom = page.Height - page.Margin - kFooterHeight;
        // A part of a line does not count: 310 points hold 24 keys of 12.5. The minimum of one
        // keeps the loop in Paginate moving forward when less than a line is left.
        return std::max<size_t>(1, static_cast<size_t>((bottom - top) / kKeyLine));
    }

    static void Cells(const TReportContext& ctx, double y, TPagePlan& plan) {
        const double m = ctx.Page().Margin, cw = ctx.Page().ContentWidth();
        for (const auto& row : kCells) {
            double x = m;
            for (const TCell& cell : row) {
                const double w = cw * cell.Width;
                std::string value = Value(ctx, cell.Field);
                // The second field is read only when the first is empty, so a transporter without
                // TraCNPJ shows TraCPF in the same cell.
                if (value.empty() && *cell.Otherwise) value = Value(ctx, cell.Otherwise);
                plan.Add(TFrameBox{{x, y, w, kCellHeight}});
                plan.Add(TTextBox{{x + 3, y + 2, w - 6, 8}, cell.Label, kLabel});
                plan.Add(TTextBox{{x + 3, y + 10, w - 6, 12}, value, kValue});
                x += w;
            }
            y += kCellHeight;
        }
    }
};

// Registered as the server library loads.
[[maybe_unused]] const bool kRegistered = (RegisterCleReportLayout(), true);

}  // namespace

void RegisterCleReportLayout() {
    RegisterReportLayout(kCleReportLayout, [] { return std::make_unique<TCleLayout>(); });
}

}  // namespace zeb::velkor
