// The item rows of the print data: fields, lots and vehicles, observations, tax codes and
// the running totals of the main row.
#include <gtest/gtest.h>

#include <functional>

#include "DanfeDadosTestSupport.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::test {
namespace {

// Steps for the taxes of one item: origin 0, the given ICMS code, the fields that code needs, then
// 07 for the two other codes. Callers append product fields after the result.
TPassos Icms(const std::string& aCst, const TPassos& aResto = {}) {
    return TPassos{{"orig_N11", "0"}, {"CST_N12", aCst}} + aResto +
           TPassos{{"CST_Q06", "07"}, {"CST_S06", "07"}};
}

// A note of the items (steps of each, after notas::Item's product fields).
TPassos ComItens(const std::vector<TPassos>& aItens, const TPassos& aTotais = {}) {
    // The totals passed in are applied to the header before the first item is added.
    TPassos n = notas::Cabecalho("1") + aTotais;
    // Item numbers start at 1, so the item at index 0 is row "1".
    for (size_t i = 0; i < aItens.size(); ++i) n = n + notas::Item(std::to_string(i + 1), aItens[i]);
    return n;
}

// Returns a reference and not a copy, so the callers keep d alive for as long as they read from
// it.
const TDataSet& Itens(const TzebNFeDanfeDados& d) { return *d.DataSourceItens()->DataSet(); }

TEST(DanfeDadosItens, RowsLotsVehiclesAndFields) {
    // The first item has vehicle data and a quantity of 2.5; the second has a description with a
    // delimiter and a long note. Each test below can so compare an item that has the data with one
    // that lacks it.
    std::string proc = Autorizada(ComItens(
        {Icms("00", {{"modBC_N13", "3"}, {"vBC_N15", "20.00"}, {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"}}) +
             TPassos{{"cProd_I02", "P&1"}, {"qCom_I10", "2.5000"}, {"vUnCom_I10a", "10.0000"},
                     {"tpOp_J02", "1"}, {"chassi_J03", "9BWZZZ377VT004251"}},
         Icms("00", {{"modBC_N13", "3"}, {"vBC_N15", "20.00"}, {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"}}) +
             TPassos{{"xProd_I04", "LINHA UM|LINHA DOIS"}, {"infAdProd_V01", std::string(500, 'o')}}}));
    // The note is built with 500 characters and stretched to 600 afterwards, so the longer text
    // meets the filling code and not the steps that build the note.
    proc = ReplaceAll(proc, std::string(500, 'o'), std::string(600, 'o'));
    auto d = Preenchido<TzebNFeDanfeDados50a>(proc, std::function<void(TzebNFeDanfeDados50a&)>(
                                                       [](TzebNFeDanfeDados50a& o) { o.SetLineDelimiter("|"); }));
    const TDataSet& itens = Itens(*d);
    EXPECT_EQ(Coluna(itens, "Item"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Coluna(itens, "nNF"), (std::vector<std::string>{"000000001", "000000001"}));
    EXPECT_EQ(Valor(itens, "ItemCodigo"), "P&1");
    EXPECT_EQ(Valor(itens, "ItemQuantidade"), "2,5000");
    EXPECT_EQ(Valor(itens, "ItemVUnit"), "10,0000");
    // The total is taken from the note and not calculated: 2.5 at 10.00 would give 25,00.
    EXPECT_EQ(Valor(itens, "ItemVTotal"), "20,00");
    EXPECT_EQ(Valor(itens, "ItemCST"), "00");
    EXPECT_EQ(Valor(itens, "ItemCFOP"), "5102");
    EXPECT_EQ(Valor(itens, "ItemBCalcIcms"), "20,00");
    EXPECT_EQ(Valor(itens, "ItemAliqIcms"), "18,00");
    EXPECT_EQ(Valor(itens, "ItemUnidadeTributada"), "");  // the option is clear
    EXPECT_EQ(Valor(itens, "ItemQuantidadeTributada"), "");
    // Within a description the delimiter becomes a lone CR, while in the additional information it
    // becomes CRLF.
    EXPECT_EQ(Valor(itens, "ItemDescricao", 1), "LINHA UM\rLINHA DOIS");
    EXPECT_EQ(Valor(itens, "ItemObs", 1), std::string(600, 'o'));  // past the blob's size, whole
    EXPECT_EQ(Valor(itens, "ItemCSTPIS"), "07");
    const TDataSet& veic = *d->DataSourceVeic()->DataSet();
    EXPECT_EQ(Coluna(veic, "Item"), (std::vector<std::string>{"1", "2"}));
    // The item without a vehicle still has its row, with a blank chassis, so the vehicle rows run
    // parallel to the item rows.
    EXPECT_EQ(Coluna(veic, "chassi"), (std::vector<std::string>{"9BWZZZ377VT004251", ""}));
    EXPECT_EQ(Valor(veic, "tpOp"), "1");
    // The same holds for medicine lots: neither item has one and both have a row.
    EXPECT_EQ(Coluna(*d->DataSourceMed()->DataSet(), "Item"), (std::vector<std::string>{"1", "2"}));
    // The sum of the two item bases, 20.00 and 20.00.
    EXPECT_EQ(Valor(Dados(*d), "TotalItemBCalcIcms"), "40,00");
    EXPECT_EQ(Valor(Dados(*d), "TotalItemBcalcFCP"), "");  // no such item field below vm60

    // The same XML, now through the vm60 class and with the option set, so the difference from the
    // blanks above comes from those two.
    auto tributada = Preenchido(proc, std::function<void(TzebNFeDanfeDados60&)>(
                                         [](TzebNFeDanfeDados60& o) { o.SetImprimirUnidadeTributada(true); }));
    EXPECT_EQ(Valor(Itens(*tributada), "ItemUnidadeTributada"), "UN");
    // The taxed quantity is 2 where the commercial one is 2.5, so a mix-up of the two fields would
    // show.
    EXPECT_EQ(Valor(Itens(*tributada), "ItemQuantidadeTributada"), "2,0000");
    EXPECT_EQ(Valor(Itens(*tributada), "ItemVUnitTributado"), "10,00");
}

TEST(DanfeDadosItens, ExemptionObservationsAndTotals) {
    // FCP of 2% on 100.00 is 2.00. The steps name no separate base for it.
    const TPassos fcp = Icms("00", {{"modBC_N13", "3"}, {"vBC_N15", "100.00"}, {"pICMS_N16", "18.00"},
                                    {"vICMS_N17", "18.00"}, {"pFCP_N17b", "2.0000"}, {"vFCP_N17c", "2.00"}}) +
                        TPassos{{"infAdProd_V01", "Garantia de 1 ano"}};
    // 18% of 1000.00 is 180.00; less the exempted 18.00 this leaves the 162.00 of the tax.
    const TPassos desonerado = Icms("20", {{"modBC_N13", "3"}, {"pRedBC_N14", "10.00"}, {"vBC_N15", "1000.00"},
                                           {"pICMS_N16", "18.00"}, {"vICMS_N17", "162.00"},
                                           {"vICMSDeson_N28a", "18.00"}, {"motDesICMS_N28", "7"}});
    // This item is taxed by quantity, 2 at 1.2000 giving 2.40. It has no base in money and so adds
    // nothing to the base total.
    const TPassos mono61 = Icms("61", {{"qBCMonoRet_N43a", "2.0000"}, {"adRemICMSRet_N44", "1.2000"},
                                       {"vICMSMonoRet_N45", "2.40"}});
    // 18% of 234.50 is 42.21. The uneven base makes a missing or doubled item visible in the
    // total.
    const TPassos base234 = Icms("00", {{"modBC_N13", "3"}, {"vBC_N15", "234.50"}, {"pICMS_N16", "18.00"},
                                        {"vICMS_N17", "42.21"}});
    auto d = Preenchido(Autorizada(ComItens({fcp, desonerado, mono61, base234})),
                       std::function<void(TzebNFeDanfeDados60&)>([](TzebNFeDanfeDados60& o) { o.SetMensagemFCP(true); }));
    const TDataSet& itens = Itens(*d);
    // The item's own text comes first and the FCP lines follow, each on a new line. The base
    // shown, 100,00, is the value of vBC_N15.
    EXPECT_EQ(Valor(itens, "ItemObs", 0),
              "Garantia de 1 ano\r\nBase de Cálculo FCP: R$100,00\r\nAlíquota FCP: 2,0000%\r\nValor FCP: R$2,00");
    EXPECT_EQ(Valor(itens, "ItemAliqFCP", 0), "2,0000");
    // For the exempted item the tax of 162.00 isn't printed; the exempted amount and its reason
    // code are. The last item, without exemption, prints its tax as usual.
    EXPECT_EQ(Valor(itens, "ItemVIcms", 1), "");
    EXPECT_EQ(Valor(itens, "ItemVIcmsDesonerado", 1), "18,00");
    EXPECT_EQ(Valor(itens, "ItemMotivoDesoneracaoICMS", 1), "7");
    EXPECT_EQ(Valor(itens, "ItemVIcms", 3), "42,21");
    // Only the end of the observation is checked here, and the full text is printed if the check
    // fails.
    EXPECT_TRUE(EndsStr("\r\nICMS monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022",
                        Valor(itens, "ItemObs", 2)))
        << Valor(itens, "ItemObs", 2);
    // 100.00 + 1000.00 + 0 + 234.50
    EXPECT_EQ(Valor(Dados(*d), "TotalItemBCalcIcms"), "1.334,50");
    // On vm60 this total exists and reads 0,00, where the 50a class above gives an empty text.
    EXPECT_EQ(Valor(Dados(*d), "TotalItemBcalcFCP"), "0,00");
}

TEST(DanfeDadosItens, TheIcmsCodeIsNeverTheIpiOrPisCode) {
    // The IPI code is 50 and the code after it 07, both different from an ICMS code of this test,
    // so a wrong pick can be recognised.
    const TPassos ipi = {{"cEnq_O06", "999"}, {"CST_O09", "50"}, {"vBC_O10", "20.00"},
                         {"pIPI_O13", "5.00"}, {"vIPI_O14", "1.00"}};
    const std::string proc = Autorizada(ComItens(
        {TPassos{{"orig_N11", "0"}, {"CSOSN_N12a", "102"}} + ipi + TPassos{{"CST_Q06", "07"}, {"CST_S06", "07"}},
         Icms("00", {{"modBC_N13", "3"}, {"vBC_N15", "20.00"}, {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"}})}));
    auto d = Preenchido<TzebNFeDanfeDados30>(proc);
    // The first item has a CSOSN and no ICMS CST. Its field must stay blank and not take the next
    // CST in the item, which would be 50 or 07.
    EXPECT_EQ(Coluna(Itens(*d), "ItemCST"), (std::vector<std::string>{"", "00"}));
    EXPECT_EQ(Valor(Itens(*d), "ItemAliqIPI"), "5,00");
    EXPECT_EQ(Valor(Itens(*d), "ItemCEnq"), "999");
}

TEST(DanfeDadosItens, MedicineLotsBelowVm60) {
    // The text ends with the closing product tag because it replaces that tag, which puts the two
    // lots last inside the product.
    const std::string lote =
        "<med><nLote>L1</nLote><qLote>1.000</qLote><dFab>2024-01-10</dFab><dVal>2026-01-10</dVal>"
        "<vPMC>12.50</vPMC></med><med><nLote>L2</nLote><qLote>2.000</qLote><dFab>2024-02-10</dFab>"
        "<dVal>2026-02-10</dVal><vPMC>1234.50</vPMC></med></prod>";
    std::string nota = Assinada(ComItens({Icms("40")}));
    // 7 is the length of the closing tag. The first match is used, and the note has a single item.
    nota.replace(nota.find("</prod>"), 7, lote);
    // The lots were put in after signing, so the content is no longer what was signed, and the
    // business rules are switched off for the filling.
    auto d = Preenchido<TzebNFeDanfeDados50>(nota, std::function<void(TzebNFeDanfeDados50&)>(
                                                      [](TzebNFeDanfeDados50& o) { o.SetValidarRegrasNegocio(false); }));
    const TDataSet& med = *d->DataSourceMed()->DataSet();
    EXPECT_EQ(Coluna(med, "nLote"), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(Coluna(med, "dFab"), (std::vector<std::string>{"10/01/2024", "10/02/2024"}));
    EXPECT_EQ(Coluna(med, "vPMC"), (std::vector<std::string>{"12,50", "1.234,50"}));
    // Two lots of one item make two rows with the same item number, so here the rows don't run
    // parallel to the items.
    EXPECT_EQ(Coluna(med, "Item"), (std::vector<std::string>{"1", "1"}));
    // The item row has room for one lot and takes the first.
    EXPECT_EQ(Valor(Itens(*d), "ItemNLote"), "L1");
    // The item row keeps the date as written in the XML, while the manufacturing dates in the lot
    // rows are turned to day first.
    EXPECT_EQ(Valor(Itens(*d), "ItemDVal"), "2026-01-10");
    EXPECT_EQ(Valor(Itens(*d), "ItemVPMC"), "12,50");

    // A malformed lot date ends the filling.
    std::string ruim = nota;
    // The new text is also ten characters long, so it is the layout of the date and not its length
    // that is rejected.
    ruim.replace(ruim.find("2024-01-10"), 10, "10/01/2024");
    // The object is set up by hand and not through Preenchido, so that the filling can be called
    // alone inside the check.
    TzebNFeDanfeDados50 r;
    r.SetValidarRegrasNegocio(false);
    r.SetXml(ruim);
    // A due date that is too short prints as "//", but a lot date in the wrong layout stops the
    // whole filling with an exception, which callers have to expect.
    EXPECT_THROW(r.PopulaDataSet(), EzebNFEConvertDateException);
}

}  // namespace
}  // namespace zeb::test
