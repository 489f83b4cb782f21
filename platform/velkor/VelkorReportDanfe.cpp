// The page-grouped DANFE: the receipt stub (on top in portrait, along the left edge in
// landscape) and the issuer, DANFE and key blocks on top, the recipient, places (when asked
// for), invoice, tax and transport blocks on the first page, the item table (with each item's
// lots) flowing over the pages of the note, the ISSQN and additional-information blocks at the
// foot of the first page, and the continued additional information after the last item.
// Portrait and landscape place the same blocks.
#include "platform/velkor/VelkorReportDanfe.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeb::velkor {

namespace danfe {

const TTextStyle kHeading{"", 6, true, false, taLeft, tvTop, false};
const TTextStyle kLabel{"", kCaption, false, false, taLeft, tvTop, false};
// Item text is both measured and drawn in this style, and only the alignment is changed for
// drawing. A different size in one place would make the row heights wrong.
const TTextStyle kCell{"", 6.5, false, false, taLeft, tvTop, true};

std::string Grupos(const std::string& chave) { return KeyInGroups(chave); }

std::string DataHora(const std::string& t) { return XsdDateTimeText(t); }

// Groups a nine-character number in threes, "000123456" giving "000.123.456". Any other length is
// returned as it came.
std::string Numero(const std::string& n) {
    if (n.size() != 9) return n;
    return n.substr(0, 3) + "." + n.substr(3, 3) + "." + n.substr(6, 3);
}

// nProtEpec wins when it is filled. Otherwise nProt is joined with the formatted dhRecbto, and
// with neither the field stays empty.
std::string Protocolo(const TValor& v) {
    std::string protocolo = v("nProtEpec");
    if (protocolo.empty() && !v("nProt").empty()) protocolo = v("nProt") + " - " + DataHora(v("dhRecbto"));
    return protocolo;
}

// Draws the barcode from the plain key and prints the same key in groups below it. The block takes
// 64 points, the field's offset of 42 plus its height of 22; Cabecalho puts its next content just
// under that.
double Chave(TPagePlan& plan, double x, double y, double w, const TValor& v) {
    plan.Add(TBarcodeBox{{x + 6, y + 4, w - 12, 34}, v("CodBarra")});
    Campo(plan, x, y + 42, w, 22, "CHAVE DE ACESSO", Grupos(v("CodBarra")), taCenter);
    return y + 64;
}

void Campo(TPagePlan& plan, double x, double y, double w, double h, const std::string& rotulo,
           const std::string& valor, TTextAlign align) {
    AddCaptionedField(plan, {x, y, w, h}, rotulo, valor, align);
}

// Draws a title of 10 points and rows of 22, and returns the y below them, so blocks can be
// chained. Three rows take 10 + 3 * 22 = 76 points. BlocosAltura, kAlturaLocal and Rodape count on
// these same numbers, so a new row or another height must be carried over to them.
double Bloco(TPagePlan& plan, double m, double y, double w, const char* titulo,
             std::initializer_list<std::initializer_list<TCampoBloco>> linhas, const TValor& v) {
    plan.Add(TTextBox{{m, y + 1, w, 9}, titulo, kHeading});
    y += 10;
    for (const auto& linha : linhas) {
        double x = m;
        for (const TCampoBloco& c : linha) {
            Campo(plan, x, y, w * c.Fracao, 22, c.Rotulo, v(c.Campo));
            // The next cell starts where this one ends, so the fractions of a row must add up to 1
            // to reach the right edge.
            x += w * c.Fracao;
        }
        y += 22;
    }
    return y;
}

void EntradaSaida(TPagePlan& plan, double x, double y, double w, const TValor& v) {
    plan.Add(TTextBox{{x + 6, y + 2, 50, 8}, "0 - ENTRADA", kLabel});
    plan.Add(TTextBox{{x + 6, y + 10, 50, 8}, "1 - SAÍDA", kLabel});
    plan.Add(TFrameBox{{x + w - 26, y, 18, 18}, 0.5});
    plan.Add(TTextBox{{x + w - 26, y + 2, 18, 14}, v("nTpNF"), {"", 10, true, false, taCenter}});
}

}  // namespace danfe

namespace {

using namespace danfe;

// Geometry in points.
constexpr double kStub = 42, kHeader = 118, kIdRows = 44, kFootFirst = 96, kFooter = 12;

// The fractions of each column table add up to 1. Headings and item cells step across the page by
// the same fractions, which keeps them aligned; widening one column means narrowing another.
struct TColuna {
    const char* Rotulo;
    const char* CampoItem;
    double Fracao;  // of the table's width
    TTextAlign Align;
};
// Portrait: the columns that may not be dropped and the IPI ones.
const TColuna kColunasRetrato[] = {
    {"CÓDIGO", "ItemCodigo", 0.08, taLeft},          {"DESCRIÇÃO DO PRODUTO / SERVIÇO", "ItemDescricao", 0.25, taLeft},
    {"NCM/SH", "ItemNCM", 0.06, taLeft},             {"CST", "ItemCST", 0.04, taLeft},
    {"CFOP", "ItemCFOP", 0.04, taLeft},              {"UN", "ItemUnidade", 0.04, taLeft},
    {"QUANT.", "ItemQuantidade", 0.06, taRight},     {"VALOR UNIT.", "ItemVUnit", 0.07, taRight},
    {"VALOR TOTAL", "ItemVTotal", 0.07, taRight},    {"BC ICMS", "ItemBCalcIcms", 0.07, taRight},
    {"VALOR ICMS", "ItemVIcms", 0.06, taRight},      {"VALOR IPI", "ItemVIPI", 0.05, taRight},
    {"ALÍQ. ICMS", "ItemAliqIcms", 0.055, taRight},  {"ALÍQ. IPI", "ItemAliqIPI", 0.055, taRight}};
// Landscape: every column of the manual, in its order.
const TColuna kColunasPaisagem[] = {
    {"CÓDIGO", "ItemCodigo", 0.07, taLeft},          {"DESCRIÇÃO DO PRODUTO / SERVIÇO", "ItemDescricao", 0.235, taLeft},
    {"NCM/SH", "ItemNCM", 0.05, taLeft},             {"CST", "ItemCST", 0.035, taLeft},
    {"CFOP", "ItemCFOP", 0.035, taLeft},             {"UN", "ItemUnidade", 0.03, taLeft},
    {"QUANT.", "ItemQuantidade", 0.055, taRight},    {"VALOR UNIT.", "ItemVUnit", 0.055, taRight},
    {"DESCONTO", "ItemVDesc", 0.05, taRight},        {"VALOR TOTAL", "ItemVTotal", 0.055, taRight},
    {"BC ICMS", "ItemBCalcIcms", 0.055, taRight},    {"BC ICMS ST", "ItemBCalcIcmsST", 0.05, taRight},
    {"VALOR ICMS", "ItemVIcms", 0.05, taRight},      {"VALOR ICMS ST", "ItemVIcmsST", 0.05, taRight},
    {"VALOR IPI", "ItemVIPI", 0.045, taRight},       {"ALÍQ. ICMS", "ItemAliqIcms", 0.04, taRight},
    {"ALÍQ. IPI", "ItemAliqIPI", 0.04, taRight}};
constexpr double kTableHead = 16;

// Where a form places the blocks. The item table's second column is the description.
struct TArranjo {
    bool Paisagem;  // A4 landscape, the stub along the left edge
    // Only a view: the column array must outlive the layout, as the two constant arrays above do.
    std::span<const TColuna> Colunas;
};

// Works in two passes over the same data. Paginate measures each note's lines, decides where pages
// break and stores the result in fLinhas and fPaginas; PlanPage then draws one page from that
// stored state, so Paginate must have run first on the same instance and context. Heights are
// reckoned in CorpoTopo and CorpoFim but drawn block by block, and the two must agree for the
// items to fit between the top blocks and the foot.
class TDanfeFolhas : public IReportLayout {
public:
    explicit TDanfeFolhas(TArranjo arranjo) : fArranjo(arranjo) {}

    TLayoutDefaults Defaults() const override {
        TLayoutDefaults d;
        d.Landscape = fArranjo.Paisagem;
        return d;
    }

    std::vector<TPageStart> Paginate(const TReportContext& ctx) override {
        const TReportTable& dados = ctx.Data().Table("Dados");
        const TReportTable* itens = ctx.Data().Find("DadosItens");
        const double w = CorpoLargura(ctx);
        // Results of an earlier run are dropped, so the stored pages describe only the data of
        // this call.
        fLinhas.clear();
        fPaginas.clear();
        std::vector<TPageStart> starts;
        for (size_t n = 0; n < dados.RowCount(); ++n) {
            std::vector<TLinha> linhas;
            if (itens)
                for (size_t row : itens->RowsUnder(n)) linhas.push_back({static_cast<long>(row), AlturaItem(ctx, *itens, row, w)});
            const std::string& cont = dados.Value(n, "ContinuaObsContribuinte");
            // The continued text becomes one more line after the items and takes part in the page
            // breaks like them. Its width, w - 4, is the one Itens draws it with; the extra height
            // holds its heading and the space around the frame.
            if (!cont.empty()) linhas.push_back({-1, ctx.Measure().Height(cont, kCell, w - 4) + kCaption + 10});
            size_t first = starts.size();
            size_t i = 0;
            int page = 1;
            // The body runs at least once, so a note without items still gets its first page with
            // all the fixed blocks.
            do {
                starts.push_back({i, n});
                const double topo = CorpoTopo(ctx, page, n), fim = CorpoFim(ctx, page);
                double y = topo;
                // A line moves to the next page when it would pass the limit: between 300 and 700,
                // a line of 250 ends at 550 and one of 200 no longer fits. The test y == topo
                // accepts the first line of a page whatever its height; without it, a line taller
                // than the page would keep this loop adding pages without end.
                while (i < linhas.size() && (y + linhas[i].Altura <= fim || y == topo)) {
                    y += linhas[i].Altura;
                    ++i;
                }
                ++page;
            } while (i < linhas.size());
            // This waits until the note is fully broken into pages, because each entry needs the
            // total for "FOLHA 2/3".
            for (size_t p = first; p < starts.size(); ++p)
                fPaginas.push_back({n, static_cast<int>(p - first + 1), static_cast<int>(starts.size() - first)});
            fLinhas.push_back(std::move(linhas));
            // An odd number of sheets would put the next note on the back of this one's last
            // sheet. A first note of three pages gets a blank fourth, and the next note starts on
            // page five, a front. After the last note nothing follows, so no blank is added.
            if (FrenteVerso(dados, n) && (starts.size() - first) % 2 == 1 && n + 1 < dados.RowCount()) {
                starts.push_back({0, n});
                // Each page start needs its entry here, blank ones included, since PlanPage finds
                // its entry by page number.
                fPaginas.push_back({n, 0, 0});  // the blank back of the note's last sheet
            }
        }
        if (starts.empty()) throw EReportError("Nenhuma nota nos dados do DANFE.");
        return starts;
    }

    // pageNo counts through the whole report from 1, while pg.Folha counts within one note and
    // decides which blocks appear. The page count passed in is unused, because the printed total
    // is that of the note.
    void PlanPage(const TReportContext& ctx, const TPageStart& start, int pageNo, int, TPagePlan& plan) override {
        const TReportTable& dados = ctx.Data().Table("Dados");
        const TPagina& pg = fPaginas.at(static_cast<size_t>(pageNo - 1));
        const size_t n = pg.Nota;
        // A blank back gets nothing at all, neither footer nor stamps.
        if (pg.Folha == 0) return;
        auto v = [&](const char* f) -> const std::string& { return dados.Value(n, f); };
        const double m = ctx.Page().Margin, x = CorpoX(ctx), w = CorpoLargura(ctx);
        double y = m;
        // The side stub starts at the page margin and takes no height, so y stays unchanged;
        // CorpoX has already moved the blocks to its right.
        if (pg.Folha == 1 && fArranjo.Paisagem) CanhotoLateral(ctx, plan, m, m, ctx.Page().ContentHeight(), v);
        if (pg.Folha == 1 && !fArranjo.Paisagem) {
            Canhoto(plan, m, y, w, v);
            // CorpoTopo adds the same kStub for a first page in portrait.
            y += kStub;
        }
        Cabecalho(ctx, plan, x, y, w, v, pg);
        y += kHeader + kIdRows;
        if (pg.Folha == 1) y = BlocosDaPrimeira(ctx, plan, x, y, w, n);
        // The row in start is a position in the note's list of lines, not a row of DadosItens.
        Itens(ctx, plan, start, x, y, w, pg);
        // Placed up from the bottom edge, at the height CorpoFim gives for a first page, so the
        // foot stays in place however few items there are.
        if (pg.Folha == 1) Rodape(plan, x, ctx.Page().Height - m - kFooter - kFootFirst, w, v);
        Carimbos(ctx, plan, v);
        TTextStyle r = kLabel;
        plan.Add(TTextBox{{x, ctx.Page().Height - m - kFooter + 2, w / 2, kFooter}, v("ConfigTextoRodapeEsq"), r});
        r.Align = taRight;
        std::string dir = v("ConfigTextoRodapeDir");
        // The issuer's e-mail goes in front of the configured text, with two spaces between them
        // only when both are present.
        if (!v("EmailEmitente").empty()) dir = v("EmailEmitente") + (dir.empty() ? "" : "  " + dir);
        plan.Add(TTextBox{{x + w / 2, ctx.Page().Height - m - kFooter + 2, w / 2, kFooter}, dir, r});
    }

    std::string JobName(const TReportContext& ctx) const override {
        // The name comes from the first note alone, even when the report holds several.
        return "DANFE " + ctx.Data().Table("Dados").Value(0, "CodBarra");
    }

private:
    struct TLinha {
        long Item;  // row of Itens; -1 for the continued additional information
        double Altura;
    };
    struct TPagina {
        size_t Nota;
        int Folha, Folhas;  // Folha 0: a blank back page
    };

    static bool FrenteVerso(const TReportTable& dados, size_t n) {
        // An empty value and "DESABILITADO" both mean single-sided; any other text turns on the
        // blank back pages.
        const std::string& modo = dados.Value(n, "ImprimirFrenteVerso");
        return !modo.empty() && modo != "DESABILITADO";
    }
    // The blocks' column: right of the stub in landscape, on every sheet, so that the
    // continuation sheets repeat the header where the first has it.
    double CorpoX(const TReportContext& ctx) const { return ctx.Page().Margin + (fArranjo.Paisagem ? kStub : 0); }
    // Pagination and drawing both take the width from here. It sets how descriptions wrap and so
    // how tall the rows become.
    double CorpoLargura(const TReportContext& ctx) const {
        return ctx.Page().ContentWidth() - (fArranjo.Paisagem ? kStub : 0);
    }
    // The description cell: the product, its additional information and one line per lot.
    static std::string Descricao(const TReportContext& ctx, const TReportTable& itens, size_t row) {
        std::string desc = itens.Value(row, "ItemDescricao");
        if (!itens.Value(row, "ItemObs").empty()) desc += "\n" + itens.Value(row, "ItemObs");
        for (const char* nome : {"DadosLotesRastreabilidade", "DadosLotesMedicamento"}) {
            const TReportTable* lotes = ctx.Data().Find(nome);
            // RowsUnder(row) has meaning here only if the lot table is a detail of this very item
            // table, so a table linked elsewhere, or to nothing, is passed over.
            if (!lotes || lotes->Master() != &itens) continue;
            for (size_t l : lotes->RowsUnder(row)) {
                // A lot without a number adds no line, which also keeps the measured height down,
                // as AlturaItem measures this same text.
                if (lotes->Value(l, "nLote").empty()) continue;
                // The lot's quantity comes as the document writes it ("1.000"); printed with
                // the decimal comma, so it is not read as a thousand.
                std::string qtd = lotes->Value(l, "qLote");
                std::replace(qtd.begin(), qtd.end(), '.', ',');
                desc += "\nLOTE " + lotes->Value(l, "nLote") + " QTD. " + qtd + " FAB. " +
                        lotes->Value(l, "dFab") + " VAL. " + lotes->Value(l, "dVal");
            }
        }
        return desc;
    }
    // The row's height comes from the description alone, measured at the width it is drawn in: the
    // column less 1.5 points on each side. The 3 points added are the space above and below, so
    // text 21 points high makes a row of 24.
    double AlturaItem(const TReportContext& ctx, const TReportTable& itens, size_t row, double w) const {
        return ctx.Measure().Height(Descricao(ctx, itens, row), kCell, w * fArranjo.Colunas[1].Fracao - 3) + 3;
    }
    // Gives the y of the first item row: the header, the identification rows, the 10-point table
    // title and the column headings, plus the optional and fixed blocks on a first page. It must
    // equal the y that PlanPage and Itens reach by drawing, since page breaks are decided from
    // this sum.
    double CorpoTopo(const TReportContext& ctx, int folha, size_t nota) const {
        double y = ctx.Page().Margin + kHeader + kIdRows + kTableHead + 10;
        if (folha == 1)
            y += (fArranjo.Paisagem ? 0 : kStub) + BlocosAltura() + AlturaLocais(ctx, nota) + AlturaFatura(ctx, nota);
        return y;
    }
    // The foot blocks take room only on a note's first page, so later pages hold more items.
    static double CorpoFim(const TReportContext& ctx, int folha) {
        return ctx.Page().Height - ctx.Page().Margin - kFooter - (folha == 1 ? kFootFirst : 0);
    }
    // The recipient block has three rows, the tax block two and the transport block three: 76 + 54
    // + 76 = 206 points. Adding a row to one of them in BlocosDaPrimeira means changing this sum.
    static double BlocosAltura() { return 3 * 22 + 10 + 2 * 22 + 10 + 3 * 22 + 10; }

    // The receipt stub's texts: the receipt (its two halves), the two fields, the number box.
    static std::string Recebemos(const TValor& v) { return "RECEBEMOS DE " + v("EmitNome"); }
    // Left without its last words because they depend on the form: the DANFE lies below the stub
    // in portrait ("ABAIXO") and beside it in landscape ("AO LADO").
    static constexpr char kRecebemos[] = "OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA INDICADA";
    static constexpr char kDataRecebimento[] = "DATA DE RECEBIMENTO";
    static constexpr char kRecebedor[] = "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR";
    static std::array<std::string, 3> LinhasNumero(const TValor& v) {
        return {"NF-e", "Nº " + Numero(v("nNF")), "SÉRIE " + v("Serie")};
    }
    static constexpr double kNf = 90;  // length of the number box
    static inline const TTextStyle kNumeroNF{"", 10, true, false, taCenter};

    // Two rows of 18 points and a separating line at 39 stay within the 42 points of kStub that
    // PlanPage moves down by.
    static void Canhoto(TPagePlan& plan, double m, double y, double w, const TValor& v) {
        plan.Add(TFrameBox{{m, y, w - kNf, 18}, 0.5});
        plan.Add(TTextBox{{m + 2, y + 2, w - kNf - 4, 14}, Recebemos(v) + " " + kRecebemos + " ABAIXO",
                          {"", 6, false, false, taLeft, tvTop, true}});
        Campo(plan, m, y + 18, 110, 18, kDataRecebimento, "");
        Campo(plan, m + 110, y + 18, w - kNf - 110, 18, kRecebedor, "");
        plan.Add(TFrameBox{{m + w - kNf, y, kNf, 36}, 0.5});
        double yl = y + 2;
        for (const std::string& linha : LinhasNumero(v)) {
            plan.Add(TTextBox{{m + w - kNf, yl, kNf, 12}, linha, kNumeroNF});
            yl += 11;
        }
        plan.Add(TLineBox{m, y + 39, m + w, y + 39, 0.3});
    }

    // The landscape stub: the portrait one turned a quarter to the left, so that it reads
    // from the bottom up, the number box at the top of the strip.
    static void CanhotoLateral(const TReportContext& ctx, TPagePlan& plan, double x, double y, double h,
                               const TValor& v) {
        // Distances that run rightwards in the portrait stub are taken upwards from this bottom
        // edge, and rows become columns. The date field, 110 wide in portrait, covers base - 110
        // to base here, and the signature field goes on from there up to the number box.
        const double base = y + h;
        const TTextStyle recibo{"", 6};
        plan.Add(TFrameBox{{x, y + kNf, 18, h - kNf}, 0.5});
        Girado(ctx, plan, x + 2, base - 2, 7, Recebemos(v), recibo);
        Girado(ctx, plan, x + 9, base - 2, 7, std::string(kRecebemos) + " AO LADO", recibo);
        plan.Add(TFrameBox{{x + 18, base - 110, 18, 110}, 0.5});
        Girado(ctx, plan, x + 19, base - 2, kCaption + 2, kDataRecebimento, kLabel);
        plan.Add(TFrameBox{{x + 18, y + kNf, 18, h - kNf - 110}, 0.5});
        Girado(ctx, plan, x + 19, base - 112, kCaption + 2, kRecebedor, kLabel);
        plan.Add(TFrameBox{{x, y, 36, kNf}, 0.5});
        double xl = x + 2;
        // After the turn the first line is the leftmost one, so the lines advance in x where the
        // portrait stub advances in y.
        for (const std::string& linha : LinhasNumero(v)) {
            plan.Add(TStampBox{{xl, y, 12, kNf}, linha, 90, kNumeroNF, 0});
            xl += 11;
        }
        plan.Add(TLineBox{x + 39, y, x + 39, base, 0.3});
    }
    // Text turned a quarter to the left, read upwards from (x, base), in a column that thick.
    static void Girado(const TReportContext& ctx, TPagePlan& plan, double x, double base, double espessura,
                       const std::string& texto, const TTextStyle& estilo) {
        // The box is made exactly as long as the text, so the text begins at base whatever its
        // length: with base at 800 and a text of 120 points, the box runs from 680 to 800.
        const double comprimento = ctx.Measure().Width(texto, estilo);
        plan.Add(TStampBox{{x, base - comprimento, espessura, comprimento}, texto, 90, estilo, 0});
    }

    static void Cabecalho(const TReportContext& ctx, TPagePlan& plan, double m, double y, double w, const TValor& v,
                          const TPagina& pg) {
        // Three columns: the issuer with 38% of the width, the DANFE box with 20% and the key with
        // the remaining 42%. The column frames are kHeader high and the two field rows below take
        // 2 * 22 = 44 points, which is kIdRows.
        const double we = w * 0.38, wd = w * 0.2, wk = w - we - wd;
        plan.Add(TFrameBox{{m, y, we, kHeader}, 0.5});
        double tx = m + 3;
        if (ctx.HasLogo()) {
            plan.Add(TImageBox{{m + 3, y + 3, 60, 60}});
            // With a logo the name starts further right and its box shrinks by the same amount,
            // keeping its right edge inside the frame.
            tx += 64;
        }
        plan.Add(TTextBox{{tx, y + 6, m + we - tx - 3, 30}, v("EmitNome"), {"", 10, true, false, taCenter}});
        plan.Add(TTextBox{{m + 3, y + 40, we - 6, kHeader - 44},
                          v("EmitEnd") + " " + v("EmitComplemento") + "\n" + v("EmitBairro") + " - " + v("EmitCep") +
                              "\n" + v("EmitMun") + " - " + v("EmitUF") +
                              (v("EmitFone").empty() ? "" : "\nFone: " + v("EmitFone")),
                          {"", 7, false, false, taCenter}});
        const double xd = m + we;
        plan.Add(TFrameBox{{xd, y, wd, kHeader}, 0.5});
        plan.Add(TTextBox{{xd, y + 4, wd, 16}, "DANFE", {"", 12, true, false, taCenter}});
        plan.Add(TTextBox{{xd + 3, y + 20, wd - 6, 18}, "DOCUMENTO AUXILIAR DA\nNOTA FISCAL ELETRÔNICA",
                          {"", 6, false, false, taCenter}});
        EntradaSaida(plan, xd, y + 42, wd, v);
        plan.Add(TTextBox{{xd, y + 66, wd, 13}, "Nº " + Numero(v("nNF")), {"", 10, true, false, taCenter}});
        plan.Add(TTextBox{{xd, y + 80, wd, 13}, "SÉRIE " + v("Serie"), {"", 10, true, false, taCenter}});
        plan.Add(TTextBox{{xd, y + 94, wd, 13}, "FOLHA " + std::to_string(pg.Folha) + "/" + std::to_string(pg.Folhas),
                          {"", 10, true, false, taCenter}});
        const double xk = xd + wd;
        plan.Add(TFrameBox{{xk, y, wk, kHeader}, 0.5});
        Chave(plan, xk, y, wk, v);
        // The space under the key holds one of two things: a second barcode with its digits when
        // this field is filled, else the text on where to consult the note. Both start below the
        // 64 points used by Chave and end within kHeader.
        const std::string& dados = v("CodBarraDadosNFe");
        if (dados.empty()) {
            plan.Add(TTextBox{{xk + 4, y + 70, wk - 8, 40},
                              "Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal "
                              "ou no site da Sefaz Autorizadora",
                              {"", 8, false, false, taCenter}});
        } else {
            plan.Add(TBarcodeBox{{xk + 6, y + 66, wk - 12, 30}, dados});
            plan.Add(TTextBox{{xk + 4, y + 98, wk - 8, 12}, Grupos(dados), {"", 7, false, false, taCenter}});
        }
        const double y2 = y + kHeader;
        Campo(plan, m, y2, we + wd, 22, "NATUREZA DA OPERAÇÃO", v("NatOper"));
        Campo(plan, m + we + wd, y2, wk, 22, "PROTOCOLO DE AUTORIZAÇÃO DE USO", Protocolo(v), taCenter);
        const double t = w / 3;
        Campo(plan, m, y2 + 22, t, 22, "INSCRIÇÃO ESTADUAL", v("EmitIE"));
        Campo(plan, m + t, y2 + 22, t, 22, "INSCRIÇÃO ESTADUAL DO SUBST. TRIB.", v("EmitIEST"));
        Campo(plan, m + 2 * t, y2 + 22, t, 22, "CNPJ", v("EmitCNPJ"));
    }

    // Draws the blocks between the header and the item table and returns the y below them. Each
    // optional block is included on the same condition that AlturaLocais and AlturaFatura use for
    // its height, so the table starts where Paginate assumed.
    double BlocosDaPrimeira(const TReportContext& ctx, TPagePlan& plan, double m, double y, double w, size_t n) const {
        const TReportTable& dados = ctx.Data().Table("Dados");
        TValor v = [&](const char* f) -> const std::string& { return dados.Value(n, f); };
        y = Bloco(plan, m, y, w, "DESTINATÁRIO / REMETENTE",
                  {{{"NOME / RAZÃO SOCIAL", "DestNome", 0.55}, {"CNPJ / CPF", "DestCNPJ", 0.27}, {"DATA DA EMISSÃO", "DtEmissao", 0.18}},
                   {{"ENDEREÇO", "DestEnd", 0.45}, {"BAIRRO / DISTRITO", "DestBairro", 0.25}, {"CEP", "DestCep", 0.12},
                    {"DATA DA SAÍDA/ENTRADA", "DtSaida", 0.18}},
                   {{"MUNICÍPIO", "DestMun", 0.4}, {"FONE / FAX", "DestFoneFax", 0.2}, {"UF", "DestUF", 0.06},
                    {"INSCRIÇÃO ESTADUAL", "DestIE", 0.16}, {"HORA DA SAÍDA/ENTRADA", "hSaida", 0.18}}},
                  v);
        for (const TLocal& l : Locais(ctx, n)) y = Local(plan, m, y, w, l);
        if (v("imprimirDuplicata") == "1") y = Fatura(ctx, plan, m, y, w, n);
        y = Bloco(plan, m, y, w, "CÁLCULO DO IMPOSTO",
                  {{{"BASE DE CÁLCULO DO ICMS", "BaseCalcIcms", 0.2}, {"VALOR DO ICMS", "ValorIcms", 0.2},
                    {"BASE DE CÁLC. ICMS S.T.", "BaseCalcIcmsSubs", 0.2}, {"VALOR DO ICMS SUBST.", "ValorIcmsSubs", 0.2},
                    {"VALOR TOTAL DOS PRODUTOS", "ValorTotProd", 0.2}},
                   {{"VALOR DO FRETE", "ValorFrete", 0.16}, {"VALOR DO SEGURO", "ValorSeguro", 0.16},
                    {"DESCONTO", "Desconto", 0.16}, {"OUTRAS DESPESAS", "OutrasDesp", 0.16},
                    {"VALOR TOTAL DO IPI", "ValorIPI", 0.16}, {"VALOR TOTAL DA NOTA", "ValorTotNota", 0.2}}},
                  v);
        y = Bloco(plan, m, y, w, "TRANSPORTADOR / VOLUMES TRANSPORTADOS",
                  {{{"NOME / RAZÃO SOCIAL", "TraNome", 0.35}, {"FRETE POR CONTA", "TraDescMod", 0.15},
                    {"CÓDIGO ANTT", "VeiCodigoANTT", 0.12}, {"PLACA DO VEÍCULO", "VeiPlaca", 0.12}, {"UF", "VeiUF", 0.06},
                    {"CNPJ / CPF", "TraCNPJ", 0.2}},
                   {{"ENDEREÇO", "TraEnd", 0.45}, {"MUNICÍPIO", "TraMun", 0.29}, {"UF", "TraUF", 0.06},
                    {"INSCRIÇÃO ESTADUAL", "TraIE", 0.2}},
                   {{"QUANTIDADE", "VolQuantidade", 0.14}, {"ESPÉCIE", "VolEspecie", 0.18}, {"MARCA", "VolMarca", 0.18},
                    {"NUMERAÇÃO", "VolNumeracao", 0.18}, {"PESO BRUTO", "VolPesoBruto", 0.16},
                    {"PESO LÍQUIDO", "VolPesoLiquido", 0.16}}},
                  v);
        return y;
    }

    // The pick-up and delivery places of the note, when the print asks for them and the note
    // has them.
    struct TLocal {
        // The table pointer refers to the context's data, so the list is built anew for each use
        // and not stored in the layout.
        const char* Titulo;
        const TReportTable* Tabela;
        size_t Linha;
    };
    // Both the height and the drawing go through this list, so a place is either counted and drawn
    // or neither. Pick-up comes before delivery, and a row counts only with CnpjCpf or xLgr
    // filled.
    static std::vector<TLocal> Locais(const TReportContext& ctx, size_t n) {
        std::vector<TLocal> r;
        if (ctx.Data().Table("Dados").Value(n, "imprimirLocalRetiradaEntrega") != "1") return r;
        const std::pair<const char*, const char*> locais[] = {{"DadosLocalRetirada", "LOCAL DE RETIRADA"},
                                                              {"DadosLocalEntrega", "LOCAL DE ENTREGA"}};
        for (const auto& [nome, titulo] : locais)
            if (const TReportTable* t = ctx.Data().Find(nome))
                for (size_t row : t->RowsUnder(n))
                    if (!t->Value(row, "CnpjCpf").empty() || !t->Value(row, "xLgr").empty())
                        r.push_back({titulo, t, row});
        return r;
    }
    // The title and the two rows that Local draws, 54 points; a note with both places needs 108.
    static constexpr double kAlturaLocal = 10 + 2 * 22;
    static double AlturaLocais(const TReportContext& ctx, size_t n) {
        return kAlturaLocal * static_cast<double>(Locais(ctx, n).size());
    }
    static double Local(TPagePlan& plan, double m, double y, double w, const TLocal& l) {
        const TReportTable& t = *l.Tabela;
        std::string endereco = t.Value(l.Linha, "xLgr");
        // The number and complement are joined only when present: "Rua A", "10" and "Sala 2" give
        // "Rua A, 10, Sala 2".
        for (const char* f : {"nro", "xCpl"})
            if (!t.Value(l.Linha, f).empty()) endereco += ", " + t.Value(l.Linha, f);
        TValor v = [&](const char* f) -> const std::string& {
            // "Endereco" is not a column of the table but the text joined above. The string_view
            // makes this a comparison of characters; comparing the bare pointers would test
            // addresses.
            return std::string_view(f) == "Endereco" ? endereco : t.Value(l.Linha, f);
        };
        return Bloco(plan, m, y, w, l.Titulo,
                     {{{"NOME / RAZÃO SOCIAL", "xNome", 0.55}, {"CNPJ / CPF", "CnpjCpf", 0.27},
                       {"INSCRIÇÃO ESTADUAL", "IE", 0.18}},
                      {{"ENDEREÇO", "Endereco", 0.4}, {"BAIRRO / DISTRITO", "xBairro", 0.2}, {"CEP", "CEP", 0.1},
                       {"MUNICÍPIO", "xMun", 0.18}, {"UF", "UF", 0.05}, {"FONE", "fone", 0.07}}},
                     v);
    }

    // The invoice block: one cell per duplicate of the note, kPorLinha to a row.
    static constexpr size_t kPorLinha = 6;
    static double AlturaFatura(const TReportContext& ctx, size_t n) {
        const TReportTable& dados = ctx.Data().Table("Dados");
        if (dados.Value(n, "imprimirDuplicata") != "1") return 0;
        const TReportTable* dup = ctx.Data().Find("DadosCobranca");
        size_t k = dup ? dup->RowsUnder(n).size() : 0;
        // Rounds up to whole rows: 7 duplicates at 6 to a row need 2 rows, 10 + 48 = 58 points.
        // With none, one row remains for the empty frame, 34 points.
        return 10 + 24 * static_cast<double>(std::max<size_t>(1, (k + kPorLinha - 1) / kPorLinha));
    }
    static double Fatura(const TReportContext& ctx, TPagePlan& plan, double m, double y, double w, size_t n) {
        plan.Add(TTextBox{{m, y + 1, w, 9}, "FATURA / DUPLICATA", kHeading});
        const TReportTable* dup = ctx.Data().Find("DadosCobranca");
        const double cw = w / kPorLinha;
        size_t i = 0;
        if (dup)
            for (size_t row : dup->RowsUnder(n)) {
                // The remainder gives the column and the quotient the row, so the eighth duplicate
                // (i = 7) stands in the second cell of the second row.
                double x = m + cw * static_cast<double>(i % kPorLinha), yy = y + 10 + 24 * static_cast<double>(i / kPorLinha);
                plan.Add(TFrameBox{{x, yy, cw, 24}, 0.5});
                plan.Add(TTextBox{{x + 2, yy + 1, cw - 4, 23},
                                  "Nº " + dup->Value(row, "NumDuplicata") + "\nVENC. " + dup->Value(row, "DtVencimento") +
                                      "\nVALOR " + dup->Value(row, "ValorDuplicata"),
                                  {"", 6, false, false, taLeft, tvTop, true}});
                ++i;
            }
        if (i == 0) plan.Add(TFrameBox{{m, y + 10, w, 24}, 0.5});
        // The height is taken from the function used for pagination instead of being counted
        // again, so the next block starts where CorpoTopo expects.
        return y + AlturaFatura(ctx, n);
    }

    // Draws the column headings on every sheet and then the note's lines from start.Row on. It has
    // no end row to go by; it stops by the same rule that Paginate used to break the page.
    void Itens(const TReportContext& ctx, TPagePlan& plan, const TPageStart& start, double m, double y, double w,
               const TPagina& pg) const {
        plan.Add(TTextBox{{m, y + 1, w, 9}, "DADOS DOS PRODUTOS / SERVIÇOS", kHeading});
        y += 10;
        double x = m;
        for (const TColuna& c : fArranjo.Colunas) {
            plan.Add(TFrameBox{{x, y, w * c.Fracao, kTableHead}, 0.5});
            plan.Add(TTextBox{{x + 1, y + 1, w * c.Fracao - 2, kTableHead - 2}, c.Rotulo,
                              {"", 5.5, true, false, taCenter, tvMiddle, true}});
            x += w * c.Fracao;
        }
        y += kTableHead;
        const TReportTable* itens = ctx.Data().Find("DadosItens");
        const TReportTable& dados = ctx.Data().Table("Dados");
        const auto& linhas = fLinhas.at(pg.Nota);
        const double fim = CorpoFim(ctx, pg.Folha);
        bool primeira = true;
        for (size_t i = start.Row; i < linhas.size(); ++i) {
            const TLinha& l = linhas[i];
            // The first line is drawn without testing its height, as Paginate places it. Otherwise
            // a line taller than the page would be missing from the page made for it.
            if (!primeira && y + l.Altura > fim) break;
            primeira = false;
            if (l.Item < 0) {
                // The frame starts 4 points lower to stand clear of the last item's rule, and
                // gives up the same 4 points in height.
                plan.Add(TFrameBox{{m, y + 4, w, l.Altura - 4}, 0.5});
                plan.Add(TTextBox{{m + 2, y + 5, w - 4, kCaption + 2}, "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES", kHeading});
                plan.Add(TTextBox{{m + 2, y + kCaption + 8, w - 4, l.Altura - kCaption - 9},
                                  dados.Value(pg.Nota, "ContinuaObsContribuinte"), kCell});
            } else {
                const size_t row = static_cast<size_t>(l.Item);
                x = m;
                for (const TColuna& c : fArranjo.Colunas) {
                    std::string texto =
                        &c == &fArranjo.Colunas[1] ? Descricao(ctx, *itens, row) : itens->Value(row, c.CampoItem);
                    TTextStyle s = kCell;
                    s.Align = c.Align;
                    // The side margins of 1.5 points leave the width that AlturaItem measured
                    // with; another margin here could wrap the text into more lines than the row
                    // has room for.
                    plan.Add(TTextBox{{x + 1.5, y + 1.5, w * c.Fracao - 3, l.Altura - 1.5}, texto, s});
                    x += w * c.Fracao;
                }
                plan.Add(TLineBox{m, y + l.Altura, m + w, y + l.Altura, 0.2});
            }
            y += l.Altura;
        }
    }

    static void Rodape(TPagePlan& plan, double m, double y, double w, const TValor& v) {
        y = Bloco(plan, m, y, w, "CÁLCULO DO ISSQN",
                  {{{"INSCRIÇÃO MUNICIPAL", "EmitIM", 0.25}, {"VALOR TOTAL DOS SERVIÇOS", "ValorTotServ", 0.25},
                    {"BASE DE CÁLCULO DO ISSQN", "BaseCalcISSQN", 0.25}, {"VALOR DO ISSQN", "ValorTotISSQN", 0.25}}},
                  v);
        plan.Add(TTextBox{{m, y + 1, w, 9}, "DADOS ADICIONAIS", kHeading});
        y += 10;
        // The 42 points are the ISSQN block (10 + 22) and the title of the next block (10). The
        // boxes get the remaining 96 - 42 = 54, so the foot fills kFootFirst exactly.
        const double h = kFootFirst - 42, wi = w * 0.65;
        plan.Add(TFrameBox{{m, y, wi, h}, 0.5});
        plan.Add(TTextBox{{m + 2, y + 1, wi - 4, kCaption + 2}, "INFORMAÇÕES COMPLEMENTARES", kLabel});
        plan.Add(TTextBox{{m + 2, y + kCaption + 3, wi - 4, h - kCaption - 4}, v("ObsContribuinte"), kCell});
        plan.Add(TFrameBox{{m + wi, y, w - wi, h}, 0.5});
        // Only the caption is drawn here; the rest of the box stays empty.
        plan.Add(TTextBox{{m + wi + 2, y + 1, w - wi - 4, kCaption + 2}, "RESERVADO AO FISCO", kLabel});
    }

    // Stamps go on every sheet that is not blank, and they use the page's own margins, so in
    // landscape they span the stub as well.
    static void Carimbos(const TReportContext& ctx, TPagePlan& plan, const TValor& v) {
        const double m = ctx.Page().Margin, w = ctx.Page().ContentWidth(), h = ctx.Page().ContentHeight();
        double y = m + h * 0.45;
        for (const char* f : {"FraseHomologacao", "FraseContingencia", "xMsg"}) {
            // An empty phrase takes no room: y moves only after a stamp is added, so the phrases
            // present stay stacked 22 points apart.
            if (v(f).empty()) continue;
            plan.Add(TStampBox{{m, y, w, 20}, v(f), 0, {"", 14, true}, 0.5});
            y += 22;
        }
        // Slanted by 30 degrees over the whole content area, while TarjaDenegada lies level in a
        // band from 30% to 50% of the height.
        if (!v("TarjaCancelada").empty()) plan.Add(TStampBox{{m, m, w, h}, v("TarjaCancelada"), 30});
        if (!v("TarjaDenegada").empty())
            plan.Add(TStampBox{{m, m + h * 0.3, w, h * 0.2}, v("TarjaDenegada"), 0, {"", 24, true}});
    }

    TArranjo fArranjo;
    std::vector<std::vector<TLinha>> fLinhas;  // per note
    // Holds an entry for each start that Paginate returns, in the same order; entry 0 belongs to
    // page 1.
    std::vector<TPagina> fPaginas;            // per page of the report
};

// Initialising this constant registers both forms as the program or library loads, with no call
// needed from elsewhere.
const bool kRegistrado = [] {
    RegisterReportLayout(kLayoutDanfeRetrato, CreateDanfeRetrato);
    RegisterReportLayout(kLayoutDanfePaisagem, CreateDanfePaisagem);
    return true;
}();

}  // namespace

// Each call makes a new layout, so the stored pages of one report are not shared with another.
std::unique_ptr<IReportLayout> CreateDanfeRetrato() {
    return std::make_unique<TDanfeFolhas>(TArranjo{false, kColunasRetrato});
}
std::unique_ptr<IReportLayout> CreateDanfePaisagem() {
    return std::make_unique<TDanfeFolhas>(TArranjo{true, kColunasPaisagem});
}

}  // namespace zeb::velkor
