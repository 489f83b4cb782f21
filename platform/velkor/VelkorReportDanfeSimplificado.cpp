/*
 * Lays out the notes of the "Dados" table as blocks of fixed height stacked down shared pages.
 * Paginate works out how many blocks a page holds and keeps that count in the object; PlanPage
 * relies on it, so pagination has to run first on the same instance and with the same page. Each
 * block is drawn from the top down by Nota, whose helpers hand back the y where the next part
 * begins. The block height is computed apart from the drawing, so a change to one must be matched
 * in the other.
 */
#include "platform/velkor/VelkorReportDanfeSimplificado.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/velkor/VelkorReportDanfe.h"

namespace zeb::velkor {

namespace {

using namespace danfe;

// Geometry in points. The key part is wide enough for a key barcode of at least 6 cm.
constexpr double kChaveLargura = 240, kTopo = 86, kIdentificacao = 64, kTotal = 26, kIntervalo = 14;

class TDanfeSimplificado : public IReportLayout {
public:
    std::vector<TPageStart> Paginate(const TReportContext& ctx) override {
        const size_t notas = ctx.Data().Table("Dados").RowCount();
        // Past this point there is at least one note, so at least one page start is returned.
        if (notas == 0) throw EReportError("Nenhuma nota nos dados do DANFE.");
        const double altura = Altura(ctx);
        // n blocks need n heights but only n - 1 gaps, hence the gap added to both sides. With a
        // content height of 785 and blocks of 176, 799 / 190 gives 4 blocks. The minimum of 1
        // keeps the loop below advancing when a block is taller than the page.
        fPorPagina = std::max<size_t>(1, static_cast<size_t>((ctx.Page().ContentHeight() + kIntervalo) /
                                                             (altura + kIntervalo)));
        std::vector<TPageStart> starts;
        for (size_t n = 0; n < notas; n += fPorPagina) starts.push_back({n, 0});
        return starts;
    }

    void PlanPage(const TReportContext& ctx, const TPageStart& start, int, int, TPagePlan& plan) override {
        const TReportTable& dados = ctx.Data().Table("Dados");
        const double m = ctx.Page().Margin, altura = Altura(ctx);
        double y = m;
        for (size_t n = start.Row; n < std::min(dados.RowCount(), start.Row + fPorPagina); ++n) {
            // The line runs through the middle of the gap, 7 points above the block about to be
            // drawn; the first block of a page gets none.
            if (n > start.Row)  // the cut between two blocks
                plan.Add(TLineBox{m, y - kIntervalo / 2, m + ctx.Page().ContentWidth(), y - kIntervalo / 2, 0.3});
            // The explicit reference return type matters: without it the lambda would return a
            // copy, and TValor would hand out a reference to a dead temporary.
            Nota(ctx, plan, m, y, [&](const char* f) -> const std::string& { return dados.Value(n, f); });
            y += altura + kIntervalo;
        }
    }

    std::string JobName(const TReportContext& ctx) const override {
        return "DANFE Simplificado " + ctx.Data().Table("Dados").Value(0, "CodBarra");
    }

private:
    // Narrow means under 480 points of content width, where the identification would get less room
    // than the key part.
    static bool Estreita(const TReportContext& ctx) { return ctx.Page().ContentWidth() < 2 * kChaveLargura; }
    // The height of a block; the total's row is kept free when the total is not shown.
    static double Altura(const TReportContext& ctx) {
        // Each person block counts 10 for its title plus 22 per row of fields. Narrow: 86 + 64 + 2
        // * 54 + 26 = 284 points; wide: 86 + 2 * 32 + 26 = 176.
        const double partes = Estreita(ctx) ? kTopo + kIdentificacao + 2 * (10 + 44) : kTopo + 2 * (10 + 22);
        return partes + kTotal;
    }

    static void Nota(const TReportContext& ctx, TPagePlan& plan, double x, double y, const TValor& v) {
        const double w = ctx.Page().ContentWidth();
        const bool estreita = Estreita(ctx);
        const double wk = estreita ? w : kChaveLargura, wi = estreita ? w : w - wk;
        // On a wide page the key part stands at the right and both parts start at the same y; on a
        // narrow one the identification moves down by the key part's height.
        const double xk = estreita ? x : x + wi, yi = estreita ? y + kTopo : y;
        const double hi = estreita ? kIdentificacao : kTopo;
        // The key part: barcode, digits and protocol.
        plan.Add(TFrameBox{{xk, y, wk, kTopo}, 0.5});
        // Chave draws the barcode and digits while the arguments are evaluated, and the y it
        // returns places the protocol right under them.
        Campo(plan, xk, Chave(plan, xk, y, wk, v), wk, 22, "PROTOCOLO DE AUTORIZAÇÃO DE USO", Protocolo(v), taCenter);
        // The identification: title, entry or exit, number, series, issue date.
        plan.Add(TFrameBox{{x, yi, wi, hi}, 0.5});
        plan.Add(TTextBox{{x + 4, yi + 4, wi - 8, 16}, "DANFE SIMPLIFICADO", {"", 12, true}});
        EntradaSaida(plan, x + 4, yi + 20, std::min(wi - 8, 110.0), v);
        // The row is anchored to the bottom edge of the frame, so it fits both the 64 and the 86
        // point heights.
        const double yc = yi + hi - 22;
        Campo(plan, x, yc, wi * 0.4, 22, "NÚMERO", Numero(v("nNF")));
        Campo(plan, x + wi * 0.4, yc, wi * 0.2, 22, "SÉRIE", v("Serie"));
        Campo(plan, x + wi * 0.6, yc, wi * 0.4, 22, "DATA DA EMISSÃO", v("DtEmissao"));
        // Both arrangements continue below the identification: 86 points down on a wide page, 150
        // on a narrow one.
        y = yi + hi;
        y = Pessoa(plan, x, y, w, estreita, "EMITENTE", {"EmitNome", "EmitCNPJ", "EmitIE", "EmitUF"}, v);
        y = Pessoa(plan, x, y, w, estreita, "DESTINATÁRIO", {"DestNome", "DestCNPJ", "DestIE", "DestUF"}, v);
        if (v("ImprimirVlrTotalDanfeSimplific") == "1")
            Campo(plan, x + w * 0.6, y + 4, w * 0.4, 22, "VALOR TOTAL DA NOTA", v("ValorTotNota"), taRight);
        // The marks take the left 60% that the total leaves free; 4 points of offset plus 22 of
        // height fill exactly the 26 reserved for this row.
        Carimbos(plan, x, y + 4, w * 0.6, v);
    }

    // Name, CNPJ/CPF, IE and UF of the issuer or the recipient: one row, two on a label.
    struct TCamposPessoa {
        const char *Nome, *Documento, *IE, *UF;
    };
    // Returns the y below the block. The width fractions of each row add up to 1, so a changed
    // fraction has to be balanced within its row.
    static double Pessoa(TPagePlan& plan, double x, double y, double w, bool estreita, const char* titulo,
                         const TCamposPessoa& c, const TValor& v) {
        if (estreita)
            return Bloco(plan, x, y, w, titulo,
                         {{{"NOME / RAZÃO SOCIAL", c.Nome, 0.8}, {"UF", c.UF, 0.2}},
                          {{"CNPJ / CPF", c.Documento, 0.5}, {"INSCRIÇÃO ESTADUAL", c.IE, 0.5}}},
                         v);
        return Bloco(plan, x, y, w, titulo,
                     {{{"NOME / RAZÃO SOCIAL", c.Nome, 0.5}, {"CNPJ / CPF", c.Documento, 0.2},
                       {"INSCRIÇÃO ESTADUAL", c.IE, 0.22}, {"UF", c.UF, 0.08}}},
                     v);
    }

    // The note's phrases and marks, in grey, in the row beside the total.
    static void Carimbos(TPagePlan& plan, double x, double y, double w, const TValor& v) {
        std::string texto;
        // Joins the non-empty texts in this order with " - " between them; when all are empty
        // nothing is drawn.
        for (const char* f : {"FraseHomologacao", "FraseContingencia", "xMsg", "TarjaCancelada", "TarjaDenegada"})
            if (!v(f).empty()) texto += (texto.empty() ? "" : " - ") + v(f);
        if (!texto.empty()) plan.Add(TTextBox{{x, y, w - 4, 22}, texto, {"", 11, true, false, taLeft, tvMiddle}});
    }

    // Blocks per page, set by Paginate and read by PlanPage.
    size_t fPorPagina = 1;
};

// The constant exists for its initializer, which registers the layout under its name during static
// initialization.
const bool kRegistrado = [] {
    RegisterReportLayout(kLayoutDanfeSimplificado, CreateDanfeSimplificado);
    return true;
}();

}  // namespace

std::unique_ptr<IReportLayout> CreateDanfeSimplificado() { return std::make_unique<TDanfeSimplificado>(); }

}  // namespace zeb::velkor
