/*
 * Lays out three fiscal documents as pages of boxes: a correction letter, a cancellation form and
 * a table of NF-e summaries. Paginate decides where each page starts, and PlanPage then fills the
 * plan of one page from such a start. The correction letter and the table keep what Paginate
 * measured (text pieces, row heights) in the layout object, so PlanPage needs an earlier Paginate
 * on the same object and context. Both steps work out positions from the same constants and have
 * to be changed together. Field values come from the dataset "Dados", longer fixed texts from
 * ctx.Text.
 */
#include "platform/velkor/VelkorReportEvents.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

namespace {

constexpr char kKeyCaption[] = "CHAVE DE ACESSO DA NF-E";
// Geometry in points.
constexpr double kHeaderHeight = kFormHeaderHeight, kCellHeight = 24, kHeading = 16, kGap = 4;
// kContinuationKey is the height of the single key line that replaces the key block from the
// second page of a correction letter on. kPad is kept on both sides of framed text, which is
// therefore 2 * 4 = 8 points narrower than its frame.
constexpr double kFooterHeight = 14, kContinuationKey = 16, kPad = 4;

const TTextStyle kHeadingStyle{"", 8, true, false, taLeft, tvMiddle, false};
// Used both to measure the correction pieces and to draw them; with a different style in one of
// the two places the measured heights would no longer hold.
const TTextStyle kCorrection{"", 10, false, false, taLeft, tvTop, true};
const TTextStyle kConditions{"", 7, false, false, taLeft, tvTop, true};
const TTextStyle kCell{"", 6.5, false, false, taLeft, tvTop, true};


// Reads the first row of "Dados"; a table without rows gives an empty text, so that row 0 is not
// read. The static string keeps the returned reference valid after the call.
const std::string& Value(const TReportContext& ctx, const std::string& field) {
    static const std::string kNone;
    const TReportTable& dados = ctx.Data().Table("Dados");
    return dados.Empty() ? kNone : dados.Value(0, field);
}

std::string PageOf(int pageNo, int pageCount) {
    return "FOLHA " + std::to_string(pageNo) + "/" + std::to_string(pageCount);
}

// DateTime sends the value through XsdDateTimeText; without it the value is printed as the table
// holds it. In the tables below the widths of a row add up to 1, for example 0.34 + 0.33 + 0.33,
// so that a row fills the content width.
struct TCell {
    const char* Caption;
    const char* Field;
    double Width;  // fraction of the content width
    bool DateTime = false;
};
using TCellRows = std::vector<std::vector<TCell>>;

// Rows of captioned fields of the one row of "Dados"; the y after them.
double Cells(const TReportContext& ctx, const TCellRows& rows, double y, TPagePlan& plan) {
    const double m = ctx.Page().Margin, cw = ctx.Page().ContentWidth();
    for (const auto& row : rows) {
        double x = m;
        for (const TCell& cell : row) {
            const std::string& v = Value(ctx, cell.Field);
            AddCaptionedField(plan, {x, y, cw * cell.Width, kCellHeight}, cell.Caption,
                              cell.DateTime ? XsdDateTimeText(v) : v);
            x += cw * cell.Width;
        }
        // The row height is fixed, however long a value is: the two rows of the correction letter
        // move y by 48 points, and TextTop counts on that.
        y += kCellHeight;
    }
    return y;
}

// A titled block of wrapped text; its height.
double TextBlock(const TReportContext& ctx, const std::string& title, const std::string& text,
                 const TTextStyle& style, double y, double minHeight, TPagePlan& plan) {
    const double m = ctx.Page().Margin, cw = ctx.Page().ContentWidth();
    // Heading, text and a pad above and below it. With minHeight 60, a text 20 points high needs
    // 16 + 20 + 8 = 44 and the block is 60 high; a text of 50 points makes it 74.
    const double h = std::max(minHeight, kHeading + ctx.Measure().Height(text, style, cw - 2 * kPad) + 2 * kPad);
    plan.Add(TFrameBox{{m, y, cw, h}});
    plan.Add(TFrameBox{{m, y, cw, kHeading}, 0.5, 0.9});
    plan.Add(TTextBox{{m + kPad, y, cw - 2 * kPad, kHeading}, title, kHeadingStyle});
    plan.Add(TTextBox{{m + kPad, y + kHeading + kPad, cw - 2 * kPad, h - kHeading - kPad}, text, style});
    return h;
}

// Uses the 14-point strip that Bottom and RowsBottom keep free. The text starts 4 points into it,
// because the lower pad of a full correction frame may reach that far.
void Footer(const TReportContext& ctx, TPagePlan& plan) {
    const std::string footer = ctx.Text("Rodape");
    const TReportPage& page = ctx.Page();
    if (!footer.empty())
        plan.Add(TTextBox{{page.Margin, page.Height - page.Margin - kFooterHeight + 4, page.ContentWidth(),
                           kFooterHeight - 4},
                          footer, {"", 7}});
}

// ---- correction letter ------------------------------------------------------------------------

const TCellRows kCCeCells = {
    {{"CNPJ / CPF DO EMITENTE", "CNPJ", 0.34}, {"CNPJ / CPF DO DESTINATÁRIO", "CPFCNPJDest", 0.33},
     {"ÓRGÃO", "cOrgao", 0.33}},
    {{"SEQUÊNCIA DO EVENTO", "nSeqEvento", 0.34}, {"PROTOCOLO", "nProt", 0.33},
     {"DATA E HORA DO REGISTRO", "dhRegEvento", 0.33}},
};

// The correction text is cut into pieces that fit the pages: whole paragraphs where they
// fit, else as many words as fit (at least one, so that every page moves on).
class TCCeLayout : public IReportLayout {
public:
    TLayoutDefaults Defaults() const override { return FormDefaults(); }

    // par and word mark the first text not yet placed, across page changes. The pieces and their
    // heights stay in fPages, and a page's index there becomes the Row of its start.
    std::vector<TPageStart> Paginate(const TReportContext& ctx) override {
        const double width = TextWidth(ctx);
        const std::vector<std::vector<std::string>> paragraphs = Paragraphs(Value(ctx, "xCorrecao"));
        fPages.clear();
        size_t par = 0, word = 0;
        double used = 0;
        do {
            fPages.emplace_back();
            TPageText& page = fPages.back();
            // The page was appended just above, so fPages.size() is its number counted from 1. The
            // first page has the key block and the cells above the text, which TextTop takes into
            // account.
            const double room = Bottom(ctx) - TextTop(ctx, fPages.size());
            used = 0;
            while (par < paragraphs.size()) {
                const std::vector<std::string>& words = paragraphs[par];
                // After a cut this measures just the remainder of the paragraph, from word on.
                const double h = Height(ctx, Join(words, word, words.size()), width);
                if (used + h <= room) {
                    page.Pieces.push_back({Join(words, word, words.size()), h});
                    used += h;
                    ++par, word = 0;
                    continue;
                }
                size_t fit = FittingWords(ctx, words, word, room - used, width);
                // Even the first word can be too tall when it is very long and wraps over many
                // lines. On a page without pieces it is placed all the same; otherwise the loop
                // could add empty pages without end.
                if (fit == 0 && page.Pieces.empty()) fit = 1;
                if (fit > 0) {
                    const std::string piece = Join(words, word, word + fit);
                    const double ph = Height(ctx, piece, width);
                    page.Pieces.push_back({piece, ph});
                    used += ph;
                    word += fit;
                }
                // The paragraph goes on at word on a new page. If fit was 0, nothing of it was
                // placed here and the next page begins with the same word.
                break;
            }
            page.Used = used;
        } while (par < paragraphs.size());
        // The conditions of use follow the text; a page of their own when they do not fit.
        if (TextTop(ctx, fPages.size()) + used + 2 * kPad + kGap + ConditionsHeight(ctx) > Bottom(ctx))
            fPages.emplace_back();
        std::vector<TPageStart> starts;
        for (size_t i = 0; i < fPages.size(); ++i) starts.push_back({i, 0});
        return starts;
    }

    // Follows the vertical steps that TextTop assumes: the header, then the key block and cells on
    // page one or a key line on later pages, then the correction text.
    void PlanPage(const TReportContext& ctx, const TPageStart& start, int pageNo, int pageCount,
                  TPagePlan& plan) override {
        const double m = ctx.Page().Margin, cw = ctx.Page().ContentWidth();
        const std::string& key = Value(ctx, "chNFe");
        AddFormHeader(ctx, "CARTA DE CORREÇÃO ELETRÔNICA", pageNo, pageCount, plan);
        double y = m + kHeaderHeight + kGap;
        if (pageNo == 1) {
            AddKeyBlock(ctx, y, kKeyCaption, key, KeyInGroups(key), plan);
            y = Cells(ctx, kCCeCells, y + kKeyBlockHeight + kGap, plan) + kGap;
        } else {
            plan.Add(TTextBox{{m, y, cw, kContinuationKey}, "CHAVE DE ACESSO DA NF-E: " + KeyInGroups(key), kHeadingStyle});
            y += kContinuationKey;
        }
        // Row is an index into fPages; at throws std::out_of_range when Paginate did not produce
        // such a page.
        const TPageText& page = fPages.at(start.Row);
        // A page added for the conditions of use alone has no pieces, so no correction frame is
        // drawn on it.
        if (!page.Pieces.empty() || pageNo == 1) {
            // Used is the sum of the measured piece heights: 100 points of text give a frame of 16
            // + 100 + 8 = 124.
            const double h = kHeading + page.Used + 2 * kPad;
            plan.Add(TFrameBox{{m, y, cw, h}});
            plan.Add(TFrameBox{{m, y, cw, kHeading}, 0.5, 0.9});
            plan.Add(TTextBox{{m + kPad, y, cw - 2 * kPad, kHeading},
                              pageNo == 1 ? "CORREÇÃO" : "CORREÇÃO (CONTINUAÇÃO)", kHeadingStyle});
            double ty = y + kHeading + kPad;
            for (const TPiece& piece : page.Pieces) {
                // A point more than measured, so that rounding never drops the last line.
                plan.Add(TTextBox{{m + kPad, ty, TextWidth(ctx), piece.Height + 1}, piece.Text, kCorrection});
                // Moves on by the measured height without the extra point, so that the pieces
                // together take exactly page.Used and stay inside the frame.
                ty += piece.Height;
            }
            y += h + kGap;
        }
        // Here y is below the correction frame, or below the key line on a page added for the
        // conditions. The minimum height of 0 lets the block be just as tall as its text needs.
        if (pageNo == pageCount) {
            const std::string conditions = ctx.Text("CondicaoUso");
            if (!conditions.empty()) TextBlock(ctx, "CONDIÇÕES DE USO", conditions, kConditions, y, 0, plan);
        }
        Footer(ctx, plan);
    }

    std::string JobName(const TReportContext& ctx) const override { return "CC-e " + Value(ctx, "chNFe"); }

private:
    // Whole words of one paragraph, with the height they had when measured in kCorrection at
    // TextWidth.
    struct TPiece {
        std::string Text;
        double Height;
    };
    struct TPageText {
        std::vector<TPiece> Pieces;
        double Used = 0;
    };

    static double TextWidth(const TReportContext& ctx) { return ctx.Page().ContentWidth() - 2 * kPad; }
    static double Bottom(const TReportContext& ctx) {
        return ctx.Page().Height - ctx.Page().Margin - kFooterHeight;
    }
    // Where the correction text starts on a page.
    static double TextTop(const TReportContext& ctx, size_t pageNo) {
        double y = ctx.Page().Margin + kHeaderHeight + kGap;
        // Has to match the steps in PlanPage. Page one adds the key block, two cell rows of 24
        // points and two gaps; a later page adds the 16 points of the key line. The heading and
        // one pad follow in both cases.
        y += pageNo == 1 ? kKeyBlockHeight + kGap + kCCeCells.size() * kCellHeight + kGap : kContinuationKey;
        return y + kHeading + kPad;
    }
    // The same sum as TextBlock makes with a minimum of 0, so that the page check in Paginate
    // agrees with the block drawn later.
    static double ConditionsHeight(const TReportContext& ctx) {
        const std::string conditions = ctx.Text("CondicaoUso");
        if (conditions.empty()) return 0;
        return kHeading + ctx.Measure().Height(conditions, kConditions, TextWidth(ctx)) + 2 * kPad;
    }
    // An empty paragraph (a blank line) still takes a line.
    static double Height(const TReportContext& ctx, const std::string& text, double width) {
        return ctx.Measure().Height(text.empty() ? " " : text, kCorrection, width);
    }
    // Paragraphs at CR LF, CR or LF, each cut into words at its blanks (kept by Join).
    static std::vector<std::vector<std::string>> Paragraphs(const std::string& text) {
        // Starts with one paragraph holding one empty word, so an empty text still yields a
        // paragraph. Two blanks in a row leave an empty word between them: "a", "" and "b" are
        // joined again with both blanks.
        std::vector<std::vector<std::string>> out(1, std::vector<std::string>(1));
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                // CR LF is one break. Without skipping the LF, each such line end would add a
                // blank paragraph.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out.emplace_back(1);
            } else if (c == ' ') {
                out.back().emplace_back();
            } else {
                out.back().back() += c;
            }
        }
        return out;
    }
    // Takes the words from "from" up to but not including "to". The blank at a cut between two
    // pages belongs to neither piece and is dropped.
    static std::string Join(const std::vector<std::string>& words, size_t from, size_t to) {
        std::string r;
        for (size_t i = from; i < to; ++i) r += (i > from ? " " : "") + words[i];
        return r;
    }
    // The most words from "from" on whose text fits the height.
    static size_t FittingWords(const TReportContext& ctx, const std::vector<std::string>& words, size_t from,
                               double room, double width) {
        // A binary search, which relies on the height not shrinking as words are added. lo is a
        // count known to fit, hi the largest still possible. With 5 words of which 3 fit, mid is 3
        // (fits), then 4 (too tall), and 3 is returned; 0 means that not even one word fits.
        size_t lo = 0, hi = words.size() - from;
        while (lo < hi) {
            // Rounded up so that mid is above lo. With lo 0 and hi 1, rounding down would test 0
            // again and again.
            const size_t mid = (lo + hi + 1) / 2;
            if (Height(ctx, Join(words, from, from + mid), width) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

    // Written by Paginate, which clears it first, and read by PlanPage.
    std::vector<TPageText> fPages;
};

// ---- cancellation -----------------------------------------------------------------------------

const TCellRows kCancelamentoCells = {
    {{"ÓRGÃO", "CodOrgao", 0.15},
     {"TIPO DE EVENTO", "TipoEvento", 0.2},
     {"SEQUÊNCIA DO EVENTO", "NumSeqEvento", 0.2},
     {"DATA E HORA DO PEDIDO", "DataHoraPedido", 0.45, true}},
    {{"PROTOCOLO DE AUTORIZAÇÃO DA NF-E", "NumProtAutorizacaoNFe", 0.5},
     {"PROTOCOLO DO CANCELAMENTO", "NumProtCancelamento", 0.5}},
    {{"DATA E HORA DO REGISTRO", "DataHoraRegistro", 0.35, true}, {"MOTIVO", "Motivo", 0.65}},
    {{"IDENTIFICAÇÃO DO EVENTO", "ChaveCancelamento", 1.0}},
};

// Always a single page, so nothing is kept between Paginate and PlanPage. The justification comes
// last because its height depends on its text, while the blocks above it have fixed heights.
class TCancelamentoLayout : public IReportLayout {
public:
    TLayoutDefaults Defaults() const override { return FormDefaults(); }
    std::vector<TPageStart> Paginate(const TReportContext&) override { return {{0, 0}}; }

    void PlanPage(const TReportContext& ctx, const TPageStart&, int pageNo, int pageCount, TPagePlan& plan) override {
        const double m = ctx.Page().Margin;
        AddFormHeader(ctx, "CANCELAMENTO DE NF-e", pageNo, pageCount, plan);
        double y = m + kHeaderHeight + kGap;
        const std::string& key = Value(ctx, "ChaveNFe");
        AddKeyBlock(ctx, y, kKeyCaption, key, KeyInGroups(key), plan);
        y = Cells(ctx, kCancelamentoCells, y + kKeyBlockHeight + kGap, plan) + kGap;
        TextBlock(ctx, "JUSTIFICATIVA", Value(ctx, "Justificativa"), kCorrection, y, 60, plan);
        Footer(ctx, plan);
    }

    std::string JobName(const TReportContext& ctx) const override {
        return "Cancelamento " + Value(ctx, "ChaveNFe");
    }
};

// ---- summaries --------------------------------------------------------------------------------

struct TColumn {
    const char* Caption;
    const char* Field;
    double Width;  // fraction of the content width
    TTextAlign Align = taLeft;
};
// The widths add up to 1, so a new column has to take its share from the others. Paginate measures
// with the same widths that PlanPage draws with.
const TColumn kColumns[] = {
    {"CHAVE DE ACESSO", "chNFe", 0.17},      {"EMITENTE", "xNome", 0.145},
    {"CNPJ / CPF", "CNPJ", 0.08},            {"INSCRIÇÃO ESTADUAL", "IE", 0.07},
    {"EMISSÃO", "dhEmi", 0.075},             {"ENTRADA / SAÍDA", "tpNF", 0.05},
    {"VALOR TOTAL", "vNF", 0.06, taRight},   {"DIGEST VALUE", "digVal", 0.12},
    {"RECEBIMENTO", "dhRecbto", 0.075},      {"PROTOCOLO", "nProt", 0.075},
    {"SITUAÇÃO", "cSitNFe", 0.08},
};
constexpr double kTableHead = 18, kTitleHeight = 40;

// The text of a cell as a person reads it.
std::string CellText(const TReportTable& t, size_t row, const TColumn& c) {
    // Measuring and drawing both use this text, since a code written out, such as "1 -
    // AUTORIZADA", can take more lines than the bare "1". Codes not listed here are shown
    // unchanged.
    const std::string& v = t.Value(row, c.Field);
    const std::string field = c.Field;
    if (field == "chNFe") return KeyInGroups(v);
    if (field == "tpNF") return v == "0" ? "0 - ENTRADA" : v == "1" ? "1 - SAÍDA" : v;
    if (field == "cSitNFe") return v == "1" ? "1 - AUTORIZADA" : v == "2" ? "2 - DENEGADA" : v == "3" ? "3 - CANCELADA" : v;
    return v;
}

// Paginate measures the rows and chooses the breaks; PlanPage repeats the same additions and the
// same limit to find where its page ends. If the two differed, rows would be missing or printed
// twice.
class TResumoLayout : public IReportLayout {
public:
    TLayoutDefaults Defaults() const override { return FormDefaults(true); }

    std::vector<TPageStart> Paginate(const TReportContext& ctx) override {
        const TReportTable& t = ctx.Data().Table("Dados");
        const double cw = ctx.Page().ContentWidth();
        fHeights.clear();
        for (size_t row = 0; row < t.RowCount(); ++row) {
            // The tallest cell sets the row height. Each text is measured at its column's width
            // less 2 points on either side, as it is drawn, and 4 points are added for the space
            // above and below.
            double h = 0;
            for (const TColumn& c : kColumns)
                h = std::max(h, ctx.Measure().Height(CellText(t, row, c), kCell, cw * c.Width - 4));
            fHeights.push_back(h + 4);
        }
        // The first page is there even without rows; it then shows the table heading and a count
        // of 0.
        std::vector<TPageStart> starts{{0, 0}};
        double y = RowsTop(ctx);
        for (size_t row = 0; row < fHeights.size(); ++row) {
            // A break needs a row already on the page, so a row taller than a page does not leave
            // an empty page before it. With room for 100 points and rows of 40, the third row
            // would end at 120 and opens the next page.
            if (y + fHeights[row] > RowsBottom(ctx) && y > RowsTop(ctx)) {
                starts.push_back({row, 0});
                y = RowsTop(ctx);
            }
            y += fHeights[row];
        }
        return starts;
    }

    void PlanPage(const TReportContext& ctx, const TPageStart& start, int pageNo, int pageCount,
                  TPagePlan& plan) override {
        const TReportPage& page = ctx.Page();
        const double m = page.Margin, cw = page.ContentWidth();
        const TReportTable& t = ctx.Data().Table("Dados");
        plan.Add(TFrameBox{{m, m, cw, kTitleHeight}});
        plan.Add(TImageBox{{m + 4, m + 4, 60, kTitleHeight - 8}});
        plan.Add(TTextBox{{m + 80, m + 6, cw - 160, 18}, ctx.Text("Titulo", "RESUMO DE NF-e"),
                          {"", 13, true, false, taCenter}});
        plan.Add(TTextBox{{m + 80, m + 24, cw - 160, 12}, ctx.Text("Subtitulo"), {"", 8, false, false, taCenter}});
        plan.Add(TTextBox{{m + cw - 86, m + 6, 80, 12}, PageOf(pageNo, pageCount), {"", 8, false, false, taRight}});
        double y = m + kTitleHeight + kGap, x = m;
        for (const TColumn& c : kColumns) {
            plan.Add(TFrameBox{{x, y, cw * c.Width, kTableHead}, 0.5, 0.9});
            plan.Add(TTextBox{{x + 1, y + 1, cw * c.Width - 2, kTableHead - 2}, c.Caption,
                              {"", 5.5, true, false, taCenter, tvMiddle, true}});
            x += cw * c.Width;
        }
        y += kTableHead;
        size_t row = start.Row;
        // The start row is drawn even when it is too tall, and further rows follow while they fit,
        // which mirrors the break in Paginate.
        for (; row < fHeights.size() && (row == start.Row || y + fHeights[row] <= RowsBottom(ctx)); ++row) {
            x = m;
            for (const TColumn& c : kColumns) {
                TTextStyle s = kCell;
                s.Align = c.Align;
                plan.Add(TTextBox{{x + 2, y + 2, cw * c.Width - 4, fHeights[row]}, CellText(t, row, c), s});
                x += cw * c.Width;
            }
            y += fHeights[row];
            plan.Add(TLineBox{m, y, m + cw, y, 0.2});
        }
        // The gap of 4 and the box of 12 points fill the 16 points that RowsBottom leaves free, so
        // the count fits below a full page of rows.
        if (pageNo == pageCount)
            plan.Add(TTextBox{{m, y + kGap, cw, 12}, "QUANTIDADE DE NF-E: " + std::to_string(t.RowCount()),
                              {"", 8, true, false, taRight}});
        Footer(ctx, plan);
    }

    std::string JobName(const TReportContext&) const override { return "Resumo de NF-e"; }

private:
    static double RowsTop(const TReportContext& ctx) { return ctx.Page().Margin + kTitleHeight + kGap + kTableHead; }
    // Room is kept under the last row for the count of summaries.
    static double RowsBottom(const TReportContext& ctx) {
        return ctx.Page().Height - ctx.Page().Margin - kFooterHeight - 16;
    }

    std::vector<double> fHeights;  // per row
};

// Registered as the server library loads.
[[maybe_unused]] const bool kRegistered = (RegisterEventReportLayouts(), true);

}  // namespace

// Each factory call makes a new layout object, so the pages and row heights measured in one are
// not shared with another. kRegistered calls this during static initialization.
void RegisterEventReportLayouts() {
    RegisterReportLayout(kLayoutCCe, [] { return std::make_unique<TCCeLayout>(); });
    RegisterReportLayout(kLayoutCancelamento, [] { return std::make_unique<TCancelamentoLayout>(); });
    RegisterReportLayout(kLayoutResumo, [] { return std::make_unique<TResumoLayout>(); });
}

}  // namespace zeb::velkor
