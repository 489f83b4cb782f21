// What each version class adds to the print data: identification and protocol fields, the
// contingency barcode data, transport descriptions, item tax codes, traceability and import
// declarations; and the main component's offline barcode.
#include <gtest/gtest.h>

#include <functional>

#include "DanfeDadosTestSupport.h"
#include "core/zebNFe.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::test {
namespace {

using TCriar = std::function<std::unique_ptr<TzebNFeDanfeDados>()>;
// The factory hides the concrete class behind the base pointer, so one test body can run over all
// the classes and get a fresh object each time.
template <class T>
TCriar Criar() {
    return [] { return std::make_unique<T>(); };
}
// The labels are more than trace text: IdentificationAndProtocolByClass compares them with "202"
// and "30" to choose its expectations, so renaming or adding an entry means checking de30 and de40
// there.
const std::pair<const char*, TCriar> kClasses[] = {
    {"202", Criar<TzebNFeDanfeDados202>()}, {"30", Criar<TzebNFeDanfeDados30>()},
    {"40", Criar<TzebNFeDanfeDados40>()},   {"50", Criar<TzebNFeDanfeDados50>()},
    {"50a", Criar<TzebNFeDanfeDados50a>()}, {"60", Criar<TzebNFeDanfeDados60>()}};

// Counterpart of Preenchido for a class chosen at run time. Only the contingency phrase is set,
// and the options run before SetXml and PopulaDataSet so that they are in place when the text is
// taken in and the rows are built.
std::unique_ptr<TzebNFeDanfeDados> Preencher(const TCriar& aCriar, const std::string& aXml,
                                             const std::function<void(TzebNFeDanfeDados&)>& aOpcoes = {}) {
    auto d = aCriar();
    d->SetFraseContingencia("CONTINGÊNCIA");
    if (aOpcoes) aOpcoes(*d);
    d->SetXml(aXml);
    d->PopulaDataSet();
    return d;
}

TEST(DanfeDadosVersoes, IdentificationAndProtocolByClass) {
    const std::string saida = Autorizada(Nota("1", {{"tpNF_B11", "0"}, {"dhSaiEnt_B10", "2024-05-11T08:30:00-03:00"}}));
    const std::string epec = Assinada(Nota("1", notas::Contingencia("4", "Sem rede")));
    const std::string dpec = Assinada(Nota("1", notas::Contingencia("2", "Sem rede")));
    // Builds an option callback that sets neither, either or both protocols. The comma joins each
    // number with its date, so both setters fall under the same if.
    auto protocolos = [](bool aDpec, bool aEpec) {
        return [=](TzebNFeDanfeDados& o) {
            if (aDpec) o.SetProtocoloDPEC("DPEC-1"), o.SetDataHoraDPEC("2024-05-10T09:10:00-03:00");
            if (aEpec) o.SetProtocoloEPEC("EPEC-1"), o.SetDataHoraEPEC("2024-05-10T09:20:00-03:00");
        };
    };
    for (const auto& [nome, criar] : kClasses) {
        SCOPED_TRACE(nome);
        // True for every class but 202; de40 below also leaves out 30. A class added to kClasses
        // therefore counts as 40 or later unless these two lines are changed.
        const bool de30 = std::string(nome) != "202";
        const bool de40 = de30 && std::string(nome) != "30";
        auto d = Preencher(criar, saida);
        // The note says 0, yet class 202 is expected to give 1: it does not take the value from
        // the note.
        EXPECT_EQ(Valor(Dados(*d), "nTpNF"), de30 ? "0" : "1");
        EXPECT_EQ(Valor(Dados(*d), "nProt"), de30 ? "135240000000001" : "");
        EXPECT_EQ(Valor(Dados(*d), "dhRecbto"), de30 ? "2024-05-10T10:00:05-03:00" : "");
        // Only the time part of dhSaiEnt is expected: 2024-05-11T08:30:00-03:00 gives 08:30:00.
        EXPECT_EQ(Valor(Dados(*d), "hSaida"), de40 ? "08:30:00" : "");
        if (!de30) continue;
        auto e = Preencher(criar, epec, protocolos(false, true));
        EXPECT_EQ(Valor(Dados(*e), "nProtEpec"), "EPEC-1");
        EXPECT_EQ(Valor(Dados(*e), "nProt"), "");
        // With an EPEC protocol the receipt time is the one set by the caller, and nProt stays
        // empty because the number goes to nProtEpec.
        EXPECT_EQ(Valor(Dados(*e), "dhRecbto"), "2024-05-10T09:20:00-03:00");
        // Both protocols on a note of emission type 2: the EPEC number wins and the DPEC number
        // must not show up in nProt. The next case drops the EPEC and gets DPEC-1 there.
        auto ambos = Preencher(criar, dpec, protocolos(true, true));
        EXPECT_EQ(Valor(Dados(*ambos), "nProtEpec"), "EPEC-1");
        EXPECT_EQ(Valor(Dados(*ambos), "nProt"), "");
        auto so = Preencher(criar, dpec, protocolos(true, false));
        EXPECT_EQ(Valor(Dados(*so), "nProt"), "DPEC-1");
        auto nenhum = Preencher(criar, dpec);
        EXPECT_EQ(Valor(Dados(*nenhum), "nProt"), "");
        EXPECT_EQ(Valor(Dados(*nenhum), "dhRecbto"), "");
        // From class 40 on, the note's justification follows the phrase in square brackets; class
        // 30 gives the bare phrase and leaves the justification and contingency time empty.
        EXPECT_EQ(Valor(Dados(*nenhum), "FraseContingencia"), de40 ? "CONTINGÊNCIA [Sem rede]" : "CONTINGÊNCIA");
        EXPECT_EQ(Valor(Dados(*nenhum), "JustContingencia"), de40 ? "Sem rede" : "");
        EXPECT_EQ(Valor(Dados(*nenhum), "dhContingencia"), de40 ? "2024-05-10T09:00:00-03:00" : "");
    }
    // A justification past the field's size reaches the row whole, entities restored.
    const std::string justificativa = std::string(290, 'j') + " &amp; fim";
    // The long text replaces a short one after signing, so the note is built with an ordinary
    // justification first. Escaped it has 300 characters, 290 plus the 10 of the tail; with the
    // entity restored, 296 must reach the row.
    std::string longa = Assinada(Nota("1", notas::Contingencia("2", "curta")));
    longa = ReplaceAll(longa, "<xJust>curta</xJust>", "<xJust>" + justificativa + "</xJust>");
    auto j = Preencher(Criar<TzebNFeDanfeDados60>(), longa,
                       [](TzebNFeDanfeDados& o) { o.SetValidarRegrasNegocio(false); });
    EXPECT_EQ(Valor(Dados(*j), "JustContingencia"), std::string(290, 'j') + " & fim");
    // Layouts before 3.10 carry the exit time apart.
    std::string antiga = ReplaceAll(Assinada(Nota("1")), "versao=\"4.00\"", "versao=\"2.00\"");
    // The exit time is slipped in right after tpNF as an element of its own, since the steps build
    // a 4.00 note, which carries it inside dhSaiEnt.
    antiga = ReplaceAll(antiga, "</tpNF>", "</tpNF><hSaiEnt>07:15:00</hSaiEnt>");
    auto a = Preencher(Criar<TzebNFeDanfeDados40>(), antiga,
                       [](TzebNFeDanfeDados& o) { o.SetValidarRegrasNegocio(false); });
    EXPECT_EQ(Valor(Dados(*a), "hSaida"), "07:15:00");
    // Pinned: the first note's emission type decides the phrase of every note.
    auto lote = Preencher(Criar<TzebNFeDanfeDados60>(),
                          Autorizada(Nota("1", notas::Contingencia("6", "SEFAZ fora"))) + Autorizada(Nota("2")));
    EXPECT_EQ(Coluna(Dados(*lote), "FraseContingencia"),
              (std::vector<std::string>{"CONTINGÊNCIA [SEFAZ fora]", " []"}));
}

// The contingency data as the tax manual builds it: UF, tpEmis, document, value, the two
// indicators and the day, with the modulus-11 check digit.
std::string DadosEsperados(const std::string& aCorpo) {
    int soma = 0, peso = 2;
    // Weights run from the rightmost digit as 2, 3 up to 9 and then start again at 2. For the body
    // 123 the sum is 3*2 + 2*3 + 1*4 = 16.
    for (size_t i = aCorpo.size(); i-- > 0;) {
        soma += (aCorpo[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. The
    // sum 16 leaves 5, and the digit is 11 - 5 = 6.
    const int r = soma % 11;
    return aCorpo + std::to_string(r < 2 ? 0 : 11 - r);
}

TPassos Contingencia5() {
    // Own ICMS is zero while the substitution base is 10.00, so the two indicators in the
    // contingency data differ, 2 and then 1, and swapping them would be noticed.
    return notas::Cabecalho("1") + notas::Contingencia("5", "Sem rede") + TPassos{{"vBCST_W05", "10.00"}} +
           notas::Item("1", TPassos{{"orig_N11", "0"}, {"CST_N12", "00"}, {"modBC_N13", "3"}, {"vBC_N15", "0.00"},
                                    {"pICMS_N16", "18.00"}, {"vICMS_N17", "0.00"}, {"CST_Q06", "07"},
                                    {"CST_S06", "07"}});
}

TEST(DanfeDadosVersoes, ContingencyBarcodeData) {
    TzebNFeDanfeDados30 d;
    d.SetXml(Assinada(Contingencia5()));
    // Asked for directly after SetXml, without PopulaDataSet; the cases below read the same kind
    // of data from the filled field instead.
    const std::string dados = d.GetCodigoBarrasNFeOffline();
    // 2 for the UF, 1 for tpEmis, 14 for the document, 14 for the value, 1 for each indicator and
    // 2 for the day make 35, plus the check digit.
    EXPECT_EQ(dados.size(), 36u);
    EXPECT_EQ(dados, DadosEsperados("35" "5" "11222333000181" "00000000002000" "2" "1" "10"));

    TzebNFeDanfeDados60 exportacao;
    exportacao.SetXml(Assinada(notas::Exportacao() + notas::Contingencia("2", "Sem rede")));
    exportacao.PopulaDataSet();
    // An export note puts 99 in place of the UF and fills the document with fourteen zeros, which
    // keeps the length at 36. Both indicators are 2 here.
    EXPECT_EQ(Valor(Dados(exportacao), "CodBarraDadosNFe"),
              DadosEsperados("99" "2" "00000000000000" "00000000002000" "2" "2" "10"));

    TzebNFeDanfeDados202 antes;  // before class 30 there is no contingency data
    antes.SetXml(Assinada(Contingencia5()));
    antes.PopulaDataSet();
    EXPECT_EQ(Valor(Dados(antes), "CodBarraDadosNFe"), "");
}

TEST(DanfeDadosVersoes, OfflineBarcodeOfTheMainComponent) {
    // The third element is the expected result, or the expected message when the call throws. A
    // note of normal emission gives an empty text rather than an error.
    const std::tuple<const char*, std::string, std::string> casos[] = {
        {"tpEmis 5", Assinada(Contingencia5()), DadosEsperados("35" "5" "11222333000181" "00000000002000" "2" "1" "10")},
        {"tpEmis 1", Autorizada(Nota("1")), ""},
        {"empty", "", "XML informado para o cálculo do código de barras está vazio."}};
    for (const auto& [nome, xml, esperado] : casos) {
        TzebNFe nfe;
        try {
            EXPECT_EQ(nfe.CalcularCodigoBarrasNFeOffline(xml), esperado) << nome;
        } catch (const zebNFeDanfe::EzebNFeReportException& e) {
            EXPECT_EQ(e.Message(), esperado) << nome;
        }
    }
}

TEST(DanfeDadosVersoes, TransportDescriptionsByLayout) {
    // Layout, modFrete of the note, expected code and expected description. The same code reads
    // differently by layout, 1 being "1 - Dest." in 4.00 and "1-Dest/Rem" in 3.10. Code 3 under
    // 3.10 has no description, but the code itself still reaches the row.
    const std::tuple<const char*, const char*, const char*, const char*> casos[] = {
        {"4.00", "1", "1", "1 - Dest."}, {"4.00", "0", "0", "0 - Rem."},  {"4.00", "4", "4", "4 - Dest."},
        {"4.00", "9", "9", "9-Sem Frete"}, {"3.10", "1", "1", "1-Dest/Rem"}, {"3.10", "0", "0", "0-Emitente"},
        {"3.10", "3", "3", ""}};
    for (const auto& [versao, mod, traMod, desc] : casos) {
        // The steps build a 4.00 note, so the layout is changed in the finished text, at every
        // place where the version attribute appears. For the 4.00 cases the replacement changes
        // nothing.
        const std::string proc = ReplaceAll(Autorizada(Nota("1", {{"modFrete_X02", mod}})), "versao=\"4.00\"",
                                            std::string("versao=\"") + versao + "\"");
        auto d = Preencher(Criar<TzebNFeDanfeDados50>(), proc);
        EXPECT_EQ(Valor(Dados(*d), "TraModFrete"), traMod) << versao << " " << mod;
        EXPECT_EQ(Valor(Dados(*d), "TraDescMod"), desc) << versao << " " << mod;
    }
    // Class 30 leaves the description empty for a code that class 50 describes.
    auto v30 = Preencher(Criar<TzebNFeDanfeDados30>(), Autorizada(Nota("1", {{"modFrete_X02", "1"}})));
    EXPECT_EQ(Valor(Dados(*v30), "TraDescMod"), "");
}

TEST(DanfeDadosVersoes, ItemCodesTraceabilityAndImportDeclarations) {
    const TPassos csosn = {{"orig_N11", "0"}, {"CSOSN_N12a", "102"}, {"CST_Q06", "07"}, {"CST_S06", "07"}};
    std::string nota = Assinada(notas::Cabecalho("1") + notas::Item("1", csosn) + notas::Item("2", csosn));
    // The search starts at the second item's number, so the closing tag found is that item's and
    // the first item stays untouched.
    const size_t segundo = nota.find("</imposto>", nota.find("nItem=\"2\""));
    nota.insert(segundo, "<ISSQN><vBC>10.00</vBC></ISSQN>");
    auto d = Preencher(Criar<TzebNFeDanfeDados40>(), nota, [](TzebNFeDanfeDados& o) { o.SetValidarRegrasNegocio(false); });
    // The CSOSN is shown without the origin digit, 102 and not 0102. The second item has the same
    // CSOSN, but its ISSQN group leaves the column empty.
    EXPECT_EQ(Coluna(*d->DataSourceItens()->DataSet(), "ItemCST"), (std::vector<std::string>{"102", ""}));

    // Two declarations with one addition each; a "+" step opens the next group. The second leaves
    // out vAFRMM and vDescDI to show what a missing amount turns into.
    const TPassos di = {{"+", "DI"},        {"nDI_I19", "DI-1"},       {"dDI_I20", "2024-04-01"},
                        {"xLocDesemb_I21", "SANTOS"}, {"UFDesemb_I22", "SP"}, {"dDesemb_I23", "2024-04-03"},
                        {"tpViaTransp_I23a", "1"}, {"vAFRMM_I23b", "1234.56"}, {"tpIntermedio_I23c", "1"},
                        {"cExportador_I24", "EXP1"}, {"+", "ADI"}, {"nAdicao_I26", "1"}, {"nSeqAdic_I27", "1"},
                        {"cFabricante_I28", "FAB1"}, {"vDescDI_I29", "10.50"},
                        {"+", "DI"},        {"nDI_I19", "DI-2"},       {"dDI_I20", "2024-04-02"},
                        {"xLocDesemb_I21", "ITAJAI"}, {"UFDesemb_I22", "SC"}, {"dDesemb_I23", "2024-04-04"},
                        {"tpViaTransp_I23a", "1"}, {"tpIntermedio_I23c", "1"}, {"cExportador_I24", "EXP2"},
                        {"+", "ADI"},       {"nAdicao_I26", "1"},      {"nSeqAdic_I27", "2"},
                        {"cFabricante_I28", "FAB2"}};
    // The order matters: the declarations must follow the first item's steps and come before
    // Item("2"), or they would belong to the second item.
    const std::string rastro = Autorizada(notas::RastroEMedicamento() + TPassos{{"vPMC_K06", "1234.50"}} + di +
                                          notas::Item("2", {{"orig_N11", "0"}, {"CST_N12", "40"},
                                                            {"CST_Q06", "07"}, {"CST_S06", "07"}}));
    auto v60 = Preencher(Criar<TzebNFeDanfeDados60>(), rastro);
    const TDataSet& lotes = *v60->DataSourceRastro()->DataSet();
    // One row per lot, and an item without lots still gets one row with its number and empty
    // values, so item 2 is present here. The declarations below follow the same pattern.
    EXPECT_EQ(Coluna(lotes, "Item"), (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(Coluna(lotes, "nLote"), (std::vector<std::string>{"LOTE-A", "LOTE-B", ""}));
    EXPECT_EQ(Coluna(lotes, "dFab"), (std::vector<std::string>{"10/01/2024", "10/02/2024", ""}));
    const TDataSet& itens = *v60->DataSourceItens()->DataSet();
    EXPECT_EQ(Valor(itens, "ItemCProdANVISA"), "1234567890123");
    EXPECT_EQ(Valor(itens, "ItemVPMC"), "1.234,50");
    // The item row carries only the first of its two lots; the full list is in the traceability
    // data set.
    EXPECT_EQ(Valor(itens, "ItemNLote"), "LOTE-A");
    const TDataSet& dis = *v60->DataSourceDeclaracoesImportacao()->DataSet();
    EXPECT_EQ(Coluna(dis, "Item"), (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(Coluna(dis, "nDI"), (std::vector<std::string>{"DI-1", "DI-2", ""}));
    EXPECT_EQ(Coluna(dis, "dDI"), (std::vector<std::string>{"01/04/2024", "02/04/2024", ""}));
    EXPECT_EQ(Coluna(dis, "UFDesemb"), (std::vector<std::string>{"SP", "SC", ""}));
    // A declaration without the amount shows 0,00, while an item without any declaration shows an
    // empty text.
    EXPECT_EQ(Coluna(dis, "vAFRMM"), (std::vector<std::string>{"1.234,56", "0,00", ""}));
    EXPECT_EQ(Coluna(dis, "cFabricante"), (std::vector<std::string>{"FAB1", "FAB2", ""}));
    EXPECT_EQ(Coluna(dis, "vDescDI"), (std::vector<std::string>{"10,50", "0,00", ""}));
    EXPECT_EQ(Coluna(dis, "nSeqAdic"), (std::vector<std::string>{"1", "2", ""}));
}

}  // namespace
}  // namespace zeb::test
